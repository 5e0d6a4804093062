#include "base/replace_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "support/full_disk.h"
#include "support/skip.h"
#include "support/temp_dir.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::TempDir;

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(ReplaceFile, ReplacesWholeKeepingTheOldModeAndMakesNewFilesByTheUmask) {
  TempDir dir;
  const fs::path old_file = dir.Write("old.txt", "old bytes, longer than the new");
  ASSERT_EQ(::chmod(old_file.c_str(), 0640), 0);
  std::string err;
  ASSERT_TRUE(ReplaceFile(old_file, "new", &err)) << err;
  EXPECT_EQ(ReadFileBytes(old_file), "new");
  EXPECT_EQ(ModeOf(old_file), 0640u);

  const mode_t mask = ::umask(027);
  ASSERT_TRUE(ReplaceFile(dir / "fresh.txt", "", &err)) << err;
  ::umask(mask);
  EXPECT_EQ(ReadFileBytes(dir / "fresh.txt"), "");
  EXPECT_EQ(ModeOf(dir / "fresh.txt"), 0640u);
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"fresh.txt", "old.txt"}));
}

// A link standing at the target is replaced by the file; what it pointed at
// is left as it was.
TEST(ReplaceFile, ReplacesALinkInsteadOfFollowingIt) {
  TempDir dir;
  dir.Write("elsewhere.txt", "keep me");
  fs::create_symlink("elsewhere.txt", dir / "link");
  std::string err;
  ASSERT_TRUE(ReplaceFile(dir / "link", "mine", &err)) << err;
  EXPECT_FALSE(fs::is_symlink(dir / "link"));
  EXPECT_EQ(ReadFileBytes(dir / "link"), "mine");
  EXPECT_EQ(ReadFileBytes(dir / "elsewhere.txt"), "keep me");
}

TEST(ReplaceFile, AMissingFolderIsOneLineAndNothingIsMade) {
  TempDir dir;
  std::string err;
  EXPECT_FALSE(ReplaceFile(dir / "missing" / "x.txt", "bytes", &err));
  EXPECT_EQ(err, "no such file or directory");
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// On a full disk the old bytes stay, nothing is left beside them, and the
// reason is the system's own, in one line.
TEST(ReplaceFile, OnAFullDiskTheOldFileStaysWhole) {
  TempDir dir;
  test::FullDisk disk(dir / "disk", 256 * 1024);
  if (!disk.ok()) QVX_SKIP_OR_FAIL_IN_CI(disk.why());
  const fs::path target = disk.path() / "user.conf";
  test::WriteFileBytes(target, "the user's own settings\n");
  disk.Fill();
  std::string err;
  EXPECT_FALSE(ReplaceFile(target, std::string(64 * 1024, 'x'), &err));
  EXPECT_EQ(err, "no space left on device");
  EXPECT_EQ(ReadFileBytes(target), "the user's own settings\n");
  EXPECT_EQ(Names(disk.path()), (std::vector<std::string>{".filler", "user.conf"}));

  // A replacement that is abandoned half-way leaves no trace either.
  disk.Free();
  {
    FileReplacement replacement;
    ASSERT_TRUE(replacement.Begin(target, &err)) << err;
    ASSERT_TRUE(replacement.Append("half", &err)) << err;
  }
  EXPECT_EQ(ReadFileBytes(target), "the user's own settings\n");
  EXPECT_EQ(Names(disk.path()), (std::vector<std::string>{"user.conf"}));
}

// A file of another owner keeps its owner when root replaces it.
TEST(ReplaceFile, KeepsTheOwnerWherePermitted) {
  if (::geteuid() != 0) QVX_SKIP_OR_FAIL_IN_CI("needs root to give a file away");
  TempDir dir;
  const fs::path target = dir.Write("theirs.txt", "old");
  ASSERT_EQ(::chown(target.c_str(), 1234, 5678), 0);
  std::string err;
  ASSERT_TRUE(ReplaceFile(target, "new", &err)) << err;
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 1234u);
  EXPECT_EQ(info.st_gid, 5678u);
}

}  // namespace
}  // namespace qvx
