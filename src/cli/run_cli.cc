#include "cli/run_cli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>

#include "base/native_path.h"
#include "base/path_parts.h"
#include "base/text_codec.h"
#include "base/text_pane.h"
#include "cli/cli_strings.h"
#include "cli/command_line.h"
#include "cli/progress_report.h"
#include "cli/write_output.h"
#include "editors/syntax_file.h"
#include "keywords/collect_keywords.h"
#include "keywords/diff_keywords.h"
#include "keywords/export_keywords.h"
#include "keywords/sort_keywords.h"
#include "retrieval/download_archive.h"
#include "retrieval/extract_archive.h"
#include "retrieval/read_archive_sources.h"
#include "settings/settings.h"
#include "settings/settings_file.h"

namespace qvx {

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

// Errors and warnings are one line each: a line break in a path or a reason
// would split them.
void PrintLine(const QString& text) {
  QString line = text;
  for (QChar& c : line) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = u'?';
  }
  std::fprintf(stderr, "%s: %s\n", kCliName, line.toUtf8().constData());
}

QString Quoted(std::u16string_view path) {
  return u'\'' + QString::fromStdU16String(std::u16string(path)) + u'\'';
}

// The file-system name of a stored path, as people read it.
QString ShownPath(std::u16string_view path) { return QString::fromStdString(NativePath(path)); }

// A folder named on the command line is a folder: it gets the separator that
// the folder chooser would have given it.
std::u16string AsBaseFolder(std::u16string folder) {
  if (!folder.empty() && !IsPathSeparator(folder.back())) folder += u'/';
  return folder;
}

// The settings as the window reads them, never written and never locked.
// False when a settings file named with --settings can't be read.
bool LoadCliSettings(const CliRequest& request, Settings& settings) {
  SettingsFile file;
  const std::string name =
      request.settings_file ? request.settings_file->toStdString() : kSettingsFileName;
  if (!file.OpenReadOnly(name) && request.settings_file) {
    PrintLine(QStringLiteral("cannot read the settings file '%1'").arg(*request.settings_file));
    return false;
  }
  ReadSettings(file, settings);
  file.Close();
  if (request.folder) settings.BaseFolder = AsBaseFolder(request.folder->toStdU16String());
  if (request.url) settings.ArchiveUrl = request.url->toStdU16String();
  return true;
}

void WarnUnread(const CliRequest& request, const std::vector<std::u16string>& unread) {
  if (request.quiet) return;
  for (const std::u16string& path : unread) {
    PrintLine(QStringLiteral("warning: cannot read '%1'").arg(ShownPath(path)));
  }
}

// The keywords of the sources below the base folder; nullopt, after saying
// so, when not one of the three sources could be read.
std::optional<std::vector<FoundKeyword>> TreeKeywords(const CliRequest& request,
                                                      const Settings& settings) {
  CollectedKeywords collected = CollectKeywords(settings);
  if (collected.sources_read == 0) {
    PrintLine(QStringLiteral("no source found below '%1'")
                  .arg(ShownPath(settings.BaseFolder + settings.SubFolder)));
    return std::nullopt;
  }
  WarnUnread(request, collected.unread);
  return std::move(collected.keywords);
}

