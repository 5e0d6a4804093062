// The local web servers of the download tests (test_server.py), started
// once per test program on 127.0.0.1, with a certificate authority made for
// the run by the openssl command.
#pragma once

#include <string>
#include <vector>

#include "support/temp_tree.h"

namespace qvx::test {

class TestServer {
 public:
  // The servers, started on first use and stopped when the program ends.
  static TestServer& Get();

  // Base addresses, without a trailing "/".
  std::string Http() const;                   // http://127.0.0.1:P
  std::string Https(const char* host) const;  // https://HOST:P, certificate for
                                              // localhost and 127.0.0.1
  std::string WrongHostHttps() const;         // https://localhost:P, certificate
                                              // for another host name
  std::string SilentHttps() const;            // https://localhost:P; takes the
                                              // connection, never answers
  const std::string& ca_file() const { return ca_file_; }

  // Makes `bytes` available as /files/NAME (and /truncated/NAME, /slow/NAME).
  void Put(const std::string& name, const std::string& bytes);

  // The paths requested since the last ClearRequests(), in order.
  std::vector<std::string> Requests() const;
  void ClearRequests();

  ~TestServer();

 private:
  TestServer();

  TempTree dir_;
  std::string files_, log_, ca_file_;
  int pid_ = -1;
  int http_ = 0, https_ = 0, wrong_ = 0, silent_ = 0;
};

}  // namespace qvx::test
