#include "cli/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <algorithm>
#include <initializer_list>

namespace qvx {

namespace {

struct CommandShape {
  const char* name;
  CliCommand command;
  qsizetype arguments;  // how many arguments follow the command's name; -1: any
};

constexpr qsizetype kAny = -1;

constexpr CommandShape kCommands[] = {
    {"download", CliCommand::kDownload, 0},
    {"list", CliCommand::kList, 0},
    {"sort", CliCommand::kSort, 0},
    {"export", CliCommand::kExport, 0},
    {"syntax", CliCommand::kSyntax, 1},
    {"completion", CliCommand::kCompletion, 1},
    {"diff", CliCommand::kDiff, 2},
    {"install", CliCommand::kInstall, kAny},
    {"uninstall", CliCommand::kUninstall, kAny},
    {"lsp", CliCommand::kLsp, 0},
};

bool IsOneOf(CliCommand command, std::initializer_list<CliCommand> commands) {
  return std::find(commands.begin(), commands.end(), command) != commands.end();
}

std::optional<QString> ValueOf(const QCommandLineParser& parser, const QCommandLineOption& option) {
  if (!parser.isSet(option)) return std::nullopt;
  return parser.value(option);
}

}  // namespace

std::variant<CliRequest, QString> ParseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  const QCommandLineOption help(QStringList{"h", "help"});
  const QCommandLineOption version("version");
  const QCommandLineOption settings("settings", {}, "FILE");
  const QCommandLineOption folder("folder", {}, "DIR");
  const QCommandLineOption url("url", {}, "URL");
  const QCommandLineOption output("o", {}, "FILE");
  const QCommandLineOption quiet(QStringList{"q", "quiet"});
  const QCommandLineOption json("json");
  const QCommandLineOption case_sensitive("case-sensitive");
  const QCommandLineOption extension("extension", {}, "EXT");
  const QCommandLineOption dry_run("dry-run");
  const QCommandLineOption notepadpp_dir("notepadpp-dir", {}, "DIR");
  const QCommandLineOption force("force");
  const QCommandLineOption no_follow("no-follow");
  parser.addOptions({help, version, settings, folder, url, output, quiet, json, case_sensitive,
                     extension, dry_run, notepadpp_dir, force, no_follow});

  if (!parser.parse(arguments)) return parser.errorText();

  CliRequest request;
  if (parser.isSet(help)) return request;
  if (parser.isSet(version)) {
    request.command = CliCommand::kVersion;
    return request;
  }

