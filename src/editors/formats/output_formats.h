// Every file the command line writes alone, one row each: its kind (a
// syntax file, "syntax FORMAT", or a completion file, "completion FORMAT"),
// its name on the command line, the file name the editor expects, where a
// person puts it, and its writer. The command line's format lists, its help,
// the shell completion and the manual page are made from these rows, so a
// format more is its writer and one row in output_formats.cc.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editors/formats/syntax_input.h"

namespace qvx {

enum class FormatKind { kSyntax, kCompletion };

struct OutputFormat {
  FormatKind kind;
  const char* name;       // on the command line: "vim"
  const char* file_name;  // as the editor expects it: "qvxbasic.vim"
  const char* place;      // where a person puts it, for the help
  // The file's bytes; nullopt, with `err` set to one line, when they could
  // not be made.
  std::optional<std::string> (*write)(const SyntaxInput& input, std::string* err);
  bool binary = false;  // a ZIP archive, not text for a terminal
};

// Every row: the syntax files, then the completion files.
const std::vector<OutputFormat>& OutputFormats();

// The row of `kind` named `name` exactly (lower case); null for any other.
const OutputFormat* FindOutputFormat(FormatKind kind, std::string_view name);

// The names of `kind`, in the table's order.
std::vector<std::string> OutputFormatNames(FormatKind kind);

}  // namespace qvx
