#include "cli/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "cli/cli_strings.h"
#include "cli/command_table.h"
#include "editors/editor_table.h"

namespace qvx {

namespace {

const CommandRow* FindCommand(const QString& name) {
  for (const CommandRow& row : kCommands) {
    if (name == QLatin1String(row.name)) return &row;
  }
  return nullptr;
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
      (row.goes_with == kEveryCommand || row.help != nullptr ? common : own)
          .push_back(OptionShown(row));
    }
  }
  own.insert(own.end(), common.begin(), common.end());
  std::string text;
  for (const std::string& shown : own) text += (text.empty() ? "" : ", ") + shown;
  return text;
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
    const std::string name = OptionShown(row).substr(0, OptionShown(row).find(' '));
    return Fail(err, takers.size() <= std::size(kCommands) / 2
                         ? name + " goes with " + Listed(takers) + " only"
                         : name + " does not go with " + command.name);
  }
  return true;
}

// syntax FORMAT and completion FORMAT, against the formats the program writes.
bool ParseFormat(const CommandRow& command, const QStringList& words, CliRequest& request,
                 std::string* err) {
  const FormatKind kind =
      command.command == CliCommand::kSyntax ? FormatKind::kSyntax : FormatKind::kCompletion;
  request.format = FindOutputFormat(kind, words.first().toLower().toStdString());
  if (request.format != nullptr) return true;
  std::string names;
  for (const std::string& name : OutputFormatNames(kind))
    names += (names.empty() ? "" : ", ") + name;
  return Fail(err, std::string("unknown ") + command.name + " format '" +
                       words.first().toStdString() + "' (" + names + ")");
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
  return command == CliCommand::kVersion ? "" : CommandRowOf(command).name;
}

}  // namespace qvx