  QStringList words = parser.positionalArguments();
  if (words.isEmpty()) return QStringLiteral("no command given");
  const QString name = words.takeFirst();
  const CommandShape* shape = nullptr;
  for (const CommandShape& candidate : kCommands) {
    if (name == QLatin1String(candidate.name)) shape = &candidate;
  }
  if (shape == nullptr) return QStringLiteral("unknown command '%1'").arg(name);
  if (shape->arguments != kAny && words.size() != shape->arguments) {
    switch (shape->command) {
      case CliCommand::kSyntax:
        return QStringLiteral("syntax takes one FORMAT");
      case CliCommand::kCompletion:
        return QStringLiteral("completion takes one FORMAT");
      case CliCommand::kDiff:
        return QStringLiteral("diff takes two sources, OLD and NEW");
      default:
        return QStringLiteral("%1 takes no arguments").arg(name);
    }
  }
  if (parser.isSet(json) && shape->command != CliCommand::kList) {
    return QStringLiteral("--json goes with list only");
  }
  const bool installs = IsOneOf(shape->command, {CliCommand::kInstall, CliCommand::kUninstall});
  if (parser.isSet(output) &&
      (shape->command == CliCommand::kDownload || shape->command == CliCommand::kLsp || installs)) {
    return QStringLiteral("-o does not go with %1").arg(name);
  }
  if (parser.isSet(case_sensitive) &&
      !IsOneOf(shape->command, {CliCommand::kSyntax, CliCommand::kCompletion, CliCommand::kInstall,
                                CliCommand::kLsp})) {
    return QStringLiteral("--case-sensitive goes with syntax, completion, install and lsp only");
  }
  if (parser.isSet(extension) &&
      !IsOneOf(shape->command, {CliCommand::kSyntax, CliCommand::kInstall})) {
    return QStringLiteral("--extension goes with syntax and install only");
  }
  if ((parser.isSet(dry_run) || parser.isSet(notepadpp_dir)) && !installs) {
    return QStringLiteral("--dry-run and --notepadpp-dir go with install and uninstall only");
  }
  if (parser.isSet(force) && !installs) {
    return QStringLiteral("--force goes with install and uninstall only");
  }
  if (parser.isSet(no_follow) && shape->command != CliCommand::kInstall) {
    return QStringLiteral("--no-follow goes with install only");
  }
  if (parser.values(extension).size() > 1 && shape->command != CliCommand::kInstall) {
    return QStringLiteral("--extension is given once with syntax");
  }
  std::optional<SyntaxFormat> format;
  std::optional<EditorFile> editor_file;
  if (shape->command == CliCommand::kSyntax) {
    const std::string format_name = words.first().toLower().toStdString();
    format = ParseSyntaxFormat(format_name);
    if (!format) editor_file = ParseSyntaxPackage(format_name);
    if (!format && !editor_file) {
      return QStringLiteral(
                 "unknown syntax format '%1' (vim, gtksourceview, kate, textmate, sublime, "
                 "notepadpp, geany, vscode)")
          .arg(words.first());
    }
  }
  if (shape->command == CliCommand::kCompletion) {
    editor_file = ParseCompletionFormat(words.first().toLower().toStdString());
    if (!editor_file) {
      return QStringLiteral(
                 "unknown completion format '%1' (vim, vim-tags, sublime, geany, notepadpp)")
          .arg(words.first());
    }
  }
  std::vector<Editor> editors;
  if (installs) {
    for (const QString& word : words) {
      const std::optional<Editor> editor = ParseEditor(word.toStdString());
      if (!editor) {
        return QStringLiteral("unknown editor '%1' (%2)")
            .arg(word, QString::fromStdString(EditorNameList(", ")));
      }
      if (std::find(editors.begin(), editors.end(), *editor) == editors.end()) {
        editors.push_back(*editor);
      }
    }
  }
  std::vector<std::string> extension_list;
  for (const QString& given : parser.values(extension)) {
    QString value = given;
    if (value.startsWith(u'.')) value.remove(0, 1);
    const std::string text = value.toStdString();
    if (!IsValidExtension(text)) {
      return QStringLiteral("--extension takes 1 to 32 letters, digits, '_', '-' or '+', not '%1'")
          .arg(given);
    }
    if (std::find(extension_list.begin(), extension_list.end(), text) == extension_list.end()) {
      extension_list.push_back(text);
    }
  }
  if (extension_list.empty()) extension_list.push_back("bas");
  const std::string extension_text = extension_list.front();
  if (parser.isSet(notepadpp_dir) && parser.value(notepadpp_dir).isEmpty()) {
    return QStringLiteral("--notepadpp-dir needs a folder");
  }
  if (parser.isSet(settings) && parser.value(settings).isEmpty()) {
    return QStringLiteral("--settings needs a file name");
  }
  if (parser.isSet(output) && parser.value(output).isEmpty()) {
    return QStringLiteral("-o needs a file name");
  }
  // A base folder and the sources of diff are opened the way stored paths
  // are, with every "\" read as "/": a name holding one would reach another
  // file, so it is refused.
  QStringList folders = shape->command == CliCommand::kDiff ? words : QStringList();
  if (parser.isSet(folder)) folders << parser.value(folder);
  for (const QString& name : folders) {
    if (name.contains(u'\\')) {
      return QStringLiteral("'%1': a name holding '\\' is not taken here").arg(name);
    }
  }

  request.command = shape->command;
  request.settings_file = ValueOf(parser, settings);
  request.folder = ValueOf(parser, folder);
  request.url = ValueOf(parser, url);
  request.output = ValueOf(parser, output);
  request.quiet = parser.isSet(quiet);
  request.json = parser.isSet(json);
  request.case_sensitive = parser.isSet(case_sensitive);
  request.format = format;
  request.editor_file = editor_file;
  request.extension = extension_text;
  request.extensions = extension_list;
  request.force = parser.isSet(force);
  request.follow = !parser.isSet(no_follow);
  request.editors = std::move(editors);
  request.dry_run = parser.isSet(dry_run);
  request.notepadpp_dir = ValueOf(parser, notepadpp_dir);
  if (shape->command == CliCommand::kDiff) {
    request.old_source = words[0];
    request.new_source = words[1];
  }
  return request;
}

}  // namespace qvx
