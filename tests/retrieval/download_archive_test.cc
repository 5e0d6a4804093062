#include "retrieval/download_archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <vector>

#include "base/text_codec.h"
#include "retrieval/download_lock.h"
#include "support/temp_tree.h"
#include "support/test_server.h"
#include "support/zip_writer.h"

namespace qvx {
namespace {

using test::Exists;
using test::ListTree;
using test::ReadFileBytes;
using test::TestServer;

class DownloadArchiveTest : public testing::Test {
 protected:
  void SetUp() override {
    request_.fetch.ca_file = server_.ca_file();
    server_.ClearRequests();
    test::WriteZip(root_ / "served.zip",
                   {test::Directory("Basic-master/"), test::Directory("Basic-master/QVX4179Basic/"),
                    test::File("Basic-master/QVX4179Basic/Commands.ino", "Param0 == \"PRINT\"")});
    archive_bytes_ = ReadFileBytes(root_ / "served.zip");
    server_.Put("master.zip", archive_bytes_);
    ASSERT_EQ(::mkdir(base_.c_str(), 0755), 0);
  }

  bool Download() {
    fetched_ = 0;
    request_.on_fetched = [this] { ++fetched_; };
    result_ = DownloadArchive(request_);
    return result_.ok();
  }

  // A failure at `step` for `cause` with a reason that holds `reason`, and
  // the archive fetched only when the unpacking failed.
  void ExpectFailure(DownloadStep step, FailureCause cause, const std::string& reason) const {
    EXPECT_FALSE(result_.ok());
    EXPECT_EQ(result_.step, step);
    EXPECT_EQ(result_.failure.cause, cause) << result_.reason;
    EXPECT_EQ(result_.cancelled(), cause == FailureCause::kCancelled);
    EXPECT_NE(result_.reason.find(reason), std::string::npos) << result_.reason;
    EXPECT_EQ(result_.reason.find('\n'), std::string::npos) << result_.reason;
    EXPECT_EQ(fetched_, step == DownloadStep::kUnpack ? 1 : 0);
  }

