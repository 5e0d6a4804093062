// The program's own module: the code that needs libcurl and libarchive,
// loaded on its first use so that the programs start without those libraries
// and everything they bring in. The module lies in the programs' library
// folder, which their run path names.
#pragma once

#include <string>

namespace qvx {

inline constexpr char kModuleFileName[] = "libqvxkeywords-io.so";

// The address of the module's function `symbol`, loading the module on the
// first call (from any thread). Null, with *err set to one line
// "cannot load ...", when the module or the function is missing.
void* ModuleFunction(const char* symbol, std::string* err);

// Whether an earlier call has loaded the module.
bool ModuleLoaded();

}  // namespace qvx
