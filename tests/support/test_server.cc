/*
 * Runs test_server.py as a child process and talks to it through a pipe and two places on disk.
 * The constructor makes the certificates, the log and the pipe, forks, and then reads four port
 * numbers that the address methods later build on. Put() writes into the folder given to the
 * script, and Requests() reads back the log file whose path the script also received.
 */
#include "support/test_server.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#ifndef QVX_TEST_SERVER_SCRIPT
#error "QVX_TEST_SERVER_SCRIPT must name test_server.py"
#endif

namespace qvx::test {
namespace {

// A certificate authority, a server certificate for localhost and 127.0.0.1
// and one for a host name no test connects to.
constexpr char kCertificateScript[] = R"(set -e
key="-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
openssl req -x509 $key -keyout ca.key -out ca.pem -days 2 -subj "/CN=qvx test CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
sign() {
  openssl req $key -keyout $1.key -out $1.csr -subj "/CN=$1"
  printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' $2 >$1.ext
  openssl x509 -req -in $1.csr -CA ca.pem -CAkey ca.key -set_serial $3 -days 2 \
    -extfile $1.ext -out $1.pem
}
sign server DNS:localhost,IP:127.0.0.1 1
sign wrong DNS:wrong.example 2
)";

void MakeCertificates(const std::string& dir) {
  WriteFileBytes(dir + "/make.sh", kCertificateScript);
  const std::string command = "cd '" + dir + "' && sh make.sh >make.log 2>&1";
  if (std::system(command.c_str()) != 0) {
    throw std::runtime_error("openssl failed; see " + dir + "/make.log");
  }
}

}  // namespace

TestServer& TestServer::Get() {
  // Built on the first call. If the constructor throws, the next call tries again.
  static TestServer server;
  return server;
}

TestServer::TestServer()
    : files_(dir_ / "files"), log_(dir_ / "requests.log"), ca_file_(dir_ / "ca.pem") {
  MakeCertificates(dir_.path());
  if (::mkdir(files_.c_str(), 0755) != 0) throw std::runtime_error("mkdir failed");
  WriteFileBytes(log_, "");

  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  // The child's standard output becomes the pipe, so what the script prints reaches the parent. If
  // python3 can't be started, _exit() ends the child without running the exit handlers it
  // inherited from the test program.
  if (pid_ == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlive a crashed test
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::execlp("python3", "python3", QVX_TEST_SERVER_SCRIPT, files_.c_str(), log_.c_str(),
             dir_.path().c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  // The parent has closed its own write end, so a child that ends early gives end of file here
  // instead of a read that waits forever. Otherwise the read blocks until the ports are printed,
  // so no address is handed out before they are known.
  FILE* ports = ::fdopen(out[0], "r");
  const int found =
      std::fscanf(ports, "http=%d https=%d wrong=%d silent=%d", &http_, &https_, &wrong_, &silent_);
  std::fclose(ports);
  if (found != 4) throw std::runtime_error("test_server.py did not start");
}

TestServer::~TestServer() {
  // The check matters because kill() with -1, the initial value of pid_, would signal every
  // process it may reach. Waiting afterwards leaves no zombie behind.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
}

std::string TestServer::Http() const { return "http://127.0.0.1:" + std::to_string(http_); }

std::string TestServer::Https(const char* host) const {
  return std::string("https://") + host + ":" + std::to_string(https_);
}

std::string TestServer::WrongHostHttps() const {
  return "https://localhost:" + std::to_string(wrong_);
}

std::string TestServer::SilentHttps() const {
  return "https://localhost:" + std::to_string(silent_);
}

void TestServer::Put(const std::string& name, const std::string& bytes) {
  WriteFileBytes(files_ + "/" + name, bytes);
}

std::vector<std::string> TestServer::Requests() const {
  std::istringstream lines(ReadFileBytes(log_));
  std::vector<std::string> requests;
  // A final newline adds no empty entry: "a\nb\n" gives two requests.
  for (std::string line; std::getline(lines, line);) requests.push_back(line);
  return requests;
}

void TestServer::ClearRequests() { WriteFileBytes(log_, ""); }

}  // namespace qvx::test