// The keywords of the sources inside a ZIP archive, at the places below the
// base folder where unpacking would put them.
std::optional<std::vector<FoundKeyword>> ArchiveKeywords(const CliRequest& request,
                                                         const Settings& settings,
                                                         std::u16string_view archive) {
  Settings inside = settings;
  inside.BaseFolder.clear();
  const std::vector<KeywordSource> sources = KeywordSources(inside);
  std::vector<std::u16string> names;
  for (const KeywordSource& source : sources) names.push_back(source.path);
  std::string reason;
  auto files = ReadArchiveSources(archive, names, &reason);
  const auto none = [](const std::vector<std::optional<std::string>>& found) {
    return std::none_of(found.begin(), found.end(), [](const auto& file) { return file; });
  };
  // An archive of another branch or tag has another top folder than the
  // sub folder names ("Basic-v1.2/" for "Basic-master/").
  if (files && none(*files)) {
    files = ReadArchiveSources(archive, names, &reason, {.any_top_folder = true});
  }
  if (!files) {
    PrintLine(QStringLiteral("cannot read the archive %1: %2")
                  .arg(Quoted(archive), QString::fromStdString(reason)));
    return std::nullopt;
  }
  std::vector<FoundKeyword> keywords;
  std::vector<std::u16string> unread;
  size_t read = 0;
  for (size_t i = 0; i < sources.size(); ++i) {
    if (names[i].empty()) continue;
    if ((*files)[i]) {
      CollectKeywords(*(*files)[i], sources[i].category, names[i], keywords);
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
  WarnUnread(request, unread);
  return keywords;
}

int Emit(const CliRequest& request, const QByteArray& bytes, int failure) {
  QString error;
  if (!WriteOutput(request.output, bytes, error)) {
    PrintLine(error);
    return failure;
  }
  return kDone;
}

KeywordList TextsOf(const std::vector<FoundKeyword>& keywords) {
  KeywordList list;
  list.reserve(keywords.size());
  for (const FoundKeyword& found : keywords) list.push_back(found.keyword);
  return list;
}

QByteArray ListText(const std::vector<FoundKeyword>& keywords, bool json) {
  if (!json) {
    std::string text;
    for (const FoundKeyword& found : keywords) text += ToUtf8(found.keyword) + '\n';
    return QByteArray::fromStdString(text);
  }
  // One object per line, each written by QJsonDocument as it comes, so a
  // long list is never held as one document tree.
  QByteArray text = "[\n";
  for (size_t i = 0; i < keywords.size(); ++i) {
    const FoundKeyword& found = keywords[i];
    text += QJsonDocument(QJsonObject{
                              {"keyword", QString::fromStdU16String(found.keyword)},
                              {"category", QString::fromLatin1(CategoryName(found.category))},
                              {"file", ShownPath(found.file)},
                              {"line", static_cast<qint64>(found.line)},
                          })
                .toJson(QJsonDocument::Compact);
    text += i + 1 < keywords.size() ? ",\n" : "\n";
  }
  text += "]\n";
  return text;
}

// The text the window's Sort or Export would put on the clipboard, by the
// window's own commands on an in-memory pane and clipboard.
QByteArray ClipboardText(const std::vector<FoundKeyword>& keywords, CliCommand command) {
  KeywordList list = TextsOf(keywords);
  TextPane pane;
  TextClipboard clipboard;
  if (command == CliCommand::kSort) {
    SortKeywords(list, pane, clipboard);
  } else {
    ExportKeywords(list, pane, clipboard);
  }
  return QByteArray::fromStdString(ToUtf8(clipboard.Content()));
}

QByteArray SyntaxText(const std::vector<FoundKeyword>& keywords, const CliRequest& request) {
  SyntaxInput input;
  input.case_sensitive = request.case_sensitive;
  for (const FoundKeyword& found : keywords) {
    switch (found.category) {
      case KeywordCategory::kVersion:
        if (input.version.empty()) input.version = found.keyword;
        break;
      case KeywordCategory::kCommand:
        input.commands.push_back(found.keyword);
        break;
      case KeywordCategory::kFunction:
        input.functions.push_back(found.keyword);
        break;
    }
  }
  const SyntaxFormat format = *ParseSyntaxFormat(request.arguments.first().toLower().toStdString());
  return QByteArray::fromStdString(WriteSyntaxFile(format, input));
}

int RunDiff(const CliRequest& request, const Settings& settings) {
  std::vector<FoundKeyword> sides[2];
  for (int i = 0; i < 2; ++i) {
    const std::u16string path = request.arguments[i].toStdU16String();
    struct stat info {};
    if (::stat(NativePath(path).c_str(), &info) != 0) {
      PrintLine(QStringLiteral("cannot find %1").arg(Quoted(path)));
      return kBadUsage;
    }
    std::optional<std::vector<FoundKeyword>> keywords;
    if (S_ISDIR(info.st_mode)) {
      Settings tree = settings;
      tree.BaseFolder = AsBaseFolder(path);
      keywords = TreeKeywords(request, tree);
    } else {
      keywords = ArchiveKeywords(request, settings, path);
    }
    if (!keywords) return kBadUsage;
    sides[i] = std::move(*keywords);
  }
  const std::vector<KeywordChange> changes = DiffKeywords(sides[0], sides[1]);
  std::string text;
  for (const KeywordChange& change : changes) {
    text += change.added ? "+ " : "- ";
    text += ToUtf8(change.keyword);
    text += " (";
    text += CategoryName(change.category);
    text += ")\n";
  }
  const int written = Emit(request, QByteArray::fromStdString(text), kBadUsage);
  if (written != kDone) return written;
  return changes.empty() ? kDone : kFailed;
}

// Set by SIGINT, SIGTERM and SIGHUP during a download: the transfer or the
// unpacking stops at its next progress report and cleans up.
volatile std::sig_atomic_t g_interrupted = 0;

void Interrupt(int) { g_interrupted = 1; }

// Catches the signals that end a run for as long as it lives.
class InterruptScope {
 public:
  InterruptScope() {
    struct sigaction action {};
    action.sa_handler = Interrupt;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &previous_[i]);
  }
  ~InterruptScope() {
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
  }
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction previous_[std::size(kSignals)]{};
};

int RunDownload(const CliRequest& request, const Settings& settings) {
  ProgressReport report(request.quiet, ::isatty(STDERR_FILENO) == 1);
  report.Line(QStringLiteral("Downloading %1 into %2")
                  .arg(QString::fromStdU16String(settings.ArchiveUrl),
                       ShownPath(settings.BaseFolder + kArchiveFileName))
                  .toStdString());
  // A base folder named on the command line may not exist yet; unpacking
  // makes only the folders below it.
  if (!settings.BaseFolder.empty()) CreateDirectoryLevel(settings.BaseFolder);
  InterruptScope interrupts;
  FetchOptions fetch;
  fetch.on_progress = [&report](const TransferProgress& progress) {
    report.Transfer(progress);
    return g_interrupted == 0;
  };
  ExtractOptions extract;
  extract.on_entry = [&report](std::uint64_t done) {
    report.Entries(done);
    return g_interrupted == 0;
  };
  TextPane pane;
  std::u16string archive_path;
  const bool ok = DownloadArchive(settings, pane, archive_path, fetch, extract);
  StopNetwork();
  report.Finish();
  if (!ok) {
    // The pane's last line says why.
    const std::u16string text = pane.Text();
    const size_t last = text.rfind(u"\r\n");
    const std::u16string reason = last == std::u16string::npos ? text : text.substr(last + 2);
    PrintLine(QStringLiteral("download failed: %1").arg(QString::fromStdU16String(reason)));
    return kFailed;
  }
  report.Line(QStringLiteral("Unpacked %1 below %2")
                  .arg(ShownPath(archive_path), settings.BaseFolder.empty()
                                                    ? QStringLiteral("the working directory")
                                                    : ShownPath(settings.BaseFolder))
                  .toStdString());
  return kDone;
}

}  // namespace

