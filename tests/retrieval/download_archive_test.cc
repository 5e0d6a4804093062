#include "retrieval/download_archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <vector>

#include "base/text_codec.h"
#include "base/text_pane.h"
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

constexpr char16_t kStarted[] = u"Downloading, please wait...\r\nFile download started...";

class DownloadArchiveTest : public testing::Test {
 protected:
  void SetUp() override {
    options_.ca_file = server_.ca_file();
    server_.ClearRequests();
    test::WriteZip(root_ / "served.zip",
                   {test::Directory("Basic-master/"), test::Directory("Basic-master/QVX4179Basic/"),
                    test::File("Basic-master/QVX4179Basic/Commands.ino", "Param0 == \"PRINT\"")});
    archive_bytes_ = ReadFileBytes(root_ / "served.zip");
    server_.Put("master.zip", archive_bytes_);
    ASSERT_EQ(::mkdir(base_.c_str(), 0755), 0);
  }

  bool Download() { return DownloadArchive(settings_, pane_, archive_path_, options_, extract_); }

  // The pane's lines after the two that every download starts with.
  std::vector<std::u16string> LinesAfterStart() const {
    const std::u16string text = pane_.Text();
    const std::u16string start = std::u16string(kStarted) + u"\r\n";
    EXPECT_EQ(text.substr(0, start.size()), start);
    std::vector<std::u16string> lines;
    for (size_t at = start.size(); at <= text.size();) {
      size_t end = text.find(u"\r\n", at);
      if (end == std::u16string::npos) end = text.size();
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }

  TestServer& server_ = TestServer::Get();
  test::TempTree root_;
  std::string base_ = root_ / "base";
  std::string archive_bytes_;
  Settings settings_;
  TextPane pane_;
  std::u16string archive_path_ = u"stale";
  FetchOptions options_;
  ExtractOptions extract_;
};

TEST_F(DownloadArchiveTest, StoresTheArchiveReportsItAndUnpacksIt) {
  // The folder as the chooser might have stored it on Windows: "\" at the end.
  settings_.BaseFolder = FromUtf8(base_) + u"\\";
  settings_.ArchiveUrl =
      FromUtf8(server_.Https("localhost") + "/redirect?to=" + server_.Https("127.0.0.1") +
               "/files/master.zip");
  EXPECT_TRUE(Download());
  EXPECT_EQ(pane_.Text(), std::u16string(kStarted) + u"\r\nFile downloaded OK");
  EXPECT_EQ(archive_path_, settings_.BaseFolder + u"QVXmaster.zip");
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
    std::u16string reason;  // a part of the last line
  } cases[] = {
      {"error answer", server_.Http() + "/missing", u"HTTP status 404"},
      {"broken transfer", server_.Http() + "/truncated/master.zip", u"closed"},
      {"no address", "", u"URL"},
      {"mistyped address", "htp://typo", u"htp"},
      {"HTML page", server_.Http() + "/files/page.html", u"not a ZIP archive"},
      {"cut archive served whole", server_.Http() + "/files/cut.zip", u"the archive is damaged"},
  };
  settings_.BaseFolder = FromUtf8(base_) + u"/";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteFileBytes(base_ + "/QVXmaster.zip", old_archive);
    test::WriteFileBytes(base_ + "/old.txt", "old");
    settings_.ArchiveUrl = FromUtf8(c.url);
    EXPECT_FALSE(Download());
    const std::vector<std::u16string> lines = LinesAfterStart();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], u"File download failed!");
    EXPECT_NE(lines[1].find(c.reason), std::u16string::npos) << ToUtf8(lines[1]);
    EXPECT_EQ(ListTree(base_), (std::set<std::string>{"QVXmaster.zip", "old.txt"}));
    EXPECT_TRUE(ReadFileBytes(base_ + "/QVXmaster.zip") == old_archive);
  }
}

// A second download into the same folder fails at once and touches nothing;
// once the first has ended, the folder is free again.
TEST_F(DownloadArchiveTest, OneDownloadPerFolderAtATime) {
  settings_.BaseFolder = FromUtf8(base_) + u"/";
  settings_.ArchiveUrl = FromUtf8(server_.Http() + "/files/master.zip");
  test::WriteFileBytes(base_ + "/QVXmaster.zip", "old");
  {
    const DownloadLock first(base_ + "/");
    ASSERT_TRUE(first.Held());
    const DownloadLock second(base_ + "/");
    EXPECT_FALSE(second.Held());
    EXPECT_FALSE(Download());
    EXPECT_EQ(LinesAfterStart(),
              (std::vector<std::u16string>{u"File download failed!",
                                           u"another download into this folder is running"}));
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
  test::WriteZip(root_ / "hostile.zip",
                 {test::File(".QVXmaster.zip.lock", "taken"), test::File(".QVXmaster.zip-AbCdEf"),
                  test::File("after.txt", "a")});
  server_.Put("hostile.zip", ReadFileBytes(root_ / "hostile.zip"));
  settings_.BaseFolder = FromUtf8(base_) + u"/";
  settings_.ArchiveUrl = FromUtf8(server_.Http() + "/files/hostile.zip");
  for (const char* leftover : {".QVXmaster.zip-Xy12Zz", ".qvx-Qw34Er", ".QVXmaster.zip-short"}) {
    test::WriteFileBytes(base_ + "/" + leftover, "left by a killed run");
  }
  int second_held = 0;
  extract_.on_entry = [&](std::uint64_t) {
    second_held += DownloadLock(base_ + "/").Held() ? 1 : 0;
    return true;
  };
  EXPECT_TRUE(Download());
  EXPECT_EQ(second_held, 0);
  EXPECT_EQ(ListTree(base_),
            (std::set<std::string>{".QVXmaster.zip-short", "QVXmaster.zip", "after.txt"}));
}

TEST_F(DownloadArchiveTest, AMissingBaseFolderFailsWithoutARequestAndUnpacksNothing) {
  settings_.BaseFolder = FromUtf8(base_) + u"/missing/";
  settings_.ArchiveUrl = FromUtf8(server_.Http() + "/files/master.zip");
  EXPECT_FALSE(Download());
  const std::vector<std::u16string> lines = LinesAfterStart();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], u"File download failed!");
  EXPECT_NE(lines[1].find(u"no such file or directory"), std::u16string::npos);
  EXPECT_TRUE(server_.Requests().empty());
  EXPECT_TRUE(ListTree(base_).empty());
}

