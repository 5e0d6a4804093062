#include "cli/lsp/source_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace qvx {

namespace {

// Events on a source's own folder that can change what a source holds.
constexpr std::uint32_t kFolderEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE |
                                        IN_CREATE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
// Events on a folder of the path that can make the next folder come, go,
// become readable or be replaced.
constexpr std::uint32_t kPathEvents =
    IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

std::string FolderOf(const std::string& file) {
  const std::size_t slash = file.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return file.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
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

SourceWatch::SourceWatch(std::vector<std::string> files, AddWatch add_watch)
    : add_watch_(std::move(add_watch)) {
  if (!add_watch_) {
    add_watch_ = [](int fd, const std::string& path, std::uint32_t mask) {
      return inotify_add_watch(fd, path.c_str(), mask);
    };
  }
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
  for (const Role& role : roles_) inotify_rm_watch(fd_, role.wd);
  roles_.clear();
  // A folder met twice (two sources, or one folder above another) keeps one
  // watch with the events of both.
  const auto add = [this](const std::string& folder, std::uint32_t events, bool source,
                          std::string next) {
    const int wd = add_watch_(fd_, folder, events | IN_ONLYDIR | IN_MASK_ADD);
    if (wd >= 0) roles_.push_back({wd, folder, source, std::move(next)});
  };
  for (const std::string& folder : folders_) {
    add(folder, kFolderEvents, true, {});
    // Every folder above it too, whether or not the ones below it can be
    // watched: the nearest that can tells when the next one changes.
    for (std::string below = folder, above = ParentOf(folder); above != below;
         below = above, above = ParentOf(above)) {
      add(above, kPathEvents, false, NameOf(below));
    }
  }
}

std::vector<std::string> SourceWatch::WatchedFolders() const {
  std::vector<std::string> folders;
  for (const Role& role : roles_) folders.push_back(role.folder);
  return folders;
}

bool SourceWatch::Concerns(const Role& role, std::uint32_t mask, const char* name,
                           bool* rearm) const {
  if (mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
    *rearm = true;
    return true;
  }
  if (!role.source_folder) {
    // The next folder of the path came, went, or changed its mode.
    if (name != nullptr && role.next == name) {
      *rearm = true;
      return true;
    }
    return false;
  }
  if (name == nullptr) return true;  // the folder itself changed (its mode)
  for (const std::string& file : files_) {
    if (FolderOf(file) == role.folder && NameOf(file) == name) return true;
  }
  return false;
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
      const char* name = event.len > 0 ? buffer + at + sizeof event : nullptr;
      at += static_cast<ssize_t>(sizeof event + event.len);
      if (event.mask & IN_Q_OVERFLOW) {
        rearm = relevant = true;
        continue;
      }
      bool ours = false;
      for (const Role& role : roles_) {
        if (role.wd != event.wd) continue;
        ours = true;
        if (Concerns(role, event.mask, name, &rearm)) relevant = true;
      }
      // Removing the old watches in Arm queues an IN_IGNORED for each: those
      // are not news. One of ours the system removed (its folder went) is.
      if (ours && (event.mask & IN_IGNORED)) rearm = relevant = true;
    }
  }
  if (rearm) Arm();
  return relevant;
}

}  // namespace qvx
