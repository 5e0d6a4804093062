// Export packing: reading the packed text back gives the sorted list in
// order; a line of two or more keywords is at most 80 characters without its
// final blank; a line that begins with the version prefix holds one keyword;
// a line is closed only when the next keyword would not fit (or behind a
// version line); an empty line stands only first, for an empty list or a
// first keyword longer than 80 characters.
//
// The input is the keyword list, one keyword per LF-separated piece of UTF-8;
// CR and LF never stand inside a keyword here, so the packed text splits into
// its lines at CR LF (blanks inside keywords are fine).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_codec.h"
#include "base/text_pane.h"
#include "fuzz_check.h"
#include "keywords/export_keywords.h"
#include "keywords/keyword_list.h"

namespace {
constexpr std::size_t kWidth = 80;
constexpr std::u16string_view kVersionPrefix = u"QVX Basic";

std::vector<std::u16string> SplitLines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  for (std::size_t at = text.find(u"\r\n"); at != std::u16string_view::npos;
       at = text.find(u"\r\n", start)) {
    lines.emplace_back(text.substr(start, at - start));
    start = at + 2;
  }
  FUZZ_CHECK(start == text.size());  // every line, the last too, ends with CR LF
  return lines;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvx::KeywordList keywords;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::u16string keyword = qvx::FromUtf8(rest.substr(0, end));
    std::replace(keyword.begin(), keyword.end(), u'\r', u'~');
    if (!keyword.empty()) keywords.push_back(std::move(keyword));  // never an empty keyword
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  qvx::KeywordList sorted = keywords;
  std::sort(sorted.begin(), sorted.end());

  qvx::TextPane pane;
  qvx::TextClipboard clipboard;
  qvx::ExportKeywords(keywords, pane, clipboard);
  FUZZ_CHECK(keywords == sorted);
  const std::u16string& packed = clipboard.Content();

  const std::vector<std::u16string> lines = SplitLines(packed);
  std::size_t next = 0;  // index into sorted
  std::vector<std::size_t> first_of_line, count_of_line;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const std::u16string_view line = lines[l];
    first_of_line.push_back(next);
    std::size_t at = 0, count = 0;
    while (at < line.size()) {
      FUZZ_CHECK(next < sorted.size());
      const std::u16string& keyword = sorted[next];
      FUZZ_CHECK(line.substr(at, keyword.size()) == keyword);
      FUZZ_CHECK(at + keyword.size() < line.size() && line[at + keyword.size()] == u' ');
      at += keyword.size() + 1;
      ++next;
      ++count;
    }
    count_of_line.push_back(count);
    if (count >= 2) FUZZ_CHECK(line.size() - 1 <= kWidth);
    if (line.substr(0, kVersionPrefix.size()) == kVersionPrefix) FUZZ_CHECK(count == 1);
    if (count == 0) {
      // Only first: the lone CR LF of an empty list, or ahead of a first
      // keyword that is longer than a line.
      FUZZ_CHECK(l == 0);
      FUZZ_CHECK(sorted.empty() ? lines.size() == 1 : sorted[0].size() > kWidth);
    }
  }
  FUZZ_CHECK(next == sorted.size());
  // A line was closed only because the next keyword didn't fit, or because
  // it began with the version prefix.
  for (std::size_t l = 0; l + 1 < lines.size(); ++l) {
    if (count_of_line[l] == 0) continue;
    const std::u16string_view line = lines[l];
    if (line.substr(0, kVersionPrefix.size()) == kVersionPrefix) continue;
    FUZZ_CHECK(line.size() + sorted[first_of_line[l + 1]].size() > kWidth);
  }
  FUZZ_CHECK(pane.Text() == packed);  // the pane shows the same text
  return 0;
}
