// Build tool: fills the lists of a shell completion file from the program's
// own tables, so that an editor or format more needs no edit here.
//   fill_lists TEMPLATE OUTPUT
// @QVX_EDITORS@, @QVX_SYNTAX_FORMATS@ and @QVX_COMPLETION_FORMATS@ become
// the names, separated by blanks.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editors/editor_table.h"
#include "editors/formats/output_formats.h"

namespace {

std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : " ") + name;
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fill_lists TEMPLATE OUTPUT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream read;
  read << in.rdbuf();
  if (!in) {
    std::fprintf(stderr, "fill_lists: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string text = read.str();
  std::vector<std::string> editors;
  for (const qvx::EditorRow& row : qvx::EditorRows()) editors.push_back(row.id);
  const std::pair<std::string, std::string> lists[] = {
      {"@QVX_EDITORS@", Joined(editors)},
      {"@QVX_SYNTAX_FORMATS@", Joined(qvx::OutputFormatNames(qvx::FormatKind::kSyntax))},
      {"@QVX_COMPLETION_FORMATS@", Joined(qvx::OutputFormatNames(qvx::FormatKind::kCompletion))},
  };
  for (const auto& [key, value] : lists) {
    for (size_t at = text.find(key); at != std::string::npos;
         at = text.find(key, at + value.size()))
      text.replace(at, key.size(), value);
  }
  if (text.find("@QVX_") != std::string::npos) {
    std::fprintf(stderr, "fill_lists: %s holds a list this tool does not know\n", argv[1]);
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "fill_lists: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
