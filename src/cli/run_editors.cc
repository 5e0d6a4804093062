/*
 * Turns a parsed request into an editor file, an install or an uninstall, and gives back the exit
 * status. The commands that need keywords read the source tree, let ShownKeywords print the
 * warnings or the error, and reshape the list with EditorInput before anything is written. Install
 * adds that list, the server command and the base folder to the setup that SetupOf fills;
 * uninstall works from SetupOf alone. A failure before the editors are touched is printed and ends
 * the command with kFailed.
 */
#include "cli/run_editors.h"

#include <cstdio>
#include <filesystem>

#include "base/native_path.h"
#include "base/text_codec.h"
#include "cli/cli_messages.h"
#include "cli/cli_strings.h"
#include "cli/source_keywords.h"
#include "cli/write_output.h"
#include "commands/editor_input.h"
#include "editors/editor_install.h"
#include "editors/formats/completion_files.h"
#include "editors/install_record.h"

namespace qvx {
namespace {

// Fills the part of the setup that needs no sources. When the user folders can't be told, the
// reason is printed here, so callers just return kFailed.
std::optional<EditorSetup> SetupOf(const CliRequest& request) {
  std::string err;
  const std::optional<UserFolders> folders = UserFoldersFromEnvironment(&err);
  if (!folders) {
    PrintLine(QString::fromStdString(err));
    return std::nullopt;
  }
  EditorSetup setup;
  setup.folders = *folders;
  setup.extensions = request.extensions;
  setup.dry_run = request.dry_run;
  setup.force = request.force;
  setup.follow = request.follow;
  if (request.notepadpp_dir) {
    // A relative folder is taken from the working directory, as people mean it.
    std::error_code ignored;
    // The overload with an error_code reports a failure through that argument instead of throwing.
    setup.notepadpp_dir =
        std::filesystem::absolute(request.notepadpp_dir->toStdString(), ignored).string();
  }
  return setup;
}

// The lines are printed whether or not the report is ok; `ok` only picks the exit status.
int Report(const InstallReport& report) {
  for (const std::string& line : report.lines) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  return report.ok ? kDone : kFailed;
}

}  // namespace

int RunEditorFile(const CliRequest& request, const Settings& settings) {
  std::string why;
  // ShownKeywords takes `why` by reference, so it sees the text TreeKeywords stores there in
  // whatever order the arguments are evaluated. A parameter taken by value could be copied while
  // still empty.
  const std::optional<std::vector<FoundKeyword>> keywords =
      ShownKeywords(TreeKeywords(settings, &why), why, request.quiet);
  if (!keywords) return kFailed;
  const SyntaxInput input = EditorInput(*keywords, request.case_sensitive, request.extensions);
  std::string error;
  const std::optional<std::string> bytes = request.format->write(input, &error);
  if (!bytes) {
    PrintLine(QString::fromStdString(error));
    return kFailed;
  }
  std::string err;
  if (!WriteOutput(request.output, QByteArray::fromStdString(*bytes), &err)) {
    PrintLine(QString::fromStdString(err));
    return kFailed;
  }
  return kDone;
}

// The command line an editor starts the language server with: this program
// by its absolute path, on the settings file and base folder install read,
// both absolute, so it serves the same sources wherever the editor runs.
std::vector<std::string> LanguageServerCommand(const CliRequest& request,
                                               const Settings& settings) {
  namespace fs = std::filesystem;
  std::error_code error;
  std::string program = fs::read_symlink("/proc/self/exe", error).string();
  // The link can't be read where /proc is not mounted. The bare name then has to be found by
  // whatever starts the command.
  if (error || program.empty()) program = kCliName;
  std::vector<std::string> command = {program};
  const fs::path ini =
      request.settings_file ? fs::path(request.settings_file->toStdString()) : kSettingsFileName;
  // A settings file that doesn't exist is left out of the command. One that does is made absolute
  // and tidied: "../s/q.ini" seen from /w becomes "/w/../s/q.ini", then "/s/q.ini".
  if (fs::is_regular_file(ini, error)) {
    command.push_back("--settings");
    command.push_back(fs::absolute(ini, error).lexically_normal().string());
  }
  const std::string base = NativePath(settings.BaseFolder);
  command.push_back("--folder");
  // An empty base folder means the working directory. It is spelled out because the editor may
  // start the server from another one.
  command.push_back((base.empty() ? fs::current_path(error) : fs::absolute(base, error))
                        .lexically_normal()
                        .string());
  command.push_back("lsp");
  if (request.case_sensitive) command.push_back("--case-sensitive");
  return command;
}

int RunInstall(const CliRequest& request, const Settings& settings) {
  std::optional<EditorSetup> setup = SetupOf(request);
  if (!setup) return kFailed;
  std::string err;
  const std::optional<std::vector<FoundKeyword>> keywords =
      ShownKeywords(TreeKeywords(settings, &err), err, request.quiet);
  if (!keywords) return kFailed;
  setup->keywords = EditorInput(*keywords, request.case_sensitive, request.extensions);
  setup->lsp_command = LanguageServerCommand(request, settings);
  setup->base_folder = NormalBaseFolder(NativePath(settings.BaseFolder));
  // Editors read the server's command line as UTF-8 text (JSON, TOML, Lua
  // strings): a path that is not UTF-8 can't be written there truthfully.
  for (const std::string& part : setup->lsp_command) {
    if (!IsWellFormedUtf8(part)) {
      // One part that is not UTF-8 drops the whole command, as a command lacking that part would
      // start something else. The install still goes on, and `lsp_skipped` carries the reason to
      // the editors' plans.
      setup->lsp_command.clear();
      setup->lsp_skipped =
          "the language server is not set up: its folder's name is not UTF-8, which the "
          "editor's settings cannot hold";
      // The loop has to end here: clear() has invalidated its iterators and the reference `part`.
      break;
    }
  }
  return Report(InstallEditors(request.editors, *setup));
}

int RunUninstall(const CliRequest& request) {
  const std::optional<EditorSetup> setup = SetupOf(request);
  if (!setup) return kFailed;
  return Report(UninstallEditors(request.editors, *setup));
}

}  // namespace qvx
