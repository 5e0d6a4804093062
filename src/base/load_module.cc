#include "base/load_module.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "base/error_text.h"
#include "base/file_io.h"

// The program's own ELF header, which the linker places before its first
// segment.
extern "C" const ElfW(Ehdr) __ehdr_start __attribute__((weak, visibility("hidden")));

namespace qvx {
namespace {

std::mutex module_mutex;
// The modules loaded so far by file name; guarded by module_mutex, never
// closed.
std::map<std::string, void*>& LoadedModules() {
  static std::map<std::string, void*> modules;
  return modules;
}

// The module's path in the first folder of the program's library search
// path (its run path, with $ORIGIN resolved) that holds it; empty if none
// does. The loader would search the same folders for the bare name, but it
// takes the run path of the object that calls dlopen, and a sanitizer's
// runtime, which wraps dlopen, has none.
std::string FindModule(const char* file_name) {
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
    std::string path = std::string(info->dls_serpath[i].dls_name) + '/' + file_name;
    if (::access(path.c_str(), F_OK) == 0) return path;
  }
  return {};
}

// Reads exactly `size` bytes at `offset`; false when the file has fewer.
bool ReadAt(int fd, void* data, std::size_t size, off_t offset) {
  auto* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::pread(fd, bytes, size, offset);
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

// The ELF header of an object this program could load: its own class, byte
// order and machine.
constexpr unsigned char kOwnClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kOwnData =
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

std::uint16_t OwnMachine() {
  // The machine of the program itself, as its own header in memory says.
  return &__ehdr_start != nullptr ? __ehdr_start.e_machine : EM_NONE;
}

// Whether [offset, offset + size) lies within a file of `file_size` bytes.
bool Within(std::uint64_t offset, std::uint64_t size, std::uint64_t file_size) {
  return offset <= file_size && size <= file_size - offset;
}

}  // namespace

std::string ModuleFileProblem(const std::string& path) {
  const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!file.valid()) return ErrnoText(errno);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return ErrnoText(errno);
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  const auto file_size = static_cast<std::uint64_t>(info.st_size);
  ElfW(Ehdr) header{};
  if (!ReadAt(file.get(), &header, sizeof header, 0)) return "the file is cut short";
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return "not a shared object";
  if (header.e_ident[EI_CLASS] != kOwnClass || header.e_ident[EI_DATA] != kOwnData ||
      header.e_type != ET_DYN || (OwnMachine() != EM_NONE && header.e_machine != OwnMachine())) {
    return "a shared object for another machine";
  }
  if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0 ||
      !Within(header.e_phoff, std::uint64_t{header.e_phnum} * sizeof(ElfW(Phdr)), file_size)) {
    return "the file is cut short (its program headers are missing)";
  }
  std::vector<ElfW(Phdr)> segments(header.e_phnum);
  if (!ReadAt(file.get(), segments.data(), segments.size() * sizeof(ElfW(Phdr)),
              static_cast<off_t>(header.e_phoff))) {
    return "the file is cut short (its program headers are missing)";
  }
  for (const ElfW(Phdr) & segment : segments) {
    if ((segment.p_type == PT_LOAD || segment.p_type == PT_DYNAMIC) &&
        !Within(segment.p_offset, segment.p_filesz, file_size)) {
      return "the file is cut short (" + std::to_string(file_size) + " bytes; its segments need " +
             std::to_string(segment.p_offset + segment.p_filesz) + ")";
    }
  }
  return {};
}

const void* LoadModuleTable(const char* file_name, const char* symbol, std::uint32_t table_size,
                            std::uint32_t version, std::string* err) {
  const auto fail = [&](const std::string& why) -> const void* {
    if (err != nullptr) *err = std::string("cannot load ") + file_name + ": " + why;
    return nullptr;
  };
  std::lock_guard<std::mutex> lock(module_mutex);
  void*& handle = LoadedModules()[file_name];
  if (handle == nullptr) {
    const std::string path = FindModule(file_name);
    if (!path.empty()) {
      const std::string problem = ModuleFileProblem(path);
      if (!problem.empty()) return fail(problem);
    }
    // Without a folder that holds it, the bare name gets the loader's own
    // reason for the failure.
    void* opened = dlopen(path.empty() ? file_name : path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (opened == nullptr) {
      const char* why = dlerror();
      return fail(why != nullptr ? why : "unknown error");
    }
    handle = opened;
  }
  using Getter = const void* (*)();
  const auto getter = reinterpret_cast<Getter>(dlsym(handle, symbol));
  if (getter == nullptr) {
    return fail(std::string("it has no ") + symbol + " (a module of another program or build)");
  }
  const void* table = getter();
  // The size and the version are read before anything else of the table.
  std::uint32_t head[2] = {};
  if (table == nullptr) return fail(std::string(symbol) + " gives no table");
  std::memcpy(head, table, sizeof head);
  if (head[1] != version) {
    return fail("interface version " + std::to_string(head[1]) + ", this program needs " +
                std::to_string(version) + " (a module of another build)");
  }
  if (head[0] < table_size) {
    return fail("its table has " + std::to_string(head[0]) + " bytes, this program needs " +
                std::to_string(table_size) + " (a module of another build)");
  }
  // Every entry behind the head is a function the programs call without
  // asking first: a null one is refused here, not met as a crash later.
  using Entry = void (*)();
  constexpr std::size_t kFirstEntry =
      (sizeof head + alignof(Entry) - 1) / alignof(Entry) * alignof(Entry);
  for (std::size_t at = kFirstEntry, index = 0; at + sizeof(Entry) <= table_size;
       at += sizeof(Entry), ++index) {
    Entry entry = nullptr;
    std::memcpy(&entry, static_cast<const char*>(table) + at, sizeof entry);
    if (entry == nullptr) {
      return fail("entry " + std::to_string(index) +
                  " of its table is empty (a module of another build)");
    }
  }
  return table;
}

bool ModuleLoaded(const char* file_name) {
  std::lock_guard<std::mutex> lock(module_mutex);
  const auto found = LoadedModules().find(file_name);
  return found != LoadedModules().end() && found->second != nullptr;
}

}  // namespace qvx
