// The program's own modules: code that needs large libraries, loaded on its
// first use so that the programs start without those libraries and
// everything they bring in. A module lies in the programs' library folder,
// which their run path names, and hands out one table of functions through
// one exported function. The table starts with two 32-bit fields, its own
// size and the interface version of the module's build, which are checked
// before anything else of it is read.
#pragma once

#include <cstdint>
#include <string>

namespace qvx {

// The table that the module `file_name`'s exported function `symbol` gives,
// loading the module on the first call (from any thread). Before the module
// is opened its file is checked: a file cut short (whose program headers
// point past its end) would be mapped and then fault at its first use. The
// table must be at least `table_size` bytes and of `version`, and every
// entry behind its head up to `table_size` (function pointers, and nothing
// else) must be set.
// Null, with *err set to one line "cannot load FILE_NAME: REASON", when the
// module is missing, damaged, of another interface version, lacks the
// function or has an empty entry in its table; a module that failed is tried again by the next
// call.
const void* LoadModuleTable(const char* file_name, const char* symbol, std::uint32_t table_size,
                            std::uint32_t version, std::string* err);

// The same, typed: `Table` must start with the size and the version, and
// hold nothing but function pointers after them.
template <typename Table>
const Table* LoadModuleTable(const char* file_name, const char* symbol, std::uint32_t version,
                             std::string* err) {
  return static_cast<const Table*>(
      LoadModuleTable(file_name, symbol, static_cast<std::uint32_t>(sizeof(Table)), version, err));
}

// Whether an earlier call has loaded the module `file_name`.
bool ModuleLoaded(const char* file_name);

// Why the file `path` can't be a module the loader may open safely, or
// empty when it can: it must be a regular ELF file of this machine's class,
// byte order and architecture, whose program headers, and every segment they
// map or the dynamic section, lie within the file.
std::string ModuleFileProblem(const std::string& path);

}  // namespace qvx
