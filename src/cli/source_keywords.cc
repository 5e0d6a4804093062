/*
 * Collects keywords from the unpacked source tree or from a ZIP archive for a command to work on.
 * Both readers keep one contract: a filled SourceKeywords, or nullopt with the reason in `err`. A
 * source that can't be read does not fail the call as long as another one could be; its path
 * travels in `unread` until ShownKeywords prints it as a warning. Passing the keyword limit fails
 * the whole call.
 */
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
std::string TooMany(std::u16string_view where) {
  return QStringLiteral("more than %1 keywords in %2: nothing listed")
      .arg(QString::fromStdString(GroupedDigits(kMaxKeywords)), Quoted(where))
      .toStdString();
}

// Returning nullopt_t lets functions with different optional results end in "return Fail(...)".
// With a null `err` the text is dropped.
std::nullopt_t Fail(std::string* err, std::string why) {
  if (err != nullptr) *err = std::move(why);
  return std::nullopt;
}

}  // namespace

std::optional<SourceKeywords> TreeKeywords(const Settings& settings, std::string* err) {
  CollectedKeywords collected = CollectKeywords(SourceLayoutOf(settings));
  if (collected.sources_read == 0) {
    return Fail(err, QStringLiteral("no source found below '%1': fetch them with '%2 download', "
                                    "or name the folder that holds them with --folder")
                         .arg(AbsoluteShownPath(settings.BaseFolder + settings.SubFolder),
                              QLatin1String(kCliName))
                         .toStdString());
  }
  if (collected.too_many) {
    return Fail(err, TooMany(ShownPath(settings.BaseFolder + settings.SubFolder).toStdU16String()));
  }
  return SourceKeywords{std::move(collected.keywords), std::move(collected.unread)};
}

std::optional<SourceKeywords> ArchiveKeywords(const Settings& settings, std::u16string_view archive,
                                              std::string* err) {
  // Names relative to the folder the archive would be unpacked into.
  SourceLayout inside = SourceLayoutOf(settings);
  inside.base_folder.clear();
  const std::vector<KeywordSource> sources = KeywordSources(inside);
  // `names` keeps the order of `sources`, and the loop below uses one index for `sources`, `names`
  // and `files`. An entry left out here would pair a file with the wrong category.
  std::vector<std::u16string> names;
  for (const KeywordSource& source : sources) names.push_back(source.path);
  std::vector<std::optional<std::string>> files;
  std::string why;
  bool read_ok = ReadArchiveSources(archive, names, {}, &files, &why);
  // An archive of another branch or tag has another top folder than the
  // sub folder names ("Basic-v1.2/" for "Basic-master/").
  if (read_ok && std::none_of(files.begin(), files.end(), [](const auto& file) { return file; })) {
    // Tried only when the archive was readable but held none of the exact names; a single hit
    // keeps the first result.
    read_ok = ReadArchiveSources(archive, names, {.any_top_folder = true}, &files, &why);
  }
  if (!read_ok) {
    return Fail(err, QStringLiteral("cannot read the archive %1: %2")
                         .arg(Quoted(archive), QString::fromStdString(why))
                         .toStdString());
  }
  SourceKeywords found;
  size_t read = 0;
  for (size_t i = 0; i < sources.size(); ++i) {
    // A source without a path counts neither as read nor as unread.
    if (names[i].empty()) continue;
    if (files[i]) {
      // False is taken as the limit being passed. What earlier sources gave is dropped along with
      // `found`.
      if (!CollectKeywords(*files[i], sources[i].category, names[i], found.keywords)) {
        return Fail(err, TooMany(archive));
      }
      ++read;
    } else {
      // The name is the one asked for, even after the second try has looked below another top
      // folder.
      found.unread.push_back(std::u16string(archive) + u':' + names[i]);
    }
  }
  if (read == 0) {
    return Fail(
        err,
        QStringLiteral("no source found in the archive %1").arg(Quoted(archive)).toStdString());
  }
  return found;
}

std::optional<std::vector<FoundKeyword>> ShownKeywords(std::optional<SourceKeywords> found,
                                                       const std::string& err, bool quiet) {
  // `quiet` silences the warnings only; this error line is printed either way.
  if (!found) {
    PrintLine(QString::fromStdString(err));
    return std::nullopt;
  }
  if (!quiet) {
    for (const std::u16string& path : found->unread) {
      PrintLine(QStringLiteral("warning: cannot read '%1'").arg(ShownPath(path)));
    }
  }
  // The move is spelled out because a member of a parameter is not moved by a plain return; the
  // list would be copied.
  return std::move(found->keywords);
}

}  // namespace qvx
