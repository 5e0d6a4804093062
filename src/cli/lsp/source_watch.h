// Tells when the interpreter's source files may have changed on disk (a
// Download in the window, `download` from the command line, a `git pull`),
// without polling: an inotify watch on each source's folder, or, while that
// folder does not exist, on its nearest existing parent folder.
#pragma once

#include <string>
#include <vector>

namespace qvx {

class SourceWatch {
 public:
  // `files` are file-system names; an empty one is passed over.
  explicit SourceWatch(std::vector<std::string> files);
  ~SourceWatch();
  SourceWatch(const SourceWatch&) = delete;
  SourceWatch& operator=(const SourceWatch&) = delete;

  // The descriptor to wait on for reading; -1 when the system has no watch
  // to give (the keyword list then stays as first read).
  int fd() const { return fd_; }

  // Reads the waiting events. True when one of them may concern a source
  // file; the watches then follow folders that came or went.
  bool TakeEvents();

 private:
  void Arm();

  std::vector<std::string> files_;
  std::vector<std::string> folders_;  // of the files, one each
  std::vector<int> watches_;
  int fd_ = -1;
};

}  // namespace qvx
