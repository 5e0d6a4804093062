#include "io/extract_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <set>
#include <string>

#include "base/create_directory_level.h"
#include "base/error_text.h"
#include "base/file_io.h"
#include "base/native_path.h"
#include "base/path_parts.h"
#include "base/replace_file.h"
#include "base/temporary_files.h"
#include "base/text_codec.h"
#include "io/zip_reader.h"

namespace qvx::io {
namespace {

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

// How far an entry may expand: past kExpansionFloor bytes, no more than
// kMaxExpansion times the packed bytes read for it. Source text deflates to
// a fifth or a tenth of its size, so no real source comes near; a run of one
// byte deflates a thousandfold, which is what an archive built to fill the
// disk holds.
constexpr std::int64_t kExpansionFloor = 64 << 20;
constexpr std::int64_t kMaxExpansion = 200;
// Packed bytes the reader may hold ahead of the data it has given out.
constexpr std::int64_t kReadAhead = 256 << 10;

// How one entry ended.
enum class Outcome {
  kDone,        // written, made, or passed over without a word
  kPassedOver,  // passed over with a reason: the old file stays, the unpacking goes on
  kStop,        // the unpacking stops here: a cancel, a full disk, a write error
};

struct EntryEnd {
  Outcome outcome = Outcome::kDone;
  std::string reason;
  int cause = QVX_IO_CAUSE_OTHER;  // why it stopped
};

EntryEnd PassedOver(std::string reason) { return {Outcome::kPassedOver, std::move(reason)}; }
// A write that failed with `error` stops the unpacking; a full disk is a
// cause of its own.
EntryEnd WriteFailed(int error) {
  if (error == 0) error = EIO;
  return {Outcome::kStop, ErrnoText(error),
          error == ENOSPC || error == EDQUOT ? QVX_IO_CAUSE_DISK_FULL : QVX_IO_CAUSE_FILE};
}

// What one extraction shares between its entries.
struct Run {
  archive* reader;
  const QvxIoExtractOptions& options;
  std::array<FileIdentity, 2> kept;
  QvxIoExtractCounts counts;
  // The folders whose leftover temporary files have been removed.
  std::set<std::string> swept;
};

// Whether the entry's target, by its last part, is one of the names no
// entry may write: the download's lock and temporary files, and the
// temporary files of the file writer.
bool IsKeptName(const Run& run, std::string_view file_name) {
  if (IsTemporaryName(file_name)) return true;
  for (size_t i = 0; i < run.options.kept_count; ++i) {
    const char* kept = run.options.kept_names[i];
    if (kept != nullptr && file_name == kept) return true;
  }
  return false;
}

// The file's folder as a file-system name ending with "/", or empty for the
// working directory.
std::string FolderOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// Writes the data of the entry the reader delivered last to `fd`, straight
// from the reader's own blocks, so no entry is ever held whole and no byte
// is copied twice. A gap between blocks, which a sparse entry would have, is
// written as zeros. Between blocks the progress callback is asked, so a
// cancel takes effect inside one large entry too, and the expansion is
// checked. Data that can't be read or expands past the bound passes the
// entry over; a write that fails or a cancel stops the unpacking.
EntryEnd CopyEntryData(Run& run, int fd) {
  static const char kZeros[64 * 1024] = {};
  const std::int64_t packed_start = archive_filter_bytes(run.reader, -1);
  std::int64_t total = 0;
  for (;;) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    const int result = archive_read_data_block(run.reader, &block, &size, &offset);
    if (result == ARCHIVE_EOF) return {};
    if (result != ARCHIVE_OK || offset < total) {
      return PassedOver("its data can't be read (" +
                        ZipErrorText(run.reader, "damaged or packed in an unknown way") + ")");
    }
    errno = 0;
    while (total < offset) {
      const size_t gap = static_cast<size_t>(std::min<int64_t>(offset - total, sizeof kZeros));
      if (WriteAll(fd, kZeros, gap) != gap) break;
      total += static_cast<int64_t>(gap);
    }
    if (total < offset || WriteAll(fd, static_cast<const char*>(block), size) != size) {
      return WriteFailed(errno);
    }
    total += static_cast<int64_t>(size);
    const std::int64_t packed = archive_filter_bytes(run.reader, -1) - packed_start;
    if (total > kExpansionFloor && total > kMaxExpansion * (packed + kReadAhead)) {
      return PassedOver("it expands more than 200 times its packed size");
    }
    if (run.options.on_entry != nullptr &&
        run.options.on_entry(run.options.entry_context, run.counts.entries) == 0) {
      return {Outcome::kStop, "cancelled", QVX_IO_CAUSE_CANCELLED};
    }
  }
}

// Replaces the file at `name` with the data of `entry`, the entry the reader
// delivered last, through the one file writer: a temporary file beside the
// target, renamed over it once whole and on the disk, so that whatever stops
// it (damaged data, a full disk, a kill) the old file stays as it was, and a
// replaced file keeps its mode and owner. Passed over without a word: an
// entry marked as a directory, a target whose folder is missing or can't be
// written, a target where a folder, a link or another non-regular file
// stands (a link is never followed), the `kept` files (the archive being
// read, the settings file in use) and the kept names. Passed over with a
// reason: a write-protected file, and data that can't be read.
EntryEnd WriteEntry(Run& run, archive_entry* entry, const std::string& name) {
  if (archive_entry_filetype(entry) == AE_IFDIR) return {};
  const std::string folder = FolderOf(name);
  if (IsKeptName(run, std::string_view(name).substr(folder.size()))) return {};
  struct stat old {};
  if (::lstat(name.c_str(), &old) == 0) {
    if (!S_ISREG(old.st_mode)) return {};  // anything else standing there is not ours
    for (const FileIdentity& keep : run.kept) {
      if (keep.Is(old)) return {};
    }
    // A file without write permission is the user's choice to keep it,
    // also for a user who could replace it anyway.
    if ((old.st_mode & 0222) == 0 || ::access(name.c_str(), W_OK) != 0) {
      return PassedOver("it is write-protected");
    }
  }
  // Leftovers of a run that was killed while it wrote into this folder.
  if (run.swept.insert(folder).second) RemoveTemporaryFiles(folder);

  FileReplacement replacement;
  std::string why;
  if (!replacement.Begin(name, &why)) {
    // A folder that is missing or can't be written passes the entry over;
    // a disk without room stops the unpacking as a failed write does.
    if (errno == ENOSPC || errno == EDQUOT) return WriteFailed(errno);
    return {};
  }
  EntryEnd end = CopyEntryData(run, replacement.fd());
  if (end.outcome != Outcome::kDone) return end;
  if (!replacement.Commit(&why)) return WriteFailed(errno);
  ++run.counts.written;
  return {};
}

// "1 entry", "2 entries".
std::string EntriesText(std::uint64_t count) {
  return std::to_string(count) + (count == 1 ? " entry" : " entries");
}

// One entry of the loop: a folder level for a name ending with a separator,
// a file for any other name; names that would leave the base folder are
// passed over. False, with `reason` and `cause` set, when the unpacking must
// stop here.
bool ExtractEntry(Run& run, archive_entry* entry, std::u16string_view base_folder,
                  std::string* reason, int* cause) {
  const std::u16string name = ZipEntryName(entry);
  // A nameless entry would stand for the base folder itself.
  if (name.empty() || LeavesBaseFolder(name)) return true;
  std::u16string target(base_folder);
  target += name;
  if (FilePart(target).empty()) {
    if (CreateDirectoryLevel(PathPart(target))) ++run.counts.written;
    return true;
  }
  const EntryEnd end = WriteEntry(run, entry, NativePath(target));
  switch (end.outcome) {
    case Outcome::kDone:
      return true;
    case Outcome::kPassedOver:
      if (run.options.on_passed_over != nullptr) {
        run.options.on_passed_over(run.options.passed_over_context, ToUtf8(name).c_str(),
                                   end.reason.c_str());
      }
      return true;
    case Outcome::kStop:
      break;
  }
  *cause = end.cause;
  *reason = end.cause == QVX_IO_CAUSE_CANCELLED
                ? end.reason
                : "unpacking stopped at '" + ToUtf8(name) + "': " + end.reason + " (" +
                      EntriesText(run.counts.written) + " written before it)";
  return false;
}

}  // namespace

