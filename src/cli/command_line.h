// The command line of qvxkeywords-cli: global options, one command and its
// arguments, checked before anything runs, and the help that describes them.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "editors/editor_install.h"
#include "editors/formats/output_formats.h"

namespace qvx {

enum class CliCommand {
  kHelp,
  kVersion,
  kDownload,
  kList,
  kSort,
  kExport,
  kSyntax,
  kCompletion,
  kDiff,
  kInstall,
  kUninstall,
  kLsp,
};

struct CliRequest {
  CliCommand command = CliCommand::kHelp;
  std::optional<CliCommand> help_for;             // help: the command whose help is asked
  std::optional<QString> settings_file;           // --settings
  std::optional<QString> folder;                  // --folder, overrides "Folder"
  std::optional<QString> url;                     // --url, overrides "HTTP file"
  std::optional<QString> output;                  // -o; standard output when unset (or "-")
  bool quiet = false;                             // no progress, no warnings
  bool verbose = false;                           // say which settings file was read
  bool json = false;                              // list --json
  bool case_sensitive = false;                    // syntax, completion, install, lsp
  const OutputFormat* format = nullptr;           // syntax FORMAT, completion FORMAT
  std::string extension = "bas";                  // the first --extension, without the dot
  std::vector<std::string> extensions = {"bas"};  // install: every --extension
  std::vector<Editor> editors;                    // install / uninstall: EDITOR...
  bool dry_run = false;                           // install / uninstall --dry-run
  bool force = false;                             // install / uninstall --force
  bool follow = true;                             // install: false with --no-follow
  std::optional<QString> notepadpp_dir;           // --notepadpp-dir
  QString old_source, new_source;                 // diff: OLD and NEW
};

// Parses `arguments` (the program's name first, as argv gives it). Returns
// the request, or nullopt with `err` set to one line that says what is wrong
// with the command line. --help and --version win over everything else on
// the line; after a command, --help asks for that command's help, as
// "help COMMAND" does. The syntax format is parsed here, once, against the
// formats the program writes, and so are the editors of install and
// uninstall.
std::optional<CliRequest> ParseCommandLine(const QStringList& arguments, std::string* err);

// The name a command is given on the command line ("list"); "" for
// --version.
const char* CommandName(CliCommand command);

}  // namespace qvx
