#include "base/load_module.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>

namespace qvx {
namespace {

std::mutex module_mutex;
void* module_handle = nullptr;  // guarded by module_mutex; never closed
std::atomic<bool> module_loaded{false};

}  // namespace

void* ModuleFunction(const char* symbol, std::string* err) {
  std::lock_guard<std::mutex> lock(module_mutex);
  if (module_handle == nullptr) {
    // The name alone: the dynamic loader looks in the program's run path.
    module_handle = dlopen(kModuleFileName, RTLD_NOW | RTLD_LOCAL);
    if (module_handle == nullptr) {
      const char* why = dlerror();
      if (err != nullptr) {
        *err = std::string("cannot load ") + kModuleFileName + ": " + (why ? why : "unknown error");
      }
      return nullptr;
    }
    module_loaded = true;
  }
  void* function = dlsym(module_handle, symbol);
  if (function == nullptr && err != nullptr) {
    *err = std::string("cannot load ") + symbol + " from " + kModuleFileName;
  }
  return function;
}

bool ModuleLoaded() { return module_loaded; }

}  // namespace qvx
