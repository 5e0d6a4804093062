#include "cli/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "cli/cli_strings.h"
#include "editors/editor_table.h"

namespace qvx {

namespace {

// A set of commands, one bit each.
using CommandSet = unsigned;

constexpr CommandSet Bit(CliCommand command) { return 1u << static_cast<unsigned>(command); }

constexpr CommandSet Set(std::initializer_list<CliCommand> commands) {
  CommandSet set = 0;
  for (CliCommand command : commands) set |= Bit(command);
  return set;
}

constexpr CommandSet kEveryCommand = ~0u;

// How many words follow a command's name: exactly `arguments`, or with
// kAny any number, or with kAtMostOne none or one.
constexpr qsizetype kAny = -1;
constexpr qsizetype kAtMostOne = -2;

struct CommandRow {
  const char* name;
  CliCommand command;
  qsizetype arguments;
  const CommandHelp* help;
  const char* wrong_count;  // the line for another number of words; nullptr: "takes no arguments"
};

// The commands in the help's order.
constexpr CommandRow kCommands[] = {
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

const CommandSet kInstalls = Set({CliCommand::kInstall, CliCommand::kUninstall});

// Every option, the common ones first in the help's order.
const OptionRow kOptions[] = {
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

const CommandRow* FindCommand(const QString& name) {
  for (const CommandRow& row : kCommands) {
    if (name == QLatin1String(row.name)) return &row;
  }
  return nullptr;
}

const CommandRow& RowOf(CliCommand command) {
  return *std::find_if(std::begin(kCommands), std::end(kCommands),
                       [command](const CommandRow& row) { return row.command == command; });
}

// "-o FILE", "--json": how the help and the error lines write an option.
std::string Shown(const OptionRow& row) {
  std::string shown = *row.long_name != '\0' ? std::string("--") + row.long_name
                                             : std::string("-") + row.short_name;
  if (row.value != nullptr) shown += std::string(" ") + row.value;
  return shown;
}

// "a", "a and b", "a, b and c".
std::string Listed(const std::vector<std::string>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

// The options `command` takes, its own first; every common one without a
// command.
std::string OptionsOf(const CommandRow* command) {
  std::vector<std::string> own, common;
  for (const OptionRow& row : kOptions) {
    if (command == nullptr ? row.help != nullptr : (row.goes_with & Bit(command->command)) != 0) {
      (row.goes_with == kEveryCommand || row.help != nullptr ? common : own).push_back(Shown(row));
    }
  }
  own.insert(own.end(), common.begin(), common.end());
  std::string text;
  for (const std::string& shown : own) text += (text.empty() ? "" : ", ") + shown;
  return text;
}

// One option or command of the help: its synopsis two blanks in, what it
// does from the 25th column, on the same line when the synopsis leaves room.
std::string HelpRow(const CommandHelp& help) {
  constexpr size_t kColumn = 24;
  std::string text = std::string("  ") + help.synopsis;
  std::string_view description = help.description;
  bool first = true;
  while (!description.empty()) {
    const size_t end = std::min(description.find('\n'), description.size());
    if (first && text.size() + 1 <= kColumn) {
      text.append(kColumn - text.size(), ' ');
    } else {
      text += '\n';
      text.append(kColumn, ' ');
    }
    text.append(description.substr(0, end));
    description.remove_prefix(std::min(end + 1, description.size()));
    first = false;
  }
  return text + '\n';
}

// The parser with every option, so that an option given to the wrong
// command is told apart from one the program doesn't know.
void AddOptions(QCommandLineParser& parser) {
  for (const OptionRow& row : kOptions) {
    QStringList names;
    if (*row.short_name != '\0') names << QLatin1String(row.short_name);
    if (*row.long_name != '\0') names << QLatin1String(row.long_name);
    parser.addOption(
        QCommandLineOption(names, {}, row.value ? QLatin1String(row.value) : QString()));
  }
}

QString NameOf(Option option) {
  for (const OptionRow& row : kOptions) {
    if (row.option == option) {
      return QLatin1String(*row.long_name != '\0' ? row.long_name : row.short_name);
    }
  }
  return {};
}

bool IsSet(const QCommandLineParser& parser, Option option) { return parser.isSet(NameOf(option)); }

std::optional<QString> ValueOf(const QCommandLineParser& parser, Option option) {
  if (!IsSet(parser, option)) return std::nullopt;
  return parser.value(NameOf(option));
}

// The line for a command line the parser refused: an option it doesn't know
// (naming the options of the command on the line), or a value missing.
std::string RefusedLine(const QCommandLineParser& parser) {
  const QStringList unknown = parser.unknownOptionNames();
  if (unknown.isEmpty()) {
    // "Missing value after '-o'." and the like, in the program's own style.
    QString text = parser.errorText();
    if (text.endsWith(u'.')) text.chop(1);
    if (!text.isEmpty()) text[0] = text[0].toLower();
    return text.toStdString();
  }
  const QString& name = unknown.first();
  const std::string shown = (name.size() == 1 ? "-" : "--") + name.toStdString();
  const QStringList words = parser.positionalArguments();
  const CommandRow* command = words.isEmpty() ? nullptr : FindCommand(words.first());
  if (command == nullptr)
    return "unknown option '" + shown + "'; the options are " + OptionsOf(nullptr);
  return "unknown option '" + shown + "' for " + command->name + ", which takes " +
         OptionsOf(command);
}

bool Fail(std::string* err, std::string line) {
  *err = std::move(line);
  return false;
}

bool CheckArgumentCount(const CommandRow& command, const QStringList& words, std::string* err) {
  const qsizetype count = words.size();
  const bool fits = command.arguments == kAny ||
                    (command.arguments == kAtMostOne ? count <= 1 : count == command.arguments);
  if (fits) return true;
  return Fail(err, command.wrong_count != nullptr
                       ? std::string(command.wrong_count)
                       : std::string(command.name) + " takes no arguments");
}

// Each option given goes with the command.
bool CheckOptionsGoWith(const QCommandLineParser& parser, const CommandRow& command,
                        std::string* err) {
  for (const OptionRow& row : kOptions) {
    if ((row.goes_with & Bit(command.command)) != 0 || !IsSet(parser, row.option)) continue;
    std::vector<std::string> takers;
    for (const CommandRow& taker : kCommands) {
      if ((row.goes_with & Bit(taker.command)) != 0) takers.push_back(taker.name);
    }
    const std::string name = Shown(row).substr(0, Shown(row).find(' '));
    return Fail(err, takers.size() <= std::size(kCommands) / 2
                         ? name + " goes with " + Listed(takers) + " only"
                         : name + " does not go with " + command.name);
  }
  return true;
}

// syntax FORMAT and completion FORMAT, against the formats the program writes.
bool ParseFormat(const CommandRow& command, const QStringList& words, CliRequest& request,
                 std::string* err) {
  const std::string name = words.first().toLower().toStdString();
  if (command.command == CliCommand::kSyntax) {
    request.format = ParseSyntaxFormat(name);
    if (!request.format) request.editor_file = ParseSyntaxPackage(name);
    if (request.format || request.editor_file) return true;
    return Fail(err, "unknown syntax format '" + words.first().toStdString() +
                         "' (vim, gtksourceview, kate, textmate, sublime, notepadpp, geany, "
                         "vscode)");
  }
  request.editor_file = ParseCompletionFormat(name);
  if (request.editor_file) return true;
  return Fail(err, "unknown completion format '" + words.first().toStdString() +
                       "' (vim, vim-tags, sublime, geany, notepadpp)");
}

// install and uninstall: EDITOR..., each named once.
bool ParseEditors(const QStringList& words, CliRequest& request, std::string* err) {
  for (const QString& word : words) {
    const std::optional<Editor> editor = ParseEditor(word.toStdString());
    if (!editor) {
      return Fail(err,
                  "unknown editor '" + word.toStdString() + "' (" + EditorNameList(", ") + ")");
    }
    if (std::find(request.editors.begin(), request.editors.end(), *editor) ==
        request.editors.end()) {
      request.editors.push_back(*editor);
    }
  }
  return true;
}

// The values of the options given, checked and taken into `request`.
bool ParseValues(const QCommandLineParser& parser, CliRequest& request, std::string* err) {
  // install takes --extension several times, every editor getting each;
  // a syntax file names one.
  const QStringList extensions = parser.values(NameOf(Option::kExtension));
  if (extensions.size() > 1 && request.command == CliCommand::kSyntax) {
    return Fail(err, "--extension is given once with syntax");
  }
  std::vector<std::string> taken;
  for (const QString& value : extensions) {
    const std::string extension = (value.startsWith(u'.') ? value.mid(1) : value).toStdString();
    if (!IsValidExtension(extension)) {
      return Fail(err, "--extension takes 1 to 32 letters, digits, '_', '-' or '+', not '" +
                           value.toStdString() + "'");
    }
    if (std::find(taken.begin(), taken.end(), extension) == taken.end()) {
      taken.push_back(extension);
    }
  }
  if (!taken.empty()) {
    request.extension = taken.front();
    request.extensions = std::move(taken);
  }
  const struct {
    Option option;
    const char* line;
  } needed[] = {
      {Option::kNotepadppDir, "--notepadpp-dir needs a folder"},
      {Option::kSettings, "--settings needs a file name"},
      {Option::kOutput, "-o needs a file name"},
  };
  for (const auto& [option, line] : needed) {
    if (IsSet(parser, option) && parser.value(NameOf(option)).isEmpty()) return Fail(err, line);
  }
  request.settings_file = ValueOf(parser, Option::kSettings);
  request.folder = ValueOf(parser, Option::kFolder);
  request.url = ValueOf(parser, Option::kUrl);
  // "-o -" is standard output, as for most programs; "./-" names a file.
  request.output = ValueOf(parser, Option::kOutput);
  if (request.output == QStringLiteral("-")) request.output.reset();
  request.quiet = IsSet(parser, Option::kQuiet);
  request.verbose = IsSet(parser, Option::kVerbose);
  request.json = IsSet(parser, Option::kJson);
  request.case_sensitive = IsSet(parser, Option::kCaseSensitive);
  request.dry_run = IsSet(parser, Option::kDryRun);
  request.force = IsSet(parser, Option::kForce);
  request.follow = !IsSet(parser, Option::kNoFollow);
  request.notepadpp_dir = ValueOf(parser, Option::kNotepadppDir);
  return true;
}

// A base folder and the sources of diff are opened the way stored paths are,
// with every "\" read as "/": a name holding one would reach another file,
// so it is refused.
bool CheckFolderNames(const CliRequest& request, std::string* err) {
  QStringList folders;
  if (request.command == CliCommand::kDiff) folders << request.old_source << request.new_source;
  if (request.folder) folders << *request.folder;
  for (const QString& name : folders) {
    if (name.contains(u'\\')) {
      return Fail(err, "'" + name.toStdString() + "': a name holding '\\' is not taken here");
    }
  }
  return true;
}

// The request for the help: the whole help, or with `words` the help of the
// command they start with ("COMMAND --help", "--help COMMAND", "help COMMAND").
std::optional<CliRequest> HelpRequest(const QStringList& words, std::string* err) {
  CliRequest request;
  if (!words.isEmpty()) {
    const CommandRow* command = FindCommand(words.first());
    if (command == nullptr) {
      Fail(err, "unknown command '" + words.first().toStdString() + "'");
      return std::nullopt;
    }
    request.help_for = command->command;
  }
  return request;
}

std::optional<CliRequest> Parse(QCommandLineParser& parser, const QStringList& arguments,
                                std::string* err) {
  AddOptions(parser);
  if (!parser.parse(arguments)) {
    Fail(err, RefusedLine(parser));
    return std::nullopt;
  }
  QStringList words = parser.positionalArguments();
  if (IsSet(parser, Option::kHelp)) return HelpRequest(words, err);
  if (IsSet(parser, Option::kVersion)) {
    CliRequest request;
    request.command = CliCommand::kVersion;
    return request;
  }
  if (words.isEmpty()) {
    Fail(err, "no command given");
    return std::nullopt;
  }
  const CommandRow* command = FindCommand(words.first());
  if (command == nullptr) {
    Fail(err, "unknown command '" + words.first().toStdString() + "'");
    return std::nullopt;
  }
  words.removeFirst();
  if (!CheckArgumentCount(*command, words, err) || !CheckOptionsGoWith(parser, *command, err)) {
    return std::nullopt;
  }
  if (command->command == CliCommand::kHelp) return HelpRequest(words, err);
  CliRequest request;
  request.command = command->command;
  const bool formats =
      command->command == CliCommand::kSyntax || command->command == CliCommand::kCompletion;
  const bool installs = (Bit(command->command) & kInstalls) != 0;
  if ((formats && !ParseFormat(*command, words, request, err)) ||
      (installs && !ParseEditors(words, request, err)) || !ParseValues(parser, request, err)) {
    return std::nullopt;
  }
  if (command->command == CliCommand::kDiff) {
    request.old_source = words[0];
    request.new_source = words[1];
  }
  if (!CheckFolderNames(request, err)) return std::nullopt;
  return request;
}

}  // namespace

std::optional<CliRequest> ParseCommandLine(const QStringList& arguments, std::string* err) {
  QCommandLineParser parser;
  std::optional<CliRequest> request = Parse(parser, arguments, err);
  if (!request) {
    // Where to read more: the help of the command on the line, if any.
    const QStringList words = parser.positionalArguments();
    const CommandRow* command = words.isEmpty() ? nullptr : FindCommand(words.first());
    const bool named = command != nullptr && command->command != CliCommand::kHelp;
    *err += std::string(" (see ") + kCliName + (named ? std::string(" ") + command->name : "") +
            " --help)";
  }
  return request;
}

const char* CommandName(CliCommand command) {
  return command == CliCommand::kVersion ? "" : RowOf(command).name;
}

namespace {

// The editors of install and uninstall, a line each, from the editors' table.
std::string EditorsHelp() {
  std::string text = "\nEditors of install and uninstall:\n";
  for (const EditorRow& editor : EditorRows()) {
    std::string line = std::string("  ") + editor.id;
    line.resize(24, ' ');
    text += line + editor.display + ": " + editor.gets + "\n";
  }
  return text;
}

}  // namespace

std::string HelpText(std::optional<CliCommand> command) {
  std::string text;
  if (!command) {
    text = std::string(kUsageHead) + "\nCommands:\n";
    for (const CommandRow& row : kCommands) text += HelpRow(*row.help);
    text += "\nOptions:\n";
    for (const OptionRow& row : kOptions) {
      if (row.help != nullptr) text += HelpRow(*row.help);
    }
    return text + EditorsHelp() + kUsageTail;
  }
  const CommandRow& row = RowOf(*command);
  text = std::string("Usage: ") + kCliName + " [OPTIONS] " + row.help->synopsis + "\n\n";
  // What it does, as one paragraph two blanks in.
  for (const char* c = row.help->description; *c != '\0'; ++c) {
    if (c == row.help->description || c[-1] == '\n') text += "  ";
    text += *c;
  }
  text += "\n\nOptions:\n";
  for (const OptionRow& option : kOptions) {
    if (option.help != nullptr && (option.goes_with & Bit(*command)) != 0 &&
        option.option != Option::kVersion) {
      text += HelpRow(*option.help);
    }
  }
  if ((Bit(*command) & kInstalls) != 0) text += EditorsHelp();
  return text;
}

}  // namespace qvx