bool ExtractArchive(const std::string& archive_name, std::u16string_view base_folder,
                    const QvxIoExtractOptions& options, QvxIoFailure* failure, std::string* err) {
  const auto fail = [failure, err](std::string why, int cause = QVX_IO_CAUSE_OTHER) {
    if (failure != nullptr) *failure = {cause, 0};
    if (err != nullptr) *err = std::move(why);
    return false;
  };
  QvxIoExtractCounts ignored;
  QvxIoExtractCounts& counts = options.counts != nullptr ? *options.counts : ignored;
  counts = {};
  // libarchive reads standard input for an empty file name.
  if (archive_name.empty()) return fail("no archive named");

  const FileIdentity archive_file = IdentityOf(archive_name);
  if (!archive_file.known) return fail(ErrnoText(errno), QVX_IO_CAUSE_FILE);
  const FileIdentity settings_file =
      IdentityOf(options.settings_file != nullptr ? options.settings_file : "");

  const ZipReader reader = NewZipReader();
  if (!reader) return fail("out of memory");
  std::string why;
  if (!OpenZipFile(reader.get(), archive_name, &why)) return fail(why, QVX_IO_CAUSE_NOT_ZIP);

  Run run{reader.get(), options, {archive_file, settings_file}, {}, {}};
  const auto done = [&](bool ok) {
    counts = run.counts;
    return ok;
  };
  archive_entry* entry = nullptr;
  for (;;) {
    const int status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) return done(true);
    // A warning here means the entry's name could not be converted: the
    // name can't be trusted, so the entry is passed over (and counted) and
    // the extraction goes on with the next one.
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
      return done(fail("unpacking stopped: " + ZipErrorText(reader.get(), "damaged archive") +
                           " (" + EntriesText(run.counts.written) + " written before it)",
                       QVX_IO_CAUSE_NOT_ZIP));
    }
    if (status == ARCHIVE_WARN) {
      ++run.counts.unreadable_names;
    } else {
      std::string reason;
      int cause = QVX_IO_CAUSE_OTHER;
      if (!ExtractEntry(run, entry, base_folder, &reason, &cause)) {
        return done(fail(reason, cause));
      }
    }
    ++run.counts.entries;
    if (options.on_entry != nullptr &&
        options.on_entry(options.entry_context, run.counts.entries) == 0) {
      return done(fail("cancelled", QVX_IO_CAUSE_CANCELLED));
    }
  }
}

}  // namespace qvx::io
