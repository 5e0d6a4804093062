// Tells when the interpreter's source files may have changed on disk (a
// Download in the window, `download` from the command line, a `git pull`),
// without polling. Each source's folder is watched (inotify), and so is every
// folder on its path, for the one name that leads on to the sources: the
// watch follows the path, not a folder's inode. A folder that can't be
// watched (missing, a symlink loop, unreadable, anything) is waited for from
// the nearest folder above it that can; a folder moved aside and a new tree
// put in its place re-arm the watches by path.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qvx {

class SourceWatch {
 public:
  // Adds one inotify watch, as inotify_add_watch does (the seam tests use).
  using AddWatch = std::function<int(int fd, const std::string& path, std::uint32_t mask)>;

  // `files` are file-system names; an empty one is passed over.
  explicit SourceWatch(std::vector<std::string> files, AddWatch add_watch = {});
  ~SourceWatch();
  SourceWatch(const SourceWatch&) = delete;
  SourceWatch& operator=(const SourceWatch&) = delete;

  // The descriptor to wait on for reading; -1 when the system has no watch
  // to give (the keyword list then stays as first read).
  int fd() const { return fd_; }

  // Reads the waiting events. True when one of them may concern a source
  // file; the watches then follow folders that came, went or changed.
  bool TakeEvents();

  // The folders watched now, for tests.
  std::vector<std::string> WatchedFolders() const;

 private:
  // What a watch is for: a source folder (its files' names count) or a
  // folder on a source's path (the one name that leads on counts).
  struct Role {
    int wd;
    std::string folder;
    bool source_folder;
    std::string next;  // on the path: the name of the folder below
  };
  void Arm();
  bool Concerns(const Role& role, std::uint32_t mask, const char* name, bool* rearm) const;

  std::vector<std::string> files_;
  std::vector<std::string> folders_;  // of the files, one each
  std::vector<Role> roles_;
  AddWatch add_watch_;
  int fd_ = -1;
};

}  // namespace qvx
