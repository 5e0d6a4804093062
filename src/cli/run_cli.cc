/*
 * Runs one command line from parsing to exit status. Help, version and uninstall are answered
 * before the settings are loaded; the other commands need the settings and go through RunCommand.
 * The commands that print keywords share one path: collect them, turn them into bytes, and let
 * Emit write the result. Diff has exit statuses of its own, since 1 there means that differences
 * were found, so its failures must be reported as kTrouble. A signal caught on the way overrides
 * the status of the command.
 */
#include "cli/run_cli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "base/native_path.h"
#include "cli/cli_messages.h"
#include "cli/cli_settings.h"
#include "cli/cli_strings.h"
#include "cli/command_line.h"
#include "cli/help_text.h"
#include "cli/interrupt_scope.h"
#include "cli/lsp/run_language_server.h"
#include "cli/result_text.h"
#include "cli/run_download.h"
#include "cli/run_editors.h"
#include "cli/source_keywords.h"
#include "cli/write_output.h"
#include "keywords/diff_keywords.h"
#include "settings/settings_file.h"

namespace qvx {

namespace {

// Writes a command's result where -o says; `failure` is the exit status
// when it can't be written.
int Emit(const CliRequest& request, const QByteArray& bytes, int failure) {
  std::string err;
  // The caller picks the failure status because the commands differ: RunOnTree passes kFailed,
  // RunDiff passes kTrouble.
  if (!WriteOutput(request.output, bytes, &err)) {
    PrintLine(QString::fromStdString(err));
    return failure;
  }
  return kDone;
}

// The commands that turn the keywords below the base folder into a text.
int RunOnTree(const CliRequest& request, const Settings& settings,
              const std::function<QByteArray(const std::vector<FoundKeyword>&)>& text_of) {
  std::string err;
  const std::optional<std::vector<FoundKeyword>> keywords =
      ShownKeywords(TreeKeywords(settings, &err), err, request.quiet);
  // No list means that collecting failed, so nothing is written; an -o file is not touched from
  // here.
  if (!keywords) return kFailed;
  return Emit(request, text_of(*keywords), kFailed);
}

// Each side of diff is a base folder or a ZIP archive.
int RunDiff(const CliRequest& request, const Settings& settings) {
  std::vector<FoundKeyword> sides[2];
  const QString* paths[2] = {&request.old_source, &request.new_source};
  // The old source fills sides[0] and the new one sides[1], the order DiffKeywords gets them in.
  // The first side that fails ends the command, so a missing old source is reported before the new
  // one is looked at.
  for (int i = 0; i < 2; ++i) {
    const std::u16string path = paths[i]->toStdU16String();
    struct stat info {};
    // stat follows symbolic links, so a link to a folder is read as a folder. Whatever exists and
    // is not a folder is taken for an archive.
    if (::stat(NativePath(path).c_str(), &info) != 0) {
      PrintLine(QStringLiteral("cannot find %1").arg(Quoted(path)));
      return kTrouble;
    }
    std::optional<SourceKeywords> found;
    std::string err;
    if (S_ISDIR(info.st_mode)) {
      // A copy, so that the base folder of one side does not carry over to the other or to the
      // caller's settings.
      Settings tree = settings;
      tree.BaseFolder = AsBaseFolder(path);
      found = TreeKeywords(tree, &err);
    } else {
      found = ArchiveKeywords(settings, path, &err);
    }
    std::optional<std::vector<FoundKeyword>> keywords =
        ShownKeywords(std::move(found), err, request.quiet);
    if (!keywords) return kTrouble;
    sides[i] = std::move(*keywords);
  }
  const std::vector<KeywordChange> changes = DiffKeywords(sides[0], sides[1]);
  const int written = Emit(request, DiffText(changes), kTrouble);
  // A failed write comes before the comparison's outcome: a script must not read 0 or 1 when the
  // changes never reached the output.
  if (written != kDone) return written;
  return changes.empty() ? kDone : kDifferencesFound;
}

// A package is a ZIP archive: on a terminal it would show as escaped bytes,
// so it goes only to a file or a pipe.
bool RefusesBinaryOnTerminal(const CliRequest& request) {
  // The null test comes first, as a request may have no format. With -o the terminal does not
  // matter, so it is not asked about.
  if (request.format == nullptr || !request.format->binary || request.output ||
      ::isatty(STDOUT_FILENO) != 1) {
    return false;
  }
  const QString file = QString::fromLatin1(request.format->file_name);
  // The advice takes its file ending from the format's own file name: for a name such as "a.zip"
  // it says "-o FILE.zip".
  PrintLine(QStringLiteral("the %1 package is a ZIP archive, not text for a terminal: write it "
                           "with -o FILE%2, or into a pipe")
                .arg(QLatin1String(request.format->name), file.mid(file.lastIndexOf(u'.'))));
  return true;
}

int RunLsp(const CliRequest& request, const Settings& settings) {
  // Only a note for someone who started the server by hand; the server runs all the same.
  if (::isatty(STDIN_FILENO) == 1) std::fputs(kLspOnTerminal, stderr);
  return RunLanguageServer(settings,
                           {.case_sensitive = request.case_sensitive, .version = QVX_VERSION});
}

// Runs the command of a request whose settings are loaded.
int RunCommand(const CliRequest& request, const Settings& settings) {
  switch (request.command) {
    case CliCommand::kDownload:
      return RunDownload(settings,
                         request.settings_file ? request.settings_file->toStdString()
                                               : std::string(kSettingsFileName),
                         request.quiet);
    case CliCommand::kDiff:
      return RunDiff(request, settings);
    case CliCommand::kLsp:
      return RunLsp(request, settings);
    case CliCommand::kList:
      // Capturing the request by reference is fine here: RunOnTree calls the function before it
      // returns and does not keep it.
      return RunOnTree(request, settings, [&request](const auto& keywords) {
        return ListText(keywords, request.json);
      });
    case CliCommand::kSort:
      return RunOnTree(request, settings, SortText);
    case CliCommand::kExport:
      return RunOnTree(request, settings, ExportText);
    case CliCommand::kSyntax:
    case CliCommand::kCompletion:
      return RunEditorFile(request, settings);
    case CliCommand::kInstall:
      return RunInstall(request, settings);
    // RunCli has answered these three already. Naming them instead of writing a default lets a
    // compiler warn about a command added without a case.
    case CliCommand::kHelp:
    case CliCommand::kVersion:
    case CliCommand::kUninstall:
      break;
  }
  return kFailed;
}

}  // namespace

int RunCli(const QStringList& arguments) {
  std::string err;
  std::optional<CliRequest> request = ParseCommandLine(arguments, &err);
  if (!request) {
    PrintLine(QString::fromStdString(err));
    return kBadUsage;
  }
  switch (request->command) {
    case CliCommand::kHelp:
      std::fputs(HelpText(request->help_for).c_str(), stdout);
      return kDone;
    case CliCommand::kVersion:
      std::printf("%s %s\n", kCliName, QVX_VERSION);
      return kDone;
    case CliCommand::kUninstall:
      return RunUninstall(*request);
    default:
      break;
  }
  // Checked ahead of the settings and the command, so no keywords are collected for output that
  // would be refused.
  if (RefusesBinaryOnTerminal(*request)) return kBadUsage;
  Settings settings;
  int status;
  if (!LoadCliSettings(*request, settings)) {
    status = request->command == CliCommand::kDiff ? kTrouble : kFailed;
  } else {
    status = RunCommand(*request, settings);
  }
  // Ctrl-C (or SIGTERM, SIGHUP) stopped the command and it cleaned up.
  if (const int signal = InterruptScope::Caught(); signal != 0) return kStoppedBySignal + signal;
  return status;
}

}  // namespace qvx
