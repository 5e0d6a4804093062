#include "keywords/refresh_keywords.h"

#include <string>

#include "base/path_parts.h"
#include "keywords/read_source_text.h"
#include "keywords/scan_text.h"

namespace qvx {

void RefreshKeywords(Settings& settings, KeywordList& keywords, OutputPane& pane) {
  RecomposePaths(settings);
  pane.Clear();
  keywords.clear();

  // The sources in the order their keywords are listed, each with the marker
  // that precedes a keyword in it.
  const struct {
    const std::u16string& path;
    std::string_view marker;
  } sources[] = {
      {settings.MainSource, kVersionMarker},
      {settings.CommandsSource, kCommandMarker},
      {settings.FunctionsSource, kFunctionMarker},
  };
  for (const auto& source : sources) {
    if (source.path.empty()) continue;
    const std::optional<SourceBytes> bytes = ReadSourceBytes(source.path);
    if (!bytes) continue;
    pane.AppendLine(u"Reading \"" + FilePart(source.path) + u"\"");
    ScanText(*bytes, source.marker, pane, keywords);
  }
}

}  // namespace qvx
