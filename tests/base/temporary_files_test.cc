/*
 * Follows a temporary file through its life: creation under a recognisable name, a sweep of the
 * folder while the file is held, and another after its release. Files with similar names, a folder
 * and a FIFO stand beside it to show what a sweep must pass over. The first sweep has to run while
 * the descriptor is still open.
 */
#include "base/temporary_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;

// The program's temporary name is matched exactly: a near miss is a name a
// user may have chosen, and its file stays.
TEST(TemporaryFiles, OnlyTheExactNameOfAnUnheldRegularFileIsRemoved) {
  test::TempDir dir;
  UniqueFd made;
  std::string name, err;
  ASSERT_TRUE(MakeTemporaryFile(dir.path().string() + "/", &made, &name, &err)) << err;
  const std::string made_name = fs::path(name).filename();
  EXPECT_TRUE(IsTemporaryName(made_name)) << made_name;
  struct stat info {};
  ASSERT_EQ(::fstat(made.get(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // The later rows miss the pattern by little: 15 or 17 hexadecimal digits instead of 16, capital
  // digits, a g, or no leading dot.
  const char* const kept[] = {".qvx-notes1",
                              ".qvx-my.txt",
                              ".QVXmaster.zip-backup",
                              ".qvxkeywords-partial-0123456789abcde",
                              ".qvxkeywords-partial-0123456789abcdef0",
                              ".qvxkeywords-partial-0123456789ABCDEF",
                              ".qvxkeywords-partial-0123456789abcdeg",
                              "qvxkeywords-partial-0123456789abcdef",
                              "x.qvxkeywords-partial-0123456789abcdef"};
  for (const char* kept_name : kept) {
    EXPECT_FALSE(IsTemporaryName(kept_name)) << kept_name;
    dir.Write(kept_name, "mine");
  }
  const std::string leftover = ".qvxkeywords-partial-0123456789abcdef";
  dir.Write(leftover, "left by a killed run");
  fs::create_directory(dir / ".qvxkeywords-partial-fedcba9876543210");  // a folder stays
  // A FIFO opened for reading in blocking mode waits for a writer, so a sweep that opened it that
  // way would hang here.
  ASSERT_EQ(::mkfifo((dir / ".qvxkeywords-partial-00000000000000ff").c_str(), 0600), 0);

  RemoveTemporaryFiles(dir.path().string() + "/");
  for (const char* kept_name : kept) EXPECT_EQ(test::ReadFileBytes(dir / kept_name), "mine");
  EXPECT_FALSE(fs::exists(dir / leftover));
  EXPECT_TRUE(fs::exists(name)) << "a file still being written is held";
  EXPECT_TRUE(fs::is_directory(dir / ".qvxkeywords-partial-fedcba9876543210"));
  EXPECT_TRUE(fs::is_fifo(dir / ".qvxkeywords-partial-00000000000000ff"));
  // Giving up the descriptor ends the hold, so the same name now counts as a leftover.
  made.Reset();
  RemoveTemporaryFiles(dir.path().string() + "/");
  EXPECT_FALSE(fs::exists(name)) << "no longer held";
}

}  // namespace
}  // namespace qvx
