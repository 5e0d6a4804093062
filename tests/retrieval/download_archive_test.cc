#include "retrieval/download_archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/text_codec.h"
#include "base/text_pane.h"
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

  void Download() { DownloadArchive(settings_, pane_, archive_path_, options_); }

  TestServer& server_ = TestServer::Get();
  test::TempTree root_;
  std::string base_ = root_ / "base";
  std::string archive_bytes_;
  Settings settings_;
  TextPane pane_;
  std::u16string archive_path_ = u"stale";
  FetchOptions options_;
};

TEST_F(DownloadArchiveTest, StoresTheArchiveReportsItAndUnpacksIt) {
  // The folder as the chooser might have stored it on Windows: "\" at the end.
  settings_.BaseFolder = FromUtf8(base_) + u"\\";
  settings_.ArchiveUrl =
      FromUtf8(server_.Https("localhost") + "/redirect?to=" + server_.Https("127.0.0.1") +
               "/files/master.zip");
  Download();
  EXPECT_EQ(pane_.Text(), std::u16string(kStarted) + u"\r\nFile downloaded OK");
  EXPECT_EQ(archive_path_, settings_.BaseFolder + u"QVXmaster.zip");
  EXPECT_TRUE(ReadFileBytes(base_ + "/QVXmaster.zip") == archive_bytes_);
  EXPECT_EQ(ReadFileBytes(base_ + "/Basic-master/QVX4179Basic/Commands.ino"),
            "Param0 == \"PRINT\"");
}

TEST_F(DownloadArchiveTest, AnErrorAnswerIsAFailureAndNothingIsUnpacked) {
  settings_.BaseFolder = FromUtf8(base_) + u"/";
  settings_.ArchiveUrl = FromUtf8(server_.Http() + "/missing");
  Download();
  EXPECT_EQ(pane_.Text(), std::u16string(kStarted) + u"\r\nFile download failed!");
  EXPECT_TRUE(ListTree(base_).empty());
}

TEST_F(DownloadArchiveTest, ABrokenTransferRemovesTheEarlierArchive) {
  settings_.BaseFolder = FromUtf8(base_) + u"/";
  test::WriteFileBytes(base_ + "/QVXmaster.zip", archive_bytes_);
  settings_.ArchiveUrl = FromUtf8(server_.Http() + "/truncated/master.zip");
  Download();
  EXPECT_EQ(pane_.Text(), std::u16string(kStarted) + u"\r\nFile download failed!");
  EXPECT_TRUE(ListTree(base_).empty());
}

TEST_F(DownloadArchiveTest, AMissingBaseFolderFailsWithoutARequestAndUnpacksNothing) {
  settings_.BaseFolder = FromUtf8(base_) + u"/missing/";
  settings_.ArchiveUrl = FromUtf8(server_.Http() + "/files/master.zip");
  Download();
  EXPECT_EQ(pane_.Text(), std::u16string(kStarted) + u"\r\nFile download failed!");
  EXPECT_TRUE(server_.Requests().empty());
  EXPECT_TRUE(ListTree(base_).empty());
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

}  // namespace
}  // namespace qvx
