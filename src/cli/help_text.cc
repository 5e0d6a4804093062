#include "cli/help_text.h"

#include <algorithm>
#include <string_view>

#include "cli/cli_strings.h"
#include "cli/command_table.h"
#include "editors/editor_table.h"
#include "editors/formats/output_formats.h"

namespace qvx {
namespace {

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

constexpr size_t kWidth = 79;

// `name` two blanks in, then `text` from the 25th column, broken at blanks
// so that no line passes the 79th.
std::string NamedRow(std::string_view name, std::string_view text) {
  std::string out = std::string("  ") + std::string(name);
  size_t line_start = 0;
  auto new_line = [&out, &line_start] {
    out += '\n';
    line_start = out.size();
    out.append(24, ' ');
  };
  if (out.size() + 1 > 24) new_line();
  out.resize(line_start + 24, ' ');
  while (!text.empty()) {
    size_t end = text.find(' ');
    if (end == std::string_view::npos) end = text.size();
    const size_t room = kWidth - (out.size() - line_start);
    if (out.size() - line_start > 24 && end + 1 > room) new_line();
    if (out.size() - line_start > 24) out += ' ';
    out.append(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return out + '\n';
}

// The editors of install and uninstall, a line each, from the editors' table.
std::string EditorsHelp() {
  std::string text = std::string("\n") + kEditorsHeading + "\n";
  for (const EditorRow& editor : EditorRows()) {
    text += NamedRow(editor.id, std::string(editor.display) + ": " + editor.gets);
  }
  return text;
}

// The formats of `kind`, a row each: the file and where it goes.
std::string FormatsHelp(FormatKind kind) {
  std::string text =
      std::string("\n") +
      (kind == FormatKind::kSyntax ? kSyntaxFormatsHeading : kCompletionFormatsHeading) + "\n";
  for (const OutputFormat& format : OutputFormats()) {
    if (format.kind != kind) continue;
    text += NamedRow(format.name, std::string(format.file_name) + ": " + format.place);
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
    return text + FormatsHelp(FormatKind::kSyntax) + FormatsHelp(FormatKind::kCompletion) +
           EditorsHelp() + kUsageTail;
  }
  const CommandRow& row = CommandRowOf(*command);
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
  if (*command == CliCommand::kSyntax) text += FormatsHelp(FormatKind::kSyntax);
  if (*command == CliCommand::kCompletion) text += FormatsHelp(FormatKind::kCompletion);
  return text;
}

}  // namespace qvx
