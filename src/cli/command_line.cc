#include "cli/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace qvx {

namespace {

struct CommandShape {
  const char* name;
  CliCommand command;
  qsizetype arguments;  // how many arguments follow the command's name
};

constexpr CommandShape kCommands[] = {
    {"download", CliCommand::kDownload, 0}, {"list", CliCommand::kList, 0},
    {"sort", CliCommand::kSort, 0},         {"export", CliCommand::kExport, 0},
    {"syntax", CliCommand::kSyntax, 1},     {"diff", CliCommand::kDiff, 2},
    {"lsp", CliCommand::kLsp, 0},
};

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
  parser.addOptions({help, version, settings, folder, url, output, quiet, json, case_sensitive});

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
  if (words.size() != shape->arguments) {
    switch (shape->command) {
      case CliCommand::kSyntax:
        return QStringLiteral("syntax takes one FORMAT");
      case CliCommand::kDiff:
        return QStringLiteral("diff takes two sources, OLD and NEW");
      default:
        return QStringLiteral("%1 takes no arguments").arg(name);
    }
  }
  if (parser.isSet(json) && shape->command != CliCommand::kList) {
    return QStringLiteral("--json goes with list only");
  }
  if (parser.isSet(output) &&
      (shape->command == CliCommand::kDownload || shape->command == CliCommand::kLsp)) {
    return QStringLiteral("-o does not go with %1").arg(name);
  }
  if (parser.isSet(case_sensitive) && shape->command != CliCommand::kSyntax &&
      shape->command != CliCommand::kLsp) {
    return QStringLiteral("--case-sensitive goes with syntax and lsp only");
  }
  std::optional<SyntaxFormat> format;
  if (shape->command == CliCommand::kSyntax) {
    format = ParseSyntaxFormat(words.first().toLower().toStdString());
  }
  if (shape->command == CliCommand::kSyntax && !format) {
    return QStringLiteral(
               "unknown syntax format '%1' (vim, gtksourceview, kate, textmate, sublime, "
               "notepadpp)")
        .arg(words.first());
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
  if (shape->command == CliCommand::kDiff) {
    request.old_source = words[0];
    request.new_source = words[1];
  }
  return request;
}

}  // namespace qvx
