// Unpacking that stops inside an entry (a cancel, an expansion past the
// bound, a full disk, a kill): the file the entry would replace stays whole.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "base/text_codec.h"
#include "retrieval/extract_archive.h"
#include "support/child_process.h"
#include "support/skip.h"
#include "support/temp_tree.h"
#include "support/zip_writer.h"

namespace qvx {
namespace {

using test::ListTree;
using test::ReadFileBytes;
using Tree = std::set<std::string>;

// Source-like text that deflates well but not a hundredfold.
std::string Text(size_t size) {
  std::string text;
  while (text.size() < size) {
    text += "FunctionName == \"ABS\" Param0 == \"PRINT\" " + std::to_string(text.size()) + "\n";
  }
  return text;
}

class ExtractStopTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkdir(base_.c_str(), 0777), 0);
    test::WriteFileBytes(base_ + "/big.txt", "the old file");
  }
  bool Extract(const ExtractOptions& options, std::string* err) {
    return ExtractArchive(FromUtf8(archive_), FromUtf8(base_) + u"/", options, err);
  }

  test::TempTree root_;
  std::string base_ = root_ / "base";
  std::string archive_ = root_ / "a.zip";
};

TEST_F(ExtractStopTest, ACancelOrAnExpansionBombStopsInsideTheEntry) {
  const struct {
    const char* name;
    std::string data;
    bool cancel;  // the progress callback answers false inside the entry
    const char* reason;
  } cases[] = {
      {"cancel", Text(8 << 20), true, "cancelled"},
      // 100 MiB of zeros deflate to about 100 KiB.
      {"expansion bomb", std::string(100 << 20, '\0'), false,
       "unpacking stopped at 'big.txt': it expands more than 200 times its packed size "
       "(0 entries written before it)"},
  };
  for (const auto& c : cases) {
    test::WriteZip(archive_, {test::File("big.txt", c.data), test::File("after.txt", "a")});
    int calls = 0;
    ExtractOptions options;
    options.on_entry = [&](std::uint64_t done) {
      ++calls;
      return !(c.cancel && done == 0);
    };
    std::string err;
    EXPECT_FALSE(Extract(options, &err)) << c.name;
    EXPECT_EQ(err, c.reason) << c.name;
    EXPECT_EQ(ReadFileBytes(base_ + "/big.txt"), "the old file") << c.name;
    EXPECT_EQ(ListTree(base_), Tree{"big.txt"}) << c.name;
    if (!c.cancel) {
      EXPECT_GT(calls, 1) << "the progress callback is asked inside the entry";
    }
  }
}

// Killed inside a large entry: the old file is whole; only the temporary
// file beside it can be left behind.
TEST_F(ExtractStopTest, AKillInsideALargeEntryKeepsTheOldFile) {
  test::WriteZip(archive_, {test::File("big.txt", Text(8 << 20))});
  const test::ChildEnd end = test::RunInChild([&] {
    ExtractOptions options;
    options.on_entry = [](std::uint64_t done) {
      if (done == 0) ::kill(::getpid(), SIGKILL);
      return true;
    };
    Extract(options, nullptr);
    return 0;
  });
  EXPECT_EQ(end.signal, SIGKILL);
  EXPECT_EQ(ReadFileBytes(base_ + "/big.txt"), "the old file");
  for (const std::string& name : ListTree(base_)) {
    EXPECT_TRUE(name == "big.txt" || name.rfind(".qvx-", 0) == 0) << name;
  }
}

// Mounts a fresh tmpfs of `size` at `dir` in a mount namespace of the
// calling (child) process alone, as root. False when that is not allowed.
bool MountSmallTmpfs(const std::string& dir, const std::string& size) {
  return ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
         ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         ::mount("tmpfs", dir.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
}

TEST_F(ExtractStopTest, AFullDiskStopsTheUnpackingAndKeepsTheOldFile) {
  test::WriteZip(archive_, {test::File("small.txt", "s"), test::File("big.txt", Text(4 << 20))});
  const test::ChildEnd end = test::RunInChild([&] {
    if (!MountSmallTmpfs(base_, "1m")) return 77;
    test::WriteFileBytes(base_ + "/big.txt", "the old file");
    std::string err;
    if (Extract({}, &err)) return 1;
    if (err !=
        "unpacking stopped at 'big.txt': no space left on device "
        "(1 entries written before it)") {
      std::fprintf(stderr, "%s\n", err.c_str());
      return 2;
    }
    if (ReadFileBytes(base_ + "/big.txt") != "the old file") return 3;
    return ListTree(base_) == Tree{"big.txt", "small.txt"} ? 0 : 4;
  });
  if (end.ExitedWith(77)) QVX_SKIP_OR_FAIL_IN_CI("no mount namespace for a small tmpfs here");
  EXPECT_TRUE(end.ExitedWith(0)) << "exit " << end.exit_status << ", signal " << end.signal;
}

TEST_F(ExtractStopTest, NewFilesAndFoldersFollowTheUmask) {
  test::WriteZip(archive_, {test::Directory("d/"), test::File("d/new.txt", "n"),
                            test::File("big.txt", "replaced")});
  ::chmod((base_ + "/big.txt").c_str(), 0604);
  const mode_t old_mask = ::umask(027);
  const bool ok = Extract({}, nullptr);
  ::umask(old_mask);
  EXPECT_TRUE(ok);
  struct stat info {};
  ASSERT_EQ(::stat((base_ + "/d").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0750u);
  ASSERT_EQ(::stat((base_ + "/d/new.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  ASSERT_EQ(::stat((base_ + "/big.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0604u) << "a replaced file keeps its permissions";
  EXPECT_EQ(ReadFileBytes(base_ + "/big.txt"), "replaced");
}

}  // namespace
}  // namespace qvx
