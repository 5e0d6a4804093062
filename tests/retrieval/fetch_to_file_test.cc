#include "retrieval/fetch_to_file.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "base/text_codec.h"
#include "support/temp_tree.h"
#include "support/test_server.h"

namespace qvx {
namespace {

using test::Exists;
using test::ReadFileBytes;
using test::TestServer;

class FetchToFileTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartNetwork());
    options_.ca_file = server_.ca_file();
    server_.ClearRequests();
  }

  bool Fetch(const std::string& url, const std::string& path, std::string* reason = nullptr) {
    return FetchToFile(FromUtf8(url), FromUtf8(path), options_, &failure_, reason);
  }

  TestServer& server_ = TestServer::Get();
  test::TempTree root_;
  std::string archive_ = root_ / "QVXmaster.zip";
  FetchOptions options_;
  IoFailure failure_;  // of the last Fetch that failed
};

TEST_F(FetchToFileTest, StoresTheBodyOverHttpAndHttps) {
  // Big enough to arrive in many pieces.
  const std::string body = test::PatternBytes(700 * 1024 + 17, 1);
  server_.Put("a.zip", body);
  for (const std::string& base :
       {server_.Http(), server_.Https("localhost"), server_.Https("127.0.0.1")}) {
    SCOPED_TRACE(base);
    ASSERT_TRUE(Fetch(base + "/files/a.zip", archive_));
    EXPECT_TRUE(ReadFileBytes(archive_) == body);
  }
}

TEST_F(FetchToFileTest, FollowsRedirectsToAnotherHostAndStoresOnlyTheLastBody) {
  const std::string body = "the archive behind the redirect";
  server_.Put("b.zip", body);
  const std::string target = server_.Https("127.0.0.1") + "/files/b.zip";
  // localhost -> 127.0.0.1, and plain HTTP -> HTTPS on another port.
  for (const std::string& start : {server_.Https("localhost"), server_.Http()}) {
    SCOPED_TRACE(start);
    server_.ClearRequests();
    ASSERT_TRUE(Fetch(start + "/redirect?to=" + target, archive_));
    EXPECT_EQ(ReadFileBytes(archive_), body);
    EXPECT_EQ(server_.Requests(),
              (std::vector<std::string>{"/redirect?to=" + target, "/files/b.zip"}));
  }
}

TEST_F(FetchToFileTest, FollowsAChainOfRedirectsToItsEnd) {
  server_.Put("c.zip", "end of the chain");
  ASSERT_TRUE(Fetch(server_.Https("localhost") + "/chain/6/c.zip", archive_));
  EXPECT_EQ(ReadFileBytes(archive_), "end of the chain");
  EXPECT_EQ(server_.Requests().size(), 8u);  // seven redirects and the file
}

// A port on which nothing listens: bound, never listening, so nobody else
// can take it while the test runs.
class ClosedPort {
 public:
  ClosedPort() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
  }
  ~ClosedPort() { ::close(fd_); }
  int port() const { return port_; }

 private:
  int fd_;
  int port_ = 0;
};

