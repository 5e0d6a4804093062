#include "keywords/refresh_keywords.h"

#include <algorithm>
#include <string>

#include "base/path_parts.h"
#include "keywords/keyword_sources.h"
#include "keywords/read_source_text.h"
#include "keywords/scan_text.h"

namespace qvx {

std::u16string NoSourceFoundLine(const SourceLayout& layout) {
  std::u16string folder = SourceFolder(layout);
  std::replace(folder.begin(), folder.end(), u'\\', u'/');
  if (folder.empty()) folder = u"./";
  return u"No source found in \"" + folder + u"\". Press Download to fetch the sources.";
}

void RefreshKeywords(const SourceLayout& layout, KeywordList& keywords, OutputPane& pane) {
  pane.Clear();
  keywords.clear();
  int read = 0;
  for (const KeywordSource& source : KeywordSources(layout)) {
    if (source.path.empty()) continue;
    const std::optional<SourceBytes> bytes = ReadSourceBytes(source.path);
    if (!bytes) continue;
    ++read;
    pane.AppendLine(u"Reading \"" + FilePart(source.path) + u"\"");
    if (!ScanText(*bytes, source.marker, pane, keywords)) {
      pane.AppendLine(TooManyKeywordsLine());
      return;
    }
  }
  // A blank pane would not tell a wrong folder from one not downloaded yet.
  if (read == 0) pane.AppendLine(NoSourceFoundLine(layout));
}

}  // namespace qvx
