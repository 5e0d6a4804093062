// "Refresh" as a whole process, for timing from outside against other tools:
// reads the three sources below the folder given as the only argument, with
// the pane held in memory, and prints how many keywords were found.
#include <cstdio>
#include <string>

#include "base/text_codec.h"
#include "base/text_pane.h"
#include "keywords/refresh_keywords.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER/\n", argv[0]);
    return 2;
  }
  qvx::Settings settings;
  settings.BaseFolder = qvx::FromUtf8(argv[1]);
  settings.SubFolder.clear();
  qvx::KeywordList keywords;
  qvx::TextPane pane;
  qvx::RefreshKeywords(qvx::SourceLayoutOf(settings), keywords, pane);
  std::printf("%zu\n", keywords.size());
  return 0;
}
