#include "cli/source_keywords.h"

#include <algorithm>
#include <string>

#include "cli/cli_messages.h"
#include "cli/cli_strings.h"
#include "keywords/keyword_list.h"
#include "retrieval/read_archive_sources.h"

namespace qvx {

namespace {

// A list cut at the limit would pass for the whole one, so nothing is given.
void SayTooMany(std::u16string_view where) {
  PrintLine(QStringLiteral("more than %1 keywords in %2: nothing listed")
                .arg(QString::fromStdString(GroupedDigits(kMaxKeywords)), Quoted(where)));
}

void WarnUnread(const std::vector<std::u16string>& unread, bool quiet) {
  if (quiet) return;
  for (const std::u16string& path : unread) {
    PrintLine(QStringLiteral("warning: cannot read '%1'").arg(ShownPath(path)));
  }
}

}  // namespace

std::optional<std::vector<FoundKeyword>> TreeKeywords(const Settings& settings, bool quiet) {
  CollectedKeywords collected = CollectKeywords(SourceLayoutOf(settings));
  if (collected.sources_read == 0) {
    PrintLine(QStringLiteral("no source found below '%1': fetch them with '%2 download', or name "
                             "the folder that holds them with --folder")
                  .arg(AbsoluteShownPath(settings.BaseFolder + settings.SubFolder),
                       QLatin1String(kCliName)));
    return std::nullopt;
  }
  if (collected.too_many) {
    SayTooMany(ShownPath(settings.BaseFolder + settings.SubFolder).toStdU16String());
    return std::nullopt;
  }
  WarnUnread(collected.unread, quiet);
  return std::move(collected.keywords);
}

std::optional<std::vector<FoundKeyword>> ArchiveKeywords(const Settings& settings,
                                                         std::u16string_view archive, bool quiet) {
  // Names relative to the folder the archive would be unpacked into.
  SourceLayout inside = SourceLayoutOf(settings);
  inside.base_folder.clear();
  const std::vector<KeywordSource> sources = KeywordSources(inside);
  std::vector<std::u16string> names;
  for (const KeywordSource& source : sources) names.push_back(source.path);
  std::vector<std::optional<std::string>> files;
  std::string err;
  bool read_ok = ReadArchiveSources(archive, names, {}, &files, &err);
  // An archive of another branch or tag has another top folder than the
  // sub folder names ("Basic-v1.2/" for "Basic-master/").
  if (read_ok && std::none_of(files.begin(), files.end(), [](const auto& file) { return file; })) {
    read_ok = ReadArchiveSources(archive, names, {.any_top_folder = true}, &files, &err);
  }
  if (!read_ok) {
    PrintLine(QStringLiteral("cannot read the archive %1: %2")
                  .arg(Quoted(archive), QString::fromStdString(err)));
    return std::nullopt;
  }
  std::vector<FoundKeyword> keywords;
  std::vector<std::u16string> unread;
  size_t read = 0;
  for (size_t i = 0; i < sources.size(); ++i) {
    if (names[i].empty()) continue;
    if (files[i]) {
      if (!CollectKeywords(*files[i], sources[i].category, names[i], keywords)) {
        SayTooMany(archive);
        return std::nullopt;
      }
      ++read;
    } else {
      unread.push_back(names[i]);
    }
  }
  if (read == 0) {
    PrintLine(QStringLiteral("no source found in the archive %1").arg(Quoted(archive)));
    return std::nullopt;
  }
  for (std::u16string& name : unread) name = std::u16string(archive) + u':' + name;
  WarnUnread(unread, quiet);
  return keywords;
}

}  // namespace qvx