TEST_F(FetchToFileTest, AFailedTransferLeavesNoFileNotEvenAnEarlierOneAndSaysWhy) {
  server_.Put("half.zip", test::PatternBytes(256 * 1024, 2));
  const ClosedPort closed;
  // Each failure comes down to its cause and says it in plain words, never
  // in libcurl's own.
  const struct {
    const char* what;
    std::string url;
    FailureCause cause;
    const char* reason;  // the one-line reason
  } cases[] = {
      {"redirect loop", server_.Http() + "/loop", FailureCause::kOther,
       "the server redirected more than 30 times"},
      {"404 with a body", server_.Http() + "/missing", FailureCause::kHttpStatus,
       "the address was not found on the server (HTTP 404)"},
      {"404 after a redirect", server_.Https("localhost") + "/redirect?to=/missing",
       FailureCause::kHttpStatus, "the address was not found on the server (HTTP 404)"},
      {"connection closed mid-body", server_.Http() + "/truncated/half.zip",
       FailureCause::kConnectionLost, "the connection broke off"},
      {"certificate for another host", server_.WrongHostHttps() + "/files/half.zip",
       FailureCause::kTls, "the server's certificate was not accepted"},
      {"unreachable port", "http://127.0.0.1:" + std::to_string(closed.port()) + "/x.zip",
       FailureCause::kCannotConnect, "the server could not be reached"},
      {"unknown host", "http://no-such-host.invalid/x.zip", FailureCause::kCannotResolve,
       "the server's name was not found"},
      {"empty address", "", FailureCause::kBadAddress,
       "the address is not a web address (http or https)"},
      {"malformed address", "http://[::1", FailureCause::kBadAddress,
       "the address is not a web address (http or https)"},
      {"local file address", "file://" + archive_, FailureCause::kBadAddress,
       "the address is not a web address (http or https)"},
      {"redirect to a local file", server_.Http() + "/redirect?to=file:///etc/hostname",
       FailureCause::kBadAddress, "the address is not a web address (http or https)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteFileBytes(archive_, "earlier archive");
    std::string reason;
    failure_ = {};
    EXPECT_FALSE(Fetch(c.url, archive_, &reason));
    EXPECT_FALSE(Exists(archive_));
    EXPECT_EQ(failure_.cause, c.cause) << reason;
    EXPECT_EQ(reason, c.reason);
  }
  EXPECT_FALSE(Fetch(server_.Http() + "/missing", archive_));
  EXPECT_EQ(failure_.http_status, 404);
  // The loop was cut off, not followed for ever.
  server_.ClearRequests();
  EXPECT_FALSE(Fetch(server_.Http() + "/loop", archive_));
  EXPECT_LE(server_.Requests().size(), 31u);
}

TEST_F(FetchToFileTest, ReportsGrowingProgressWithTheLengthOnlyWhenAnnounced) {
  const std::string body = test::PatternBytes(64 * 1024, 4);
  server_.Put("slow.zip", body);
  for (const bool announced : {true, false}) {
    SCOPED_TRACE(announced ? "with Content-Length" : "without Content-Length");
    std::vector<TransferProgress> seen;
    options_.on_progress = [&](const TransferProgress& p) {
      seen.push_back(p);
      return true;
    };
    const std::string query =
        announced ? "?chunk=8192&pause=0.02" : "?chunk=8192&pause=0.02&length=0";
    ASSERT_TRUE(Fetch(server_.Http() + "/slow/slow.zip" + query, archive_));
    EXPECT_TRUE(ReadFileBytes(archive_) == body);
    ASSERT_FALSE(seen.empty());
    std::int64_t last = 0;
    int distinct = 0;
    for (const TransferProgress& p : seen) {
      EXPECT_GE(p.received, last);
      if (p.received > last) ++distinct;
      last = p.received;
      if (p.received > 0) {
        EXPECT_EQ(p.total, announced ? std::int64_t{64 * 1024} : -1);
      }
      EXPECT_GE(p.bytes_per_second, 0);
    }
    EXPECT_EQ(last, std::int64_t{64 * 1024});
    EXPECT_GE(distinct, 4);  // eight pieces, seen as they came
  }
}

TEST_F(FetchToFileTest, ACancelEndsTheTransferAtOnceAndLeavesNoFile) {
  // A server that sends one byte of the thousand it announces and then
  // nothing for a minute before it hangs up, and one that never answers.
  // The transfer's own limits are far away, so only the cancel ends either
  // with "cancelled": a cancel that waited for the rest would end with the
  // hang-up's reason instead, or not at all.
  options_.stall_seconds = 3600;
  options_.connect_timeout_seconds = 3600;
  for (const std::string& url : {server_.Http() + "/stall", server_.SilentHttps() + "/"}) {
    SCOPED_TRACE(url);
    test::WriteFileBytes(archive_, "earlier archive");
    int calls = 0;
    options_.on_progress = [&](const TransferProgress&) { return ++calls < 2; };
    std::string reason;
    EXPECT_FALSE(Fetch(url, archive_, &reason));
    EXPECT_EQ(reason, "cancelled");
    EXPECT_EQ(failure_.cause, FailureCause::kCancelled);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(Exists(archive_));
  }
}

TEST_F(FetchToFileTest, AServerThatNeverAnswersTheHandshakeFailsAfterTheConnectTimeout) {
  options_.connect_timeout_seconds = 2;
  const auto start = std::chrono::steady_clock::now();
  std::string reason;
  EXPECT_FALSE(Fetch(server_.SilentHttps() + "/x.zip", archive_, &reason));
  // The stall limit (a minute) does not cover the handshake; only the
  // connect time-out ends it, and not before it is due.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1900));
  EXPECT_EQ(reason, "the server did not answer");
  EXPECT_EQ(failure_.cause, FailureCause::kNoAnswer);
  EXPECT_FALSE(Exists(archive_));
}

TEST_F(FetchToFileTest, AFullDiskFailsWithItsReasonAndRemovesThePartialFile) {
  server_.Put("g.zip", "body");
  // The archive path is a link to a device that is always full; the link
  // goes, the device stays.
  const std::string full = root_ / "full.zip";
  ASSERT_EQ(::symlink("/dev/full", full.c_str()), 0);
  std::string reason;
  EXPECT_FALSE(Fetch(server_.Http() + "/files/g.zip", full, &reason));
  EXPECT_EQ(reason, "cannot write the archive file: no space left on device");
  EXPECT_EQ(failure_.cause, FailureCause::kDiskFull);
  EXPECT_FALSE(Exists(full));
  struct stat device {};
  EXPECT_EQ(::stat("/dev/full", &device), 0);
}

TEST_F(FetchToFileTest, WithoutTheCertificateAuthorityTheTestServerIsNotTrusted) {
  server_.Put("d.zip", "trusted only with the test CA");
  options_.ca_file.clear();
  EXPECT_FALSE(Fetch(server_.Https("localhost") + "/files/d.zip", archive_));
  EXPECT_FALSE(Exists(archive_));
}

TEST_F(FetchToFileTest, AStallingServerIsAbortedAfterTheStallTime) {
  options_.stall_seconds = 2;
  std::string reason;
  EXPECT_FALSE(Fetch(server_.Http() + "/stall", archive_, &reason));
  // The server stays silent for a minute and then hangs up, which would give
  // another reason: the stall limit ended it first.
  EXPECT_EQ(reason, "the server stopped sending");
  EXPECT_EQ(failure_.cause, FailureCause::kNoAnswer);
  EXPECT_FALSE(Exists(archive_));
}

TEST_F(FetchToFileTest, AFileThatCantBeCreatedSendsNoRequestAndKeepsWhatIsThere) {
  server_.Put("e.zip", "body");
  const std::string url = server_.Http() + "/files/e.zip";
  // The folder is missing.
  std::string reason;
  EXPECT_FALSE(Fetch(url, root_ / "missing/QVXmaster.zip", &reason));
  EXPECT_EQ(reason, "cannot create the archive file: no such file or directory");
  EXPECT_EQ(failure_.cause, FailureCause::kFile);
  EXPECT_FALSE(Exists(root_ / "missing"));
  // A folder stands at the path.
  ASSERT_EQ(::mkdir(archive_.c_str(), 0755), 0);
  EXPECT_FALSE(Fetch(url, archive_));
  EXPECT_EQ(test::ListTree(root_.path()), (std::set<std::string>{"QVXmaster.zip/"}));
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(FetchToFileTest, ASecondDownloadReplacesTheFirst) {
  server_.Put("long.zip", test::PatternBytes(100000, 3));
  server_.Put("short.zip", "short");
  ASSERT_TRUE(Fetch(server_.Http() + "/files/long.zip", archive_));
  ASSERT_TRUE(Fetch(server_.Https("localhost") + "/files/short.zip", archive_));
  EXPECT_EQ(ReadFileBytes(archive_), "short");
}

TEST_F(FetchToFileTest, TakesBackslashesInThePathAsSeparators) {
  server_.Put("f.zip", "body");
  ASSERT_TRUE(Fetch(server_.Http() + "/files/f.zip", root_.path() + "\\QVXmaster.zip"));
  EXPECT_EQ(ReadFileBytes(archive_), "body");
}

}  // namespace
}  // namespace qvx
