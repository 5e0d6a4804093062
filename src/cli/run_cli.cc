#include "cli/run_cli.h"

#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <string>

#include "base/native_path.h"
#include "cli/cli_messages.h"
#include "cli/cli_settings.h"
#include "cli/cli_strings.h"
#include "cli/command_line.h"
#include "cli/lsp/run_language_server.h"
#include "cli/result_text.h"
#include "cli/run_download.h"
#include "cli/run_editors.h"
#include "cli/source_keywords.h"
#include "cli/write_output.h"
#include "editors/editor_table.h"
#include "keywords/diff_keywords.h"
#include "settings/settings_file.h"

namespace qvx {

namespace {

// Writes a command's result where -o says; `failure` is the exit status
// when it can't be written.
int Emit(const CliRequest& request, const QByteArray& bytes, int failure) {
  QString error;
  if (!WriteOutput(request.output, bytes, error)) {
    PrintLine(error);
    return failure;
  }
  return kDone;
}

// The commands that turn the keywords below the base folder into a text.
int RunOnTree(const CliRequest& request, const Settings& settings,
              const std::function<QByteArray(const std::vector<FoundKeyword>&)>& text_of) {
  const std::optional<std::vector<FoundKeyword>> keywords = TreeKeywords(settings, request.quiet);
  if (!keywords) return kFailed;
  return Emit(request, text_of(*keywords), kFailed);
}

// Each side of diff is a base folder or a ZIP archive. Differences found
// give 1, so trouble gives 2, as diff(1) has it.
int RunDiff(const CliRequest& request, const Settings& settings) {
  std::vector<FoundKeyword> sides[2];
  const QString* paths[2] = {&request.old_source, &request.new_source};
  for (int i = 0; i < 2; ++i) {
    const std::u16string path = paths[i]->toStdU16String();
    struct stat info {};
    if (::stat(NativePath(path).c_str(), &info) != 0) {
      PrintLine(QStringLiteral("cannot find %1").arg(Quoted(path)));
      return kBadUsage;
    }
    std::optional<std::vector<FoundKeyword>> keywords;
    if (S_ISDIR(info.st_mode)) {
      Settings tree = settings;
      tree.BaseFolder = AsBaseFolder(path);
      keywords = TreeKeywords(tree, request.quiet);
    } else {
      keywords = ArchiveKeywords(settings, path, request.quiet);
    }
    if (!keywords) return kBadUsage;
    sides[i] = std::move(*keywords);
  }
  const std::vector<KeywordChange> changes = DiffKeywords(sides[0], sides[1]);
  const int written = Emit(request, DiffText(changes), kBadUsage);
  if (written != kDone) return written;
  return changes.empty() ? kDone : kFailed;
}

// The help text with one line per editor, from the editors' table.
std::string UsageText() {
  std::string editors;
  for (const EditorRow& row : EditorRows()) {
    std::string line = std::string("  ") + row.id;
    line.resize(24, ' ');
    editors += line + row.display + ": " + row.gets + "\n";
  }
  std::string usage = kCliUsage;
  const std::string marker = "@EDITORS@\n";
  usage.replace(usage.find(marker), marker.size(), editors + "\n");
  return usage;
}

}  // namespace

int RunCli(const QStringList& arguments) {
  const auto parsed = ParseCommandLine(arguments);
  if (const QString* error = std::get_if<QString>(&parsed)) {
    PrintLine(QStringLiteral("%1 (see %2 --help)").arg(*error, QLatin1String(kCliName)));
    return kBadUsage;
  }
  const CliRequest& request = std::get<CliRequest>(parsed);
  Settings settings;
  const auto loaded = [&request, &settings] { return LoadCliSettings(request, settings); };
  switch (request.command) {
    case CliCommand::kHelp:
      std::fputs(UsageText().c_str(), stdout);
      return kDone;
    case CliCommand::kVersion:
      std::printf("%s %s\n", kCliName, QVX_VERSION);
      return kDone;
    case CliCommand::kDownload:
      return loaded() ? RunDownload(settings,
                                    request.settings_file ? request.settings_file->toStdString()
                                                          : std::string(kSettingsFileName),
                                    request.quiet)
                      : kFailed;
    case CliCommand::kDiff:
      return loaded() ? RunDiff(request, settings) : kBadUsage;
    case CliCommand::kLsp:
      return loaded() ? RunLanguageServer(settings, {.case_sensitive = request.case_sensitive,
                                                     .version = QVX_VERSION})
                      : kFailed;
    case CliCommand::kList:
      return loaded() ? RunOnTree(request, settings,
                                  [&request](const auto& keywords) {
                                    return ListText(keywords, request.json);
                                  })
                      : kFailed;
    case CliCommand::kSort:
      return loaded() ? RunOnTree(request, settings, SortText) : kFailed;
    case CliCommand::kExport:
      return loaded() ? RunOnTree(request, settings, ExportText) : kFailed;
    case CliCommand::kSyntax:
    case CliCommand::kCompletion:
      return loaded() ? RunEditorFile(request, settings) : kFailed;
    case CliCommand::kInstall:
      return loaded() ? RunInstall(request, settings) : kFailed;
    case CliCommand::kUninstall:
      return RunUninstall(request);
  }
  return kFailed;
}

}  // namespace qvx
