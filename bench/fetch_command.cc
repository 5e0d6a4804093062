// The download as a whole process, for timing from outside against other
// tools: fetches the address given first into the file given second.
#include <cstdio>
#include <string>

#include "base/text_codec.h"
#include "retrieval/fetch_to_file.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s URL FILE\n", argv[0]);
    return 2;
  }
  std::string reason;
  if (!qvx::FetchToFile(qvx::FromUtf8(argv[1]), qvx::FromUtf8(argv[2]), {}, nullptr, &reason)) {
    std::fprintf(stderr, "%s\n", reason.c_str());
    return 1;
  }
  return 0;
}
