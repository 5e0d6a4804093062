// The commands and options of qvxkeywords-cli, one row each: what the
// parser (command_line.cc) checks a command line against and what the help
// (help_text.cc) is made of.
#pragma once

#include <QtGlobal>
#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string>

#include "cli/cli_strings.h"
#include "cli/command_line.h"

namespace qvx {

// A set of commands, one bit each.
using CommandSet = unsigned;

constexpr CommandSet Bit(CliCommand command) { return 1u << static_cast<unsigned>(command); }

constexpr CommandSet Set(std::initializer_list<CliCommand> commands) {
  CommandSet set = 0;
  for (CliCommand command : commands) set |= Bit(command);
  return set;
}

inline constexpr CommandSet kEveryCommand = ~0u;

// How many words follow a command's name: exactly `arguments`, or with
// kAny any number, or with kAtMostOne none or one.
inline constexpr qsizetype kAny = -1;
inline constexpr qsizetype kAtMostOne = -2;

struct CommandRow {
  const char* name;
  CliCommand command;
  qsizetype arguments;
  const CommandHelp* help;
  const char* wrong_count;  // the line for another number of words; nullptr: "takes no arguments"
};

// The commands in the help's order.
inline constexpr CommandRow kCommands[] = {
    {"download", CliCommand::kDownload, 0, &kDownloadHelp, nullptr},
    {"list", CliCommand::kList, 0, &kListHelp, nullptr},
    {"sort", CliCommand::kSort, 0, &kSortHelp, nullptr},
    {"export", CliCommand::kExport, 0, &kExportHelp, nullptr},
    {"syntax", CliCommand::kSyntax, 1, &kSyntaxHelp, "syntax takes one FORMAT"},
    {"completion", CliCommand::kCompletion, 1, &kCompletionHelp, "completion takes one FORMAT"},
    {"install", CliCommand::kInstall, kAny, &kInstallHelp, nullptr},
    {"uninstall", CliCommand::kUninstall, kAny, &kUninstallHelp, nullptr},
    {"diff", CliCommand::kDiff, 2, &kDiffHelp, "diff takes two sources, OLD and NEW"},
    {"lsp", CliCommand::kLsp, 0, &kLspHelp, nullptr},
    {"help", CliCommand::kHelp, kAtMostOne, &kHelpHelp, "help takes one COMMAND at most"},
};

enum class Option {
  kSettings,
  kFolder,
  kUrl,
  kOutput,
  kQuiet,
  kVerbose,
  kHelp,
  kVersion,
  kJson,
  kCaseSensitive,
  kExtension,
  kDryRun,
  kForce,
  kNoFollow,
  kNotepadppDir,
};

struct OptionRow {
  Option option;
  const char* short_name;  // "" for none
  const char* long_name;   // "" for none
  const char* value;       // the value's name, or nullptr for a switch
  CommandSet goes_with;
  const CommandHelp* help;  // nullptr: the synopsis of its commands describes it
};

inline constexpr CommandSet kInstalls = Set({CliCommand::kInstall, CliCommand::kUninstall});

// Every option, the common ones first in the help's order.
inline constexpr OptionRow kOptions[] = {
    {Option::kSettings, "", "settings", "FILE", kEveryCommand, &kSettingsOptionHelp},
    {Option::kFolder, "", "folder", "DIR", kEveryCommand, &kFolderOptionHelp},
    {Option::kUrl, "", "url", "URL", kEveryCommand, &kUrlOptionHelp},
    {Option::kOutput, "o", "", "FILE",
     kEveryCommand & ~(Set({CliCommand::kDownload, CliCommand::kLsp}) | kInstalls),
     &kOutputOptionHelp},
    {Option::kQuiet, "q", "quiet", nullptr, kEveryCommand, &kQuietOptionHelp},
    {Option::kVerbose, "v", "verbose", nullptr, kEveryCommand, &kVerboseOptionHelp},
    {Option::kHelp, "h", "help", nullptr, kEveryCommand, &kHelpOptionHelp},
    {Option::kVersion, "", "version", nullptr, 0, &kVersionOptionHelp},
    {Option::kJson, "", "json", nullptr, Bit(CliCommand::kList), nullptr},
    {Option::kCaseSensitive, "", "case-sensitive", nullptr,
     Set({CliCommand::kSyntax, CliCommand::kCompletion, CliCommand::kInstall, CliCommand::kLsp}),
     nullptr},
    {Option::kExtension, "", "extension", "EXT", Set({CliCommand::kSyntax, CliCommand::kInstall}),
     nullptr},
    {Option::kDryRun, "", "dry-run", nullptr, kInstalls, nullptr},
    {Option::kForce, "", "force", nullptr, kInstalls, nullptr},
    {Option::kNoFollow, "", "no-follow", nullptr, Bit(CliCommand::kInstall), nullptr},
    {Option::kNotepadppDir, "", "notepadpp-dir", "DIR", kInstalls, nullptr},
};

inline const CommandRow& CommandRowOf(CliCommand command) {
  return *std::find_if(std::begin(kCommands), std::end(kCommands),
                       [command](const CommandRow& row) { return row.command == command; });
}

// "-o FILE", "--json": how the help and the error lines write an option.
inline std::string OptionShown(const OptionRow& row) {
  std::string shown = *row.long_name != '\0' ? std::string("--") + row.long_name
                                             : std::string("-") + row.short_name;
  if (row.value != nullptr) shown += std::string(" ") + row.value;
  return shown;
}

}  // namespace qvx
