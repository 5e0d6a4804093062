#include "retrieval/extract_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <string>

#include "base/file_io.h"
#include "base/native_path.h"
#include "base/path_parts.h"
#include "retrieval/zip_reader.h"

namespace qvx {
namespace {

// Names that would leave the base folder: absolute ones ("/x", "\x", "C:x")
// and any with a ".." part, whichever separators surround it.
bool EscapesBaseFolder(std::u16string_view name) {
  if (name.empty()) return false;
  if (IsPathSeparator(name[0])) return true;
  if (name.size() >= 2 && name[1] == u':' &&
      ((name[0] >= u'A' && name[0] <= u'Z') || (name[0] >= u'a' && name[0] <= u'z'))) {
    return true;
  }
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !IsPathSeparator(name[end])) ++end;
    if (name.substr(start, end - start) == u"..") return true;
    start = end + 1;
  }
  return false;
}

// A file the extraction must leave alone, by device and inode.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool known = false;
  bool Is(const struct stat& info) const {
    return known && info.st_dev == device && info.st_ino == inode;
  }
};

FileIdentity IdentityOf(const std::string& name) {
  struct stat info {};
  if (name.empty() || ::stat(name.c_str(), &info) != 0) return {};
  return {info.st_dev, info.st_ino, true};
}

// Writes the data of the entry `reader` delivered last to `fd`, straight
// from the reader's own blocks (for a packed entry its inflate buffer of a few
// hundred KiB, for a stored one its read-ahead), so no entry is ever held
// whole and no byte is copied twice on its way to the file. A gap between
// blocks, which a sparse entry would have, is written as zeros, as
// archive_read_data would give it. Returns the bytes written, or -1 when the
// data can't be read or written.
int64_t CopyEntryData(archive* reader, int fd) {
  static const char kZeros[64 * 1024] = {};
  int64_t total = 0;
  for (;;) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    const int result = archive_read_data_block(reader, &block, &size, &offset);
    if (result == ARCHIVE_EOF) return total;
    if (result != ARCHIVE_OK || offset < total) return -1;
    while (total < offset) {
      const size_t gap = static_cast<size_t>(std::min<int64_t>(offset - total, sizeof kZeros));
      if (WriteAll(fd, kZeros, gap) != gap) return -1;
      total += static_cast<int64_t>(gap);
    }
    if (WriteAll(fd, static_cast<const char*>(block), size) != size) return -1;
    total += static_cast<int64_t>(size);
  }
}

// Copies the data of `entry`, the entry `reader` delivered last, into a new
// or replaced regular file at `target`; an existing link there is not
// followed. Returns the bytes written, or -1 when no file was left: the entry
// is marked as a directory, the file can't be created (its folder is missing,
// a folder, a link or another non-regular file stands there), the target is
// one of the `kept` files (the archive being read, whose replacing would cut
// the reader's own input, and the settings file in use), or the data can't
// be read or written (the partial file is deleted).
int64_t WriteEntry(archive* reader, archive_entry* entry, std::u16string_view target,
                   std::initializer_list<FileIdentity> kept) {
  if (archive_entry_filetype(entry) == AE_IFDIR) return -1;

  // Never through a link at the target: it could point outside the base
  // folder. Non-blocking so that a FIFO standing there can't hang the window.
  // The old content goes only once the target has proved to be a plain file.
  const std::string name = NativePath(target);
  struct stat info {};
  UniqueFd file = OpenRegularFile(name, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK, 0644, &info);
  if (!file.valid()) return -1;  // anything else standing there is not ours to delete
  for (const FileIdentity& keep : kept) {
    if (keep.Is(info)) return -1;
  }

  // A new file is empty already. Cutting it all the same would make the file
  // system write its data out at close, as it does for any file cut to
  // nothing and written again, and so slow every file of the archive.
  int64_t total = info.st_size == 0 || ::ftruncate(file.get(), 0) == 0 ? 0 : -1;
  if (total == 0) total = CopyEntryData(reader, file.get());
  if (!file.Close()) total = -1;
  if (total < 0) ::unlink(name.c_str());
  return total;
}

// One entry of the loop: a folder level for a name ending with a separator,
// a file for any other name; names that would leave the base folder are
// passed over.
void ExtractEntry(archive* reader, archive_entry* entry, std::u16string_view base_folder,
                  std::initializer_list<FileIdentity> kept) {
  const std::u16string name = ZipEntryName(entry);
  // A nameless entry would stand for the base folder itself.
  if (name.empty() || EscapesBaseFolder(name)) return;
  std::u16string target(base_folder);
  target += name;
  if (FilePart(target).empty()) {
    CreateDirectoryLevel(PathPart(target));
  } else {
    WriteEntry(reader, entry, target, kept);
  }
}

}  // namespace

bool CreateDirectoryLevel(std::u16string_view path) {
  while (!path.empty() && (path.back() == u' ' || IsPathSeparator(path.back()))) {
    path.remove_suffix(1);
  }
  if (path.empty()) return false;
  return ::mkdir(NativePath(path).c_str(), 0755) == 0;
}

bool ExtractArchive(std::u16string_view archive_path, std::u16string_view base_folder,
                    const ExtractOptions& options, std::string* err) {
  const auto fail = [err](std::string why) {
    if (err != nullptr) *err = std::move(why);
    return false;
  };
  // libarchive reads standard input for an empty file name.
  const std::string archive_name = NativePath(archive_path);
  if (archive_name.empty()) return fail("no archive named");

  const FileIdentity archive_file = IdentityOf(archive_name);
  if (!archive_file.known) return fail(std::strerror(errno));
  const FileIdentity settings_file = IdentityOf(options.settings_file);

  const ZipReader reader = NewZipReader();
  if (!reader) return fail("out of memory");
  if (!OpenZipFile(reader.get(), archive_name, err)) return false;

  archive_entry* entry = nullptr;
  std::uint64_t entries_done = 0;
  for (;;) {
    const int status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) return true;
    // A warning here means the entry's name could not be converted: the
    // name can't be trusted, so the entry is passed over and the extraction
    // goes on with the next one.
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
      return fail(ZipErrorText(reader.get(), "damaged archive"));
    }
    if (status == ARCHIVE_OK) {
      ExtractEntry(reader.get(), entry, base_folder, {archive_file, settings_file});
    }
    ++entries_done;
    if (options.on_entry && !options.on_entry(entries_done)) return fail("cancelled");
  }
}

}  // namespace qvx
