/*
 * Fills the pane and the keyword list in two ways that must write the same lines: one reads and
 * scans the files, the other replays keywords collected earlier. A change to the lines of one has
 * to be made in the other.
 */
#include "keywords/refresh_keywords.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/path_parts.h"
#include "base/text_codec.h"
#include "keywords/keyword_sources.h"
#include "keywords/read_source_text.h"
#include "keywords/scan_text.h"

namespace qvx {

std::u16string NoSourceFoundLine(const SourceLayout& layout) {
  std::u16string folder = SourceFolder(layout);
  std::replace(folder.begin(), folder.end(), u'\\', u'/');
  // A relative folder (the launcher's settings may hold one) is shown below
  // the working directory it was looked for in.
  if (!folder.starts_with(u'/')) {
    while (folder.starts_with(u"./")) folder.erase(0, 2);
    // With an error code the call reports a failure instead of throwing; the folder is then shown
    // relative.
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    if (!error) {
      std::u16string absolute = FromUtf8(here.native());
      if (!absolute.ends_with(u'/')) absolute += u'/';
      // "./src/" below "/work" becomes "/work/src/", and an empty folder becomes "/work/".
      folder.insert(0, absolute);
    } else if (folder.empty()) {
      folder = u"./";
    }
  }
  return u"No source found in \"" + folder + u"\". Press Download to fetch the sources.";
}

void RefreshKeywords(const SourceLayout& layout, KeywordList& keywords, OutputPane& pane) {
  pane.Clear();
  keywords.clear();
  // Counts files read, not keywords found, so a source without keywords still keeps the no-source
  // line away.
  int read = 0;
  for (const KeywordSource& source : KeywordSources(layout)) {
    if (source.path.empty()) continue;
    const std::optional<SourceBytes> bytes = ReadSourceBytes(source.path);
    if (!bytes) continue;
    ++read;
    pane.AppendLine(u"Reading \"" + FilePart(source.path) + u"\"");
    // Leaving here skips the remaining sources and keeps the limit line last in the pane.
    if (!ScanText(*bytes, source.marker, pane, keywords)) {
      pane.AppendLine(TooManyKeywordsLine());
      return;
    }
  }
  // A blank pane would not tell a wrong folder from one not downloaded yet.
  if (read == 0) pane.AppendLine(NoSourceFoundLine(layout));
}

void RefreshKeywords(const SourceLayout& layout, const CollectedKeywords& collected,
                     KeywordList& keywords, OutputPane& pane) {
  pane.Clear();
  keywords.clear();
  // Runs on across the sources and is never reset. A source without keywords leaves it in place,
  // because the next keyword has another category.
  std::size_t at = 0;
  for (const KeywordSource& source : collected.read) {
    pane.AppendLine(u"Reading \"" + FilePart(source.path) + u"\"");
    pane.AppendLine(ScanningLine(source.marker));
    // Each source's keywords follow each other, in reading order.
    for (; at < collected.keywords.size() && collected.keywords[at].category == source.category;
         ++at) {
      pane.AppendLine(collected.keywords[at].keyword);
      keywords.push_back(collected.keywords[at].keyword);
    }
  }
  // The limit line takes precedence, as in the refresh above, which returns before its no-source
  // check.
  if (collected.too_many) {
    pane.AppendLine(TooManyKeywordsLine());
  } else if (collected.read.empty()) {
    pane.AppendLine(NoSourceFoundLine(layout));
  }
}

}  // namespace qvx
