#include "keywords/refresh_keywords.h"

#include <algorithm>
#include <string>

#include "base/path_parts.h"
#include "keywords/read_source_text.h"
#include "keywords/scan_text.h"

namespace qvx {

std::u16string NoSourceFoundLine(const Settings& settings) {
  std::u16string folder = settings.BaseFolder + settings.SubFolder;
  std::replace(folder.begin(), folder.end(), u'\\', u'/');
  if (folder.empty()) folder = u"./";
  return u"No source found in \"" + folder + u"\". Press Download to fetch the sources.";
}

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
  int read = 0;
  for (const auto& source : sources) {
    if (source.path.empty()) continue;
    const std::optional<SourceBytes> bytes = ReadSourceBytes(source.path);
    if (!bytes) continue;
    ++read;
    pane.AppendLine(u"Reading \"" + FilePart(source.path) + u"\"");
    if (!ScanText(*bytes, source.marker, pane, keywords)) {
      pane.AppendLine(kTooManyKeywords);
      return;
    }
  }
  // A blank pane would not tell a wrong folder from one not downloaded yet.
  if (read == 0) pane.AppendLine(NoSourceFoundLine(settings));
}

}  // namespace qvx
