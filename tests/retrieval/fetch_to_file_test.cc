#include "retrieval/fetch_to_file.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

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

  bool Fetch(const std::string& url, const std::string& path) {
    return FetchToFile(FromUtf8(url), FromUtf8(path), options_);
  }

  TestServer& server_ = TestServer::Get();
  test::TempTree root_;
  std::string archive_ = root_ / "QVXmaster.zip";
  FetchOptions options_;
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

TEST_F(FetchToFileTest, AFailedTransferLeavesNoFileNotEvenAnEarlierOne) {
  server_.Put("half.zip", test::PatternBytes(256 * 1024, 2));
  const ClosedPort closed;
  const struct {
    const char* what;
    std::string url;
  } cases[] = {
      {"redirect loop", server_.Http() + "/loop"},
      {"404 with a body", server_.Http() + "/missing"},
      {"404 after a redirect", server_.Https("localhost") + "/redirect?to=/missing"},
      {"connection closed mid-body", server_.Http() + "/truncated/half.zip"},
      {"certificate for another host", server_.WrongHostHttps() + "/files/half.zip"},
      {"unreachable port", "http://127.0.0.1:" + std::to_string(closed.port()) + "/x.zip"},
      {"empty address", ""},
      {"malformed address", "http://[::1"},
      {"local file address", "file://" + archive_},
      {"redirect to a local file", server_.Http() + "/redirect?to=file:///etc/hostname"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteFileBytes(archive_, "earlier archive");
    EXPECT_FALSE(Fetch(c.url, archive_));
    EXPECT_FALSE(Exists(archive_));
  }
  // The loop was cut off, not followed for ever.
  server_.ClearRequests();
  EXPECT_FALSE(Fetch(server_.Http() + "/loop", archive_));
  EXPECT_LE(server_.Requests().size(), 31u);
}

TEST_F(FetchToFileTest, WithoutTheCertificateAuthorityTheTestServerIsNotTrusted) {
  server_.Put("d.zip", "trusted only with the test CA");
  options_.ca_file.clear();
  EXPECT_FALSE(Fetch(server_.Https("localhost") + "/files/d.zip", archive_));
  EXPECT_FALSE(Exists(archive_));
}

TEST_F(FetchToFileTest, AStallingServerIsAbortedAfterTheStallTime) {
  options_.stall_seconds = 2;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Fetch(server_.Http() + "/stall", archive_));
  // The server stays silent for a minute; only the stall limit ends it early.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_FALSE(Exists(archive_));
}

TEST_F(FetchToFileTest, AFileThatCantBeCreatedSendsNoRequestAndKeepsWhatIsThere) {
  server_.Put("e.zip", "body");
  const std::string url = server_.Http() + "/files/e.zip";
  // The folder is missing.
  EXPECT_FALSE(Fetch(url, root_ / "missing/QVXmaster.zip"));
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
  EXPECT_TRUE(StartNetwork());
}

TEST_F(FetchToFileTest, TakesBackslashesInThePathAsSeparators) {
  server_.Put("f.zip", "body");
  ASSERT_TRUE(Fetch(server_.Http() + "/files/f.zip", root_.path() + "\\QVXmaster.zip"));
  EXPECT_EQ(ReadFileBytes(archive_), "body");
}

}  // namespace
}  // namespace qvx
