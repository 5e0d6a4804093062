#include "base/load_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <mutex>

namespace qvx {
namespace {

std::mutex module_mutex;
void* module_handle = nullptr;  // guarded by module_mutex; never closed

// The module's path in the first folder of the program's library search
// path (its run path, with $ORIGIN resolved) that holds it; empty if none
// does. The loader would search the same folders for the bare name, but it
// takes the run path of the object that calls dlopen, and a sanitizer's
// runtime, which wraps dlopen, has none.
std::string FindModule() {
  struct Close {
    void operator()(void* handle) const { dlclose(handle); }
  };
  const std::unique_ptr<void, Close> handle(dlopen(nullptr, RTLD_NOW));
  void* program = handle.get();
  Dl_serinfo size;
  if (program == nullptr || dlinfo(program, RTLD_DI_SERINFOSIZE, &size) != 0) return {};
  const std::unique_ptr<Dl_serinfo, decltype(&std::free)> info(
      static_cast<Dl_serinfo*>(std::malloc(size.dls_size)), &std::free);
  if (info == nullptr || dlinfo(program, RTLD_DI_SERINFOSIZE, info.get()) != 0 ||
      dlinfo(program, RTLD_DI_SERINFO, info.get()) != 0) {
    return {};
  }
  for (unsigned i = 0; i < info->dls_cnt; ++i) {
    std::string path = std::string(info->dls_serpath[i].dls_name) + '/' + kModuleFileName;
    if (::access(path.c_str(), F_OK) == 0) return path;
  }
  return {};
}

}  // namespace

void* ModuleFunction(const char* symbol, std::string* err) {
  std::lock_guard<std::mutex> lock(module_mutex);
  if (module_handle == nullptr) {
    const std::string path = FindModule();
    // Without a folder that holds it, the bare name gets the loader's own
    // reason for the failure.
    module_handle = dlopen(path.empty() ? kModuleFileName : path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module_handle == nullptr) {
      const char* why = dlerror();
      if (err != nullptr) {
        *err = std::string("cannot load ") + kModuleFileName + ": " + (why ? why : "unknown error");
      }
      return nullptr;
    }
  }
  void* function = dlsym(module_handle, symbol);
  if (function == nullptr && err != nullptr) {
    *err = std::string("cannot load ") + symbol + " from " + kModuleFileName;
  }
  return function;
}

bool ModuleLoaded() {
  std::lock_guard<std::mutex> lock(module_mutex);
  return module_handle != nullptr;
}

}  // namespace qvx
