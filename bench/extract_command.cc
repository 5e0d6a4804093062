// Extraction as a whole process, for timing from outside against other
// tools: unpacks the ZIP archive given first into the folder given second.
#include <cstdio>

#include "base/text_codec.h"
#include "base/utf8_locale.h"
#include "retrieval/extract_archive.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ARCHIVE FOLDER/\n", argv[0]);
    return 2;
  }
  qvx::UseUtf8Locale();
  qvx::ExtractArchive(qvx::FromUtf8(argv[1]), qvx::FromUtf8(argv[2]));
  return 0;
}
