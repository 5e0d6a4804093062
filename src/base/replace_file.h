// The one writer for every file the program replaces: the command line's
// -o, install and uninstall, and the unpacking. A file is replaced whole or
// not at all.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "base/file_io.h"

namespace qvx {

// One replacement in progress. The new bytes go to a temporary file beside
// the target (temporary_files.h: in the same folder, so the rename stays on
// one file system, and locked while it is written, so no sweep takes it); every write is checked,
// and Commit() flushes the data to the disk with fsync before it renames the temporary file over
// the target. Until then the target keeps its old bytes, and whatever fails (a full disk, a size
// limit, a kill) leaves it so: a FileReplacement that is destroyed without a successful Commit()
// removes its temporary file.
//
// The replaced file keeps the old file's permissions, and its owner and
// group where the process may set them; a new file gets 0666 less the
// umask, as open() would give. Whatever stands at the target is replaced:
// a link there is replaced by the file, never followed, so a caller that
// must not replace a link or a folder checks first, and one that writes
// through links (the command line's -o, install) names the link's final
// target (FinalName).
class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement() { Abandon(); }
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Makes the temporary file for `path` (a native path). False, with `err`
  // set to the reason (the errno's words), when it can't be made: the
  // folder is missing or can't be written. After a failure of any call
  // here, errno holds the error the words are of.
  bool Begin(const std::string& path, std::string* err);

  // The temporary file, for callers that write into it themselves (with
  // WriteAll); invalid before Begin().
  int fd() const { return file_.get(); }

  // Adds `bytes` to the new content. False, with `err` set, when they could
  // not all be written.
  bool Append(std::string_view bytes, std::string* err);

  // Flushes, closes and renames the new content over the target. False,
  // with `err` set, when any of that failed: the target then keeps its old
  // bytes and the temporary file is gone.
  bool Commit(std::string* err);

  // Drops the new content: the temporary file is removed, the target stays
  // as it was. Nothing happens when nothing was begun or all was committed.
  void Abandon();

 private:
  std::string target_;
  std::string temporary_;
  UniqueFd file_;
};

// Replaces the file at `path` with `bytes` through a FileReplacement. False,
// with `err` set to the reason (the errno's words, "no space left on
// device"), when the file could not be replaced: it then holds its old bytes,
// or stays absent.
bool ReplaceFile(const std::string& path, std::string_view bytes, std::string* err);

// Follows the links that start at `path` to the name at their end, also
// where the last one leads nowhere yet: writing there keeps every link as it
// was. Returns 0, or the errno (ELOOP for a circle of links); `path` is then
// left at the last name reached.
int FinalName(std::string* path);

}  // namespace qvx
