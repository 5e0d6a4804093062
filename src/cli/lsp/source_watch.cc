#include "cli/lsp/source_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace qvx {

namespace {

// Events on a source's own folder that can change what a source holds.
constexpr std::uint32_t kFolderEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE |
                                        IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
// Events on a parent that can make the missing folder appear.
constexpr std::uint32_t kParentEvents = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

std::string FolderOf(const std::string& file) {
  const std::size_t slash = file.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return file.substr(0, slash);
}

std::string ParentOf(const std::string& folder) {
  if (folder == "/" || folder == ".") return folder;
  std::string trimmed = folder;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const std::size_t slash = trimmed.rfind('/');
  if (slash == std::string::npos) return trimmed == ".." ? trimmed : ".";
  if (slash == 0) return "/";
  return trimmed.substr(0, slash);
}

}  // namespace

SourceWatch::SourceWatch(std::vector<std::string> files) {
  for (std::string& file : files) {
    if (file.empty()) continue;
    const std::string folder = FolderOf(file);
    if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end()) {
      folders_.push_back(folder);
    }
    files_.push_back(std::move(file));
  }
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  Arm();
}

SourceWatch::~SourceWatch() {
  if (fd_ >= 0) ::close(fd_);
}

void SourceWatch::Arm() {
  if (fd_ < 0) return;
  for (int watch : watches_) inotify_rm_watch(fd_, watch);
  watches_.clear();
  for (const std::string& folder : folders_) {
    int watch = inotify_add_watch(fd_, folder.c_str(), kFolderEvents | IN_ONLYDIR);
    // A missing folder: its nearest existing parent tells when it comes.
    for (std::string parent = folder; watch < 0 && (errno == ENOENT || errno == ENOTDIR);) {
      const std::string next = ParentOf(parent);
      if (next == parent) break;
      parent = next;
      watch = inotify_add_watch(fd_, parent.c_str(), kParentEvents | IN_ONLYDIR);
    }
    if (watch >= 0) watches_.push_back(watch);
  }
}

bool SourceWatch::TakeEvents() {
  if (fd_ < 0) return false;
  alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
  bool relevant = false;
  bool rearm = false;
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      const char* name = buffer + at + sizeof event;
      at += static_cast<ssize_t>(sizeof event + event.len);
      // Removing the old watches in Arm queues an IN_IGNORED for each: those
      // are not news.
      if ((event.mask & IN_IGNORED) &&
          std::find(watches_.begin(), watches_.end(), event.wd) == watches_.end()) {
        continue;
      }
      if (event.mask & (IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF | IN_CREATE | IN_IGNORED)) {
        rearm = true;
        relevant = true;
        continue;
      }
      if (event.len == 0) {
        relevant = true;
        continue;
      }
      // Only the sources' own names count in their folders; in a parent
      // folder whatever came may be the missing one.
      for (const std::string& file : files_) {
        const std::size_t slash = file.rfind('/');
        const char* base = file.c_str() + (slash == std::string::npos ? 0 : slash + 1);
        if (std::strcmp(base, name) == 0) relevant = true;
      }
      if (event.mask & IN_MOVED_TO) rearm = true;
      if (rearm) relevant = true;
    }
  }
  if (rearm) Arm();
  return relevant;
}

}  // namespace qvx
