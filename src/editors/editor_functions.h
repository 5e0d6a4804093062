// The editors' use of libarchive, yaml-cpp and toml++, handed out by the
// program's module so that the command line links none of them: writing a
// ZIP in memory, writing a Sublime Text syntax as YAML, and merging the
// language server into Helix's languages.toml.
#pragma once

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvx {

struct ZipMember {
  const char* name;       // the path inside the archive, UTF-8
  std::string_view data;  // the member's bytes
};

// The ZIP holding `members` in that order, the first stored and the rest
// deflated, each a regular file of mode 0644 dated `mtime`; nullopt with
// `error` set when libarchive fails.
std::optional<std::string> WriteZip(const ZipMember* members, std::size_t count, std::time_t mtime,
                                    std::string& error);

// What a .sublime-syntax holds: a header comment, the language's name, its
// file extensions and scope, and the patterns of the main context in
// their order, each with the scope it gives.
struct SublimeRule {
  std::string match;
  const char* scope;
};

struct SublimeSyntax {
  std::string comment;
  std::string name;
  std::vector<std::string> extensions;
  std::string scope;
  std::vector<SublimeRule> rules;
};

// The .sublime-syntax file: the YAML directive Sublime Text expects first,
// the comment, then the document with each pattern single-quoted; nullopt
// with `error` set when yaml-cpp fails.
std::optional<std::string> WriteSublimeYaml(const SublimeSyntax& syntax, std::string& error);

// Helix's languages.toml made of `user_part` (the file without a block of
// ours) and, after a blank line, our block between its two marker lines:
// the server `command` (the program first) and the language "qvxbasic" for
// files ending in ".EXTENSION". nullopt with `problem` set when `user_part`
// is not TOML or defines that server or language itself.
std::optional<std::string> MergeHelixLanguages(const std::string& user_part,
                                               const std::vector<std::string>& command,
                                               std::string_view extension, std::string& problem);

struct EditorFunctions {
  std::optional<std::string> (*write_zip)(const ZipMember* members, std::size_t count,
                                          std::time_t mtime, std::string& error);
  std::optional<std::string> (*write_sublime_yaml)(const SublimeSyntax& syntax, std::string& error);
  std::optional<std::string> (*merge_helix_languages)(const std::string& user_part,
                                                      const std::vector<std::string>& command,
                                                      std::string_view extension,
                                                      std::string& problem);
};

inline constexpr char kEditorFunctionsSymbol[] = "qvx_editor_functions";

// The table, loading the module on the first call; null with *err set when
// the module can't be loaded.
const EditorFunctions* LoadEditorFunctions(std::string* err);

}  // namespace qvx