  TestServer& server_ = TestServer::Get();
  test::TempTree root_;
  std::string base_ = root_ / "base";
  std::string archive_bytes_;
  DownloadRequest request_;
  DownloadResult result_;
  int fetched_ = 0;  // calls of on_fetched
};

TEST_F(DownloadArchiveTest, StoresTheArchiveReportsItAndUnpacksIt) {
  // The folder as the chooser might have stored it on Windows: "\" at the end.
  request_.base_folder = FromUtf8(base_) + u"\\";
  request_.url = FromUtf8(server_.Https("localhost") +
                          "/redirect?to=" + server_.Https("127.0.0.1") + "/files/master.zip");
  EXPECT_TRUE(Download());
  EXPECT_EQ(result_.reason, "");
  EXPECT_EQ(fetched_, 1);
  EXPECT_EQ(result_.archive_path, request_.base_folder + u"QVXmaster.zip");
  EXPECT_TRUE(ReadFileBytes(base_ + "/QVXmaster.zip") == archive_bytes_);
  EXPECT_EQ(ReadFileBytes(base_ + "/Basic-master/QVX4179Basic/Commands.ino"),
            "Param0 == \"PRINT\"");
}

// Whatever goes wrong, the last good archive and the tree unpacked from it
// stay byte for byte, no temporary file is left, and nothing is unpacked.
TEST_F(DownloadArchiveTest, AFailureKeepsTheLastGoodArchiveAndTree) {
  test::WriteZip(root_ / "old.zip", {test::File("old.txt", "old")});
  const std::string old_archive = ReadFileBytes(root_ / "old.zip");
  server_.Put("page.html", "<!DOCTYPE html><html><body>Sign in</body></html>");
  server_.Put("cut.zip", archive_bytes_.substr(0, archive_bytes_.size() - 30));
  const struct {
    const char* what;
    std::string url;
    FailureCause cause;
    std::string reason;  // a part of the reason
  } cases[] = {
      {"error answer", server_.Http() + "/missing", FailureCause::kHttpStatus, "(HTTP 404)"},
      {"broken transfer", server_.Http() + "/truncated/master.zip", FailureCause::kConnectionLost,
       "broke off"},
      {"no address", "", FailureCause::kBadAddress, "not a web address"},
      {"mistyped address", "htp://typo", FailureCause::kBadAddress, "not a web address"},
      {"HTML page", server_.Http() + "/files/page.html", FailureCause::kNotZip,
       "not a ZIP archive"},
      {"cut archive served whole", server_.Http() + "/files/cut.zip", FailureCause::kNotZip,
       "the archive is damaged"},
  };
  request_.base_folder = FromUtf8(base_) + u"/";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteFileBytes(base_ + "/QVXmaster.zip", old_archive);
    test::WriteFileBytes(base_ + "/old.txt", "old");
    request_.url = FromUtf8(c.url);
    EXPECT_FALSE(Download());
    ExpectFailure(DownloadStep::kTransfer, c.cause, c.reason);
    EXPECT_EQ(ListTree(base_), (std::set<std::string>{"QVXmaster.zip", "old.txt"}));
    EXPECT_TRUE(ReadFileBytes(base_ + "/QVXmaster.zip") == old_archive);
  }
}

// A second download into the same folder fails at once and touches nothing;
// once the first has ended, the folder is free again.
TEST_F(DownloadArchiveTest, OneDownloadPerFolderAtATime) {
  request_.base_folder = FromUtf8(base_) + u"/";
  request_.url = FromUtf8(server_.Http() + "/files/master.zip");
  test::WriteFileBytes(base_ + "/QVXmaster.zip", "old");
  {
    const DownloadLock first(base_ + "/");
    ASSERT_TRUE(first.Held());
    const DownloadLock second(base_ + "/");
    EXPECT_FALSE(second.Held());
    EXPECT_FALSE(Download());
    ExpectFailure(DownloadStep::kFolder, FailureCause::kBusy,
                  "another download into this folder is running");
    EXPECT_EQ(ReadFileBytes(base_ + "/QVXmaster.zip"), "old");
    EXPECT_TRUE(server_.Requests().empty());
  }
  EXPECT_TRUE(Download());
  EXPECT_TRUE(ReadFileBytes(base_ + "/QVXmaster.zip") == archive_bytes_);
  EXPECT_FALSE(Exists(base_ + "/.QVXmaster.zip.lock"));
}

// An entry named like the lock file or a transfer's temporary file is never
// written, so the lock holds all through the unpacking; the temporary files
// of a download or unpacking that was killed are removed while it is held.
TEST_F(DownloadArchiveTest, NoEntryTakesTheLockAndLeftoversOfKilledRunsGo) {
  test::WriteZip(root_ / "hostile.zip", {test::File(".QVXmaster.zip.lock", "taken"),
                                         test::File(".qvxkeywords-partial-00000000000000aa"),
                                         test::File("after.txt", "a")});
  server_.Put("hostile.zip", ReadFileBytes(root_ / "hostile.zip"));
  request_.base_folder = FromUtf8(base_) + u"/";
  request_.url = FromUtf8(server_.Http() + "/files/hostile.zip");
  for (const char* leftover :
       {".qvxkeywords-partial-0123456789abcdef", ".QVXmaster.zip-Xy12Zz", ".qvx-Qw34Er"}) {
    test::WriteFileBytes(base_ + "/" + leftover, "left by a killed run");
  }
  int second_held = 0;
  request_.on_entry = [&](std::uint64_t) {
    second_held += DownloadLock(base_ + "/").Held() ? 1 : 0;
    return true;
  };
  EXPECT_TRUE(Download());
  EXPECT_EQ(second_held, 0);
  EXPECT_EQ(ListTree(base_), (std::set<std::string>{".QVXmaster.zip-Xy12Zz", ".qvx-Qw34Er",
                                                    "QVXmaster.zip", "after.txt"}));
}

TEST_F(DownloadArchiveTest, AMissingBaseFolderFailsWithoutARequestAndUnpacksNothing) {
  request_.base_folder = FromUtf8(base_) + u"/missing/";
  request_.url = FromUtf8(server_.Http() + "/files/master.zip");
  EXPECT_FALSE(Download());
  ExpectFailure(DownloadStep::kFolder, FailureCause::kFile,
                "cannot create the archive file: no such file or directory");
  EXPECT_TRUE(server_.Requests().empty());
  EXPECT_TRUE(ListTree(base_).empty());
}

TEST_F(DownloadArchiveTest, ACancelledTransferIsAFailedOne) {
  request_.base_folder = FromUtf8(base_) + u"/";
  request_.url = FromUtf8(server_.Http() + "/slow/master.zip?chunk=64&pause=0.05");
  request_.fetch.on_progress = [](const TransferProgress& p) { return p.received == 0; };
  test::WriteFileBytes(base_ + "/QVXmaster.zip", "the last good archive");
  EXPECT_FALSE(Download());
  ExpectFailure(DownloadStep::kTransfer, FailureCause::kCancelled, "cancelled");
  EXPECT_EQ(ListTree(base_), (std::set<std::string>{"QVXmaster.zip"}));
  EXPECT_EQ(ReadFileBytes(base_ + "/QVXmaster.zip"), "the last good archive");
}

TEST_F(DownloadArchiveTest, StoppingTheExtractionKeepsWhatIsDoneAndReportsIt) {
  request_.base_folder = FromUtf8(base_) + u"/";
  request_.url = FromUtf8(server_.Http() + "/files/master.zip");
  std::vector<std::uint64_t> counts;
  request_.on_entry = [&](std::uint64_t done) {
    counts.push_back(done);
    return done < 2;
  };
  EXPECT_FALSE(Download());
  EXPECT_EQ(counts, (std::vector<std::uint64_t>{1, 2}));
  ExpectFailure(DownloadStep::kUnpack, FailureCause::kCancelled, "cancelled");
  EXPECT_EQ(result_.counts.entries, 2u);
  // The two folder entries, not the file behind them.
  EXPECT_EQ(ListTree(base_), (std::set<std::string>{"Basic-master/", "Basic-master/QVX4179Basic/",
                                                    "QVXmaster.zip"}));
}

TEST_F(DownloadArchiveTest, AnEmptyBaseFolderMeansTheWorkingDirectory) {
  request_.url = FromUtf8(server_.Http() + "/files/master.zip");
  {
    test::WorkingDir here(base_);
    Download();
  }
  EXPECT_EQ(result_.archive_path, u"QVXmaster.zip");
  EXPECT_TRUE(ReadFileBytes(base_ + "/QVXmaster.zip") == archive_bytes_);
  EXPECT_TRUE(Exists(base_ + "/Basic-master/QVX4179Basic/Commands.ino"));
}

TEST_F(DownloadArchiveTest, ABaseFolderWithoutSeparatorIsJoinedToTheFileName) {
  request_.base_folder = FromUtf8(base_);
  request_.url = FromUtf8(server_.Http() + "/files/master.zip");
  Download();
  EXPECT_EQ(result_.archive_path, FromUtf8(base_) + u"QVXmaster.zip");
  EXPECT_TRUE(ReadFileBytes(base_ + "QVXmaster.zip") == archive_bytes_);
  // The entries are joined the same way: "baseBasic-master/" beside "base".
  EXPECT_TRUE(Exists(base_ + "Basic-master/QVX4179Basic/Commands.ino"));
}

// A NUL in a stored folder would cut the name where the file is opened: the
// archive would replace whatever file bears the name before the NUL.
TEST_F(DownloadArchiveTest, AFolderHoldingANulOpensNothing) {
  test::WriteFileBytes(base_ + "/victim", "unrelated");
  request_.base_folder = FromUtf8(base_) + u"/victim" + std::u16string(1, u'\0') + u"/";
  request_.url = FromUtf8(server_.Http() + "/files/master.zip");
  EXPECT_FALSE(Download());
  ExpectFailure(DownloadStep::kFolder, FailureCause::kFile, "the folder's name holds a NUL");
  EXPECT_TRUE(server_.Requests().empty());
  EXPECT_EQ(ListTree(base_), (std::set<std::string>{"victim"}));
  EXPECT_EQ(ReadFileBytes(base_ + "/victim"), "unrelated");
}

}  // namespace
}  // namespace qvx
