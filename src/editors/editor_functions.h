// The editors' use of libarchive, handed out by the program's module so that
// the command line does not link libarchive: writing a ZIP in memory.
#pragma once

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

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

struct EditorFunctions {
  std::optional<std::string> (*write_zip)(const ZipMember* members, std::size_t count,
                                          std::time_t mtime, std::string& error);
};

inline constexpr char kEditorFunctionsSymbol[] = "qvx_editor_functions";

// The table, loading the module on the first call; null with *err set when
// the module can't be loaded.
const EditorFunctions* LoadEditorFunctions(std::string* err);

}  // namespace qvx
