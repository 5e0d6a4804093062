// The program's own module: the code that needs libcurl, libarchive,
// yaml-cpp or toml++, loaded on its first use so that the programs start
// without those libraries and everything they bring in. The module lies in
// the programs' library folder, which their run path names, and hands out
// its functions as tables, one per layer that uses it.
#pragma once

#include <string>

namespace qvx {

inline constexpr char kModuleFileName[] = "libqvxkeywords-io.so";

// The address of the module's function `symbol`, loading the module on the
// first call (from any thread). Null, with *err set to one line
// "cannot load ...", when the module or the function is missing.
void* ModuleFunction(const char* symbol, std::string* err);

// The table the module's function `symbol` gives, loading the module on the
// first call; null with *err set as for ModuleFunction.
template <typename Table>
const Table* ModuleTable(const char* symbol, std::string* err) {
  using Getter = const Table* (*)();
  const auto getter = reinterpret_cast<Getter>(ModuleFunction(symbol, err));
  return getter != nullptr ? getter() : nullptr;
}

// Whether an earlier call has loaded the module.
bool ModuleLoaded();

}  // namespace qvx
