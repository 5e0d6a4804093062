// The byte scan against the character scan it replaced: the old reading
// (bytes up to the first zero, decoded whole as Windows-1252) and the old scan
// over the decoded text, kept here as the reference. Random sources must give
// the same pane and the same list.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/text_codec.h"
#include "base/text_pane.h"
#include "keywords/read_source_text.h"
#include "keywords/refresh_keywords.h"
#include "keywords/scan_text.h"
#include "support/temp_dir.h"

namespace qvx {
namespace {

// The scan over decoded text, as it was.
void ReferenceScan(std::u16string_view text, std::u16string_view marker, OutputPane& pane,
                   KeywordList& keywords) {
  std::u16string heading = u"Scanning for ";
  heading += marker;
  pane.AppendLine(heading);
  if (marker.empty()) return;
  size_t count = 0;
  for (size_t at = text.find(marker); at != std::u16string_view::npos;
       at = text.find(marker, at + marker.size())) {
    ++count;
  }
  size_t from = 0;
  for (size_t i = 0; i < count; ++i) {
    const size_t at = text.find(marker, from);
    from = at + 1;
    const std::u16string_view window = text.substr(at, 60);
    const size_t open = window.find(u'"');
    if (open == std::u16string_view::npos) continue;
    const size_t close = window.find(u'"', open + 1);
    if (close == std::u16string_view::npos || close == open + 1) continue;
    const std::u16string_view keyword = window.substr(open + 1, close - open - 1);
    pane.AppendLine(keyword);
    keywords.emplace_back(keyword);
  }
}

// The text as it was read: the bytes up to the first zero, decoded.
std::u16string ReferenceText(std::string_view bytes) {
  return DecodeWindows1252(bytes.substr(0, bytes.find('\0')));
}

// Sources made of pieces that matter to the scan: the markers whole and in
// part, quotes, backslashes, line breaks, bytes outside ASCII and, for the
// files, zero bytes; runs of filler move the quotes across the window's end.
class SourceMaker {
 public:
  explicit SourceMaker(unsigned seed) : random_(seed) {}

  std::string Make(const std::vector<std::string>& markers, bool with_zeros) {
    static const char* const kPieces[] = {"\"",   "\"\"", "\\",   "\r\n", "\n", " ", "\x80",
                                          "\x93", "\xE9", "\x81", "\xFF", "P",  "a", "="};
    std::string source;
    const int pieces = Pick(0, 40);
    for (int i = 0; i < pieces; ++i) {
      const int kind = Pick(0, 9);
      if (kind <= 2) {
        const std::string& marker = markers[Pick(0, static_cast<int>(markers.size()) - 1)];
        // Now and then only the marker's beginning.
        source +=
            Pick(0, 5) == 0 ? marker.substr(0, Pick(0, static_cast<int>(marker.size()))) : marker;
      } else if (kind <= 6) {
        source += kPieces[Pick(0, std::size(kPieces) - 1)];
      } else if (kind <= 8) {
        source += std::string(Pick(1, 62), static_cast<char>(Pick(0, 1) ? 'k' : '\xE4'));
      } else if (with_zeros) {
        source += '\0';
      }
    }
    return source;
  }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  std::mt19937 random_;
};

TEST(ScanReferenceTest, ScanTextMatchesTheCharacterScanOnRandomSources) {
  // The three markers, and markers that overlap themselves, where the places
  // visited are not simply the occurrences.
  const std::vector<std::string> markers = {std::string(kVersionMarker),
                                            std::string(kCommandMarker),
                                            std::string(kFunctionMarker),
                                            "aa",
                                            "aba",
                                            "\"a",
                                            "="};
  SourceMaker maker(20241215);
  for (int round = 0; round < 20000; ++round) {
    const std::string source = maker.Make(markers, false);
    for (const std::string& marker : markers) {
      TextPane pane, reference_pane;
      KeywordList keywords, reference_keywords;
      ScanText(source, marker, pane, keywords);
      ReferenceScan(DecodeWindows1252(source), DecodeWindows1252(marker), reference_pane,
                    reference_keywords);
      ASSERT_EQ(pane.Text(), reference_pane.Text()) << "round " << round << ", marker " << marker;
      ASSERT_EQ(keywords, reference_keywords) << "round " << round << ", marker " << marker;
    }
  }
}

TEST(ScanReferenceTest, RefreshMatchesTheOldReadingAndScanOnRandomFiles) {
  const std::vector<std::string> markers = {
      std::string(kVersionMarker), std::string(kCommandMarker), std::string(kFunctionMarker)};
  const char* const kNames[] = {"QVX4179Basic.ino", "Commands.ino",
                                "Functions_and_var_management.ino"};
  test::TempDir dir;
  Settings settings;
  settings.BaseFolder = dir.Folder();
  settings.SubFolder.clear();
  SourceMaker maker(7);
  for (int round = 0; round < 100; ++round) {
    TextPane reference_pane;
    KeywordList reference_keywords;
    for (int source = 0; source < 3; ++source) {
      const std::string bytes = maker.Make(markers, true);
      dir.Write(kNames[source], bytes);
      reference_pane.AppendLine(u"Reading \"" + DecodeWindows1252(kNames[source]) + u"\"");
      ReferenceScan(ReferenceText(bytes), DecodeWindows1252(markers[source]), reference_pane,
                    reference_keywords);
    }
    TextPane pane;
    KeywordList keywords;
    RefreshKeywords(SourceLayoutOf(settings), keywords, pane);
    ASSERT_EQ(pane.Text(), reference_pane.Text()) << "round " << round;
    ASSERT_EQ(keywords, reference_keywords) << "round " << round;
  }
}

}  // namespace
}  // namespace qvx