int RunCli(const QStringList& arguments) {
  const auto parsed = ParseCommandLine(arguments);
  if (const QString* error = std::get_if<QString>(&parsed)) {
    PrintLine(QStringLiteral("%1 (see %2 --help)").arg(*error, QLatin1String(kCliName)));
    return kBadUsage;
  }
  const CliRequest& request = std::get<CliRequest>(parsed);
  switch (request.command) {
    case CliCommand::kHelp:
      std::fputs(kCliUsage, stdout);
      return kDone;
    case CliCommand::kVersion:
      std::printf("%s %s\n", kCliName, QVX_VERSION);
      return kDone;
    default:
      break;
  }

  // diff answers "differences found" with 1, so its trouble is 2, as diff(1)'s.
  const int failure = request.command == CliCommand::kDiff ? kBadUsage : kFailed;
  Settings settings;
  if (!LoadCliSettings(request, settings)) return failure;

  switch (request.command) {
    case CliCommand::kDownload:
      return RunDownload(request, settings);
    case CliCommand::kDiff:
      return RunDiff(request, settings);
    default:
      break;
  }

  const std::optional<std::vector<FoundKeyword>> keywords = TreeKeywords(request, settings);
  if (!keywords) return kFailed;
  switch (request.command) {
    case CliCommand::kList:
      return Emit(request, ListText(*keywords, request.json), kFailed);
    case CliCommand::kSort:
    case CliCommand::kExport:
      return Emit(request, ClipboardText(*keywords, request.command), kFailed);
    case CliCommand::kSyntax:
      return Emit(request, SyntaxText(*keywords, request), kFailed);
    default:
      return kFailed;
  }
}

}  // namespace qvx
