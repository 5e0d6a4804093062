#include "base/temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace qvx {

bool IsTemporaryName(std::string_view name, std::string_view pattern) {
  constexpr std::string_view kXs = "XXXXXX";
  if (pattern.size() < kXs.size() || pattern.substr(pattern.size() - kXs.size()) != kXs) {
    return name == pattern;
  }
  const std::string_view prefix = pattern.substr(0, pattern.size() - kXs.size());
  if (name.size() != pattern.size() || name.substr(0, prefix.size()) != prefix) return false;
  for (const char c : name.substr(prefix.size())) {
    const bool letter_or_digit =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter_or_digit) return false;
  }
  return true;
}

void RemoveTemporaryFiles(const std::string& folder, std::string_view pattern) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(),
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return;
  struct CloseDir {
    void operator()(DIR* dir) const { ::closedir(dir); }
  };
  const std::unique_ptr<DIR, CloseDir> dir(::fdopendir(fd));
  if (!dir) {
    ::close(fd);
    return;
  }
  while (const dirent* entry = ::readdir(dir.get())) {
    if (!IsTemporaryName(entry->d_name, pattern)) continue;
    struct stat info {};
    if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) {
      ::unlinkat(fd, entry->d_name, 0);
    }
  }
}

}  // namespace qvx