TEST_F(DownloadArchiveTest, ACancelledTransferIsAFailedOne) {
  settings_.BaseFolder = FromUtf8(base_) + u"/";
  settings_.ArchiveUrl = FromUtf8(server_.Http() + "/slow/master.zip?chunk=64&pause=0.05");
  options_.on_progress = [](const TransferProgress& p) { return p.received == 0; };
  test::WriteFileBytes(base_ + "/QVXmaster.zip", "the last good archive");
  EXPECT_FALSE(Download());
  EXPECT_EQ(LinesAfterStart(),
            (std::vector<std::u16string>{u"File download failed!", u"cancelled"}));
  EXPECT_EQ(ListTree(base_), (std::set<std::string>{"QVXmaster.zip"}));
  EXPECT_EQ(ReadFileBytes(base_ + "/QVXmaster.zip"), "the last good archive");
}

TEST_F(DownloadArchiveTest, StoppingTheExtractionKeepsWhatIsDoneAndReportsIt) {
  settings_.BaseFolder = FromUtf8(base_) + u"/";
  settings_.ArchiveUrl = FromUtf8(server_.Http() + "/files/master.zip");
  std::vector<std::uint64_t> counts;
  extract_.on_entry = [&](std::uint64_t done) {
    counts.push_back(done);
    return done < 2;
  };
  EXPECT_FALSE(Download());
  EXPECT_EQ(counts, (std::vector<std::uint64_t>{1, 2}));
  EXPECT_EQ(LinesAfterStart(),
            (std::vector<std::u16string>{u"File downloaded OK", u"Unpacking cancelled"}));
  // The two folder entries, not the file behind them.
  EXPECT_EQ(ListTree(base_), (std::set<std::string>{"Basic-master/", "Basic-master/QVX4179Basic/",
                                                    "QVXmaster.zip"}));
}

// The caller learns why from the result, not from the pane: the reason is
// the pane's last line.
TEST_F(DownloadArchiveTest, AFailureGivesItsReasonBesideThePane) {
  settings_.BaseFolder = FromUtf8(base_) + u"/";
  std::string err;
  settings_.ArchiveUrl = FromUtf8(server_.Http() + "/missing");
  EXPECT_FALSE(DownloadArchive(settings_, pane_, archive_path_, options_, extract_, &err));
  EXPECT_EQ(err, "HTTP status 404");
  EXPECT_EQ(LinesAfterStart().back(), FromUtf8(err));

  settings_.ArchiveUrl = FromUtf8(server_.Http() + "/files/master.zip");
  extract_.on_entry = [](std::uint64_t done) { return done < 2; };
  EXPECT_FALSE(DownloadArchive(settings_, pane_, archive_path_, options_, extract_, &err));
  EXPECT_EQ(err, "Unpacking cancelled");
  EXPECT_EQ(LinesAfterStart().back(), FromUtf8(err));
}

TEST_F(DownloadArchiveTest, AnEmptyBaseFolderMeansTheWorkingDirectory) {
  settings_.ArchiveUrl = FromUtf8(server_.Http() + "/files/master.zip");
  {
    test::WorkingDir here(base_);
    Download();
  }
  EXPECT_EQ(archive_path_, u"QVXmaster.zip");
  EXPECT_TRUE(ReadFileBytes(base_ + "/QVXmaster.zip") == archive_bytes_);
  EXPECT_TRUE(Exists(base_ + "/Basic-master/QVX4179Basic/Commands.ino"));
}

TEST_F(DownloadArchiveTest, ABaseFolderWithoutSeparatorIsJoinedToTheFileName) {
  settings_.BaseFolder = FromUtf8(base_);
  settings_.ArchiveUrl = FromUtf8(server_.Http() + "/files/master.zip");
  Download();
  EXPECT_EQ(archive_path_, FromUtf8(base_) + u"QVXmaster.zip");
  EXPECT_TRUE(ReadFileBytes(base_ + "QVXmaster.zip") == archive_bytes_);
  // The entries are joined the same way: "baseBasic-master/" beside "base".
  EXPECT_TRUE(Exists(base_ + "Basic-master/QVX4179Basic/Commands.ino"));
}

// A NUL in a stored folder would cut the name where the file is opened: the
// archive would replace whatever file bears the name before the NUL.
TEST_F(DownloadArchiveTest, AFolderHoldingANulOpensNothing) {
  test::WriteFileBytes(base_ + "/victim", "unrelated");
  settings_.BaseFolder = FromUtf8(base_) + u"/victim" + std::u16string(1, u'\0') + u"/";
  settings_.ArchiveUrl = FromUtf8(server_.Http() + "/files/master.zip");
  EXPECT_FALSE(Download());
  const std::vector<std::u16string> lines = LinesAfterStart();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], u"File download failed!");
  EXPECT_TRUE(server_.Requests().empty());
  EXPECT_EQ(ListTree(base_), (std::set<std::string>{"victim"}));
  EXPECT_EQ(ReadFileBytes(base_ + "/victim"), "unrelated");
}

}  // namespace
}  // namespace qvx
