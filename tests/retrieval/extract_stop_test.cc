// Unpacking that stops inside an entry (a cancel, an expansion past the
// bound, a full disk, a kill): the file the entry would replace stays whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "base/text_codec.h"
#include "retrieval/extract_archive.h"
#include "support/child_process.h"
#include "support/full_disk.h"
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
    failure_ = {};
    return ExtractArchive(FromUtf8(archive_), FromUtf8(base_) + u"/", options, &failure_, err);
  }

  IoFailure failure_;  // of the last Extract that failed

  test::TempTree root_;
  std::string base_ = root_ / "base";
  std::string archive_ = root_ / "a.zip";
};

// A cancel stops inside the entry and no entry behind it is written; an
// expansion bomb is found inside the entry too, but only that entry is
// passed over. Either way the old file stays whole.
TEST_F(ExtractStopTest, ACancelOrAnExpansionBombIsCaughtInsideTheEntry) {
  const struct {
    const char* name;
    std::string data;
    bool cancel;         // the progress callback answers false inside the entry
    const char* reason;  // the stop's, or the entry's passed over
    Tree tree;
  } cases[] = {
      {"cancel", Text(8 << 20), true, "cancelled", {"big.txt"}},
      // 100 MiB of zeros deflate to about 100 KiB.
      {"expansion bomb",
       std::string(100 << 20, '\0'),
       false,
       "it expands more than 200 times its packed size",
       {"after.txt", "big.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteZip(archive_, {test::File("big.txt", c.data), test::File("after.txt", "a")});
    int calls = 0;
    ExtractOptions options;
    options.on_entry = [&](std::uint64_t done) {
      ++calls;
      return !(c.cancel && done == 0);
    };
    ExtractCounts counts;
    options.counts = &counts;
    std::string err;
    EXPECT_EQ(Extract(options, &err), !c.cancel);
    if (c.cancel) {
      EXPECT_EQ(err, c.reason);
      EXPECT_EQ(failure_.cause, FailureCause::kCancelled);
      EXPECT_TRUE(counts.passed_over.empty());
    } else {
      ASSERT_EQ(counts.passed_over.size(), 1u);
      EXPECT_EQ(counts.passed_over[0].name, "big.txt");
      EXPECT_EQ(counts.passed_over[0].reason, c.reason);
      EXPECT_GT(calls, 1) << "the progress callback is asked inside the entry";
    }
    EXPECT_EQ(ReadFileBytes(base_ + "/big.txt"), "the old file");
    EXPECT_EQ(ListTree(base_), c.tree);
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
    EXPECT_TRUE(name == "big.txt" || name.rfind(".qvxkeywords-partial-", 0) == 0) << name;
  }
  // The next unpacking into the folder removes what the killed one left.
  test::WriteZip(archive_, {test::File("big.txt", "new")});
  EXPECT_TRUE(Extract({}, nullptr));
  EXPECT_EQ(ListTree(base_), Tree{"big.txt"});
  EXPECT_EQ(ReadFileBytes(base_ + "/big.txt"), "new");
}

// A full disk, whether it fills inside an entry or is full before the
// first one, stops the unpacking with its reason: the old file stays whole
// and no refresh may follow.
TEST_F(ExtractStopTest, AFullDiskStopsTheUnpackingAndKeepsTheOldFile) {
  const struct {
    const char* what;
    bool fill;  // full before the unpacking starts
    const char* err;
  } cases[] = {
      {"room for the small file only", false,
       "unpacking stopped at 'big.txt': no space left on device (1 entry written before it)"},
      {"no room at all", true,
       "unpacking stopped at 'small.txt': no space left on device (0 entries written before it)"},
  };
  test::WriteZip(archive_, {test::File("small.txt", "s"), test::File("big.txt", Text(4 << 20))});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const test::FullDisk disk(base_, 1 << 20);
    if (!disk.ok()) QVX_SKIP_OR_FAIL_IN_CI(disk.why());
    test::WriteFileBytes(base_ + "/big.txt", "the old file");
    if (c.fill) disk.Fill();
    std::string err;
    EXPECT_FALSE(Extract({}, &err));
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(failure_.cause, FailureCause::kDiskFull);
    EXPECT_EQ(ReadFileBytes(base_ + "/big.txt"), "the old file");
    Tree expected{"big.txt", ".filler"};
    if (!c.fill) expected = {"big.txt", "small.txt"};
    EXPECT_EQ(ListTree(base_), expected);
  }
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
