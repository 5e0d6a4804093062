#include "io/extract_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>

#include "base/create_directory_level.h"
#include "base/error_text.h"
#include "base/file_io.h"
#include "base/native_path.h"
#include "base/path_parts.h"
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

// The permissions of a new file, 0666 less the umask, as open() would give.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// What stopped the extraction part-way, if anything.
struct Stop {
  std::string reason;
  bool cancelled = false;
};

// What one extraction shares between its entries.
struct Run {
  archive* reader;
  const QvxIoExtractOptions& options;
  std::array<FileIdentity, 2> kept;
  mode_t file_mode;
  QvxIoExtractCounts counts;
};

// Writes the data of the entry `reader` delivered last to `fd`, straight
// from the reader's own blocks, so no entry is ever held whole and no byte
// is copied twice. A gap between blocks, which a sparse entry would have, is
// written as zeros. Between blocks the progress callback is asked, so a
// cancel takes effect inside one large entry too, and the expansion is
// checked. False, with `stop` set, when the entry can't be read or written
// whole.
bool CopyEntryData(Run& run, int fd, Stop& stop) {
  static const char kZeros[64 * 1024] = {};
  const std::int64_t packed_start = archive_filter_bytes(run.reader, -1);
  std::int64_t total = 0;
  for (;;) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    const int result = archive_read_data_block(run.reader, &block, &size, &offset);
    if (result == ARCHIVE_EOF) return true;
    if (result != ARCHIVE_OK || offset < total) {
      stop.reason = ZipErrorText(run.reader, "its data can't be read");
      return false;
    }
    errno = 0;
    while (total < offset) {
      const size_t gap = static_cast<size_t>(std::min<int64_t>(offset - total, sizeof kZeros));
      if (WriteAll(fd, kZeros, gap) != gap) break;
      total += static_cast<int64_t>(gap);
    }
    if (total < offset || WriteAll(fd, static_cast<const char*>(block), size) != size) {
      stop.reason = ErrnoText(errno != 0 ? errno : EIO);
      return false;
    }
    total += static_cast<int64_t>(size);
    const std::int64_t packed = archive_filter_bytes(run.reader, -1) - packed_start;
    if (total > kExpansionFloor && total > kMaxExpansion * (packed + kReadAhead)) {
      stop.reason = "it expands more than 200 times its packed size";
      return false;
    }
    if (run.options.on_entry != nullptr &&
        run.options.on_entry(run.options.entry_context, run.counts.entries) == 0) {
      stop.reason = "cancelled";
      stop.cancelled = true;
      return false;
    }
  }
}

// Copies the data of `entry`, the entry the reader delivered last, into a
// temporary file beside `target` and renames it over the target once it is
// whole, so that whatever stops it (damaged data, a full disk, a kill) the
// old file stays as it was. Passed over without a word: an entry marked as a
// directory, a target whose folder is missing, a target where a folder, a
// link or another non-regular file stands (a link is never followed), and
// the `kept` files (the archive being read, the settings file in use).
// False, with `stop` set, when the data can't be read or written.
bool WriteEntry(Run& run, archive_entry* entry, std::u16string_view target, Stop& stop) {
  if (archive_entry_filetype(entry) == AE_IFDIR) return true;
  const std::string name = NativePath(target);
  struct stat old {};
  mode_t mode = run.file_mode;
  if (::lstat(name.c_str(), &old) == 0) {
    if (!S_ISREG(old.st_mode)) return true;  // anything else standing there is not ours
    for (const FileIdentity& keep : run.kept) {
      if (keep.Is(old)) return true;
    }
    mode = old.st_mode & 07777;  // a replaced file keeps its permissions
  }
  const size_t slash = name.rfind('/');
  std::string temporary =
      (slash == std::string::npos ? std::string() : name.substr(0, slash + 1)) + ".qvx-XXXXXX";
  UniqueFd file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!file.valid()) return true;  // its folder is missing or can't be written
  ::fchmod(file.get(), mode);      // mkostemp makes it 0600
  bool whole = CopyEntryData(run, file.get(), stop);
  if (!file.Close() && whole) {
    stop.reason = ErrnoText(errno != 0 ? errno : EIO);
    whole = false;
  }
  if (whole && ::rename(temporary.c_str(), name.c_str()) == 0) {
    ++run.counts.written;
    return true;
  }
  ::unlink(temporary.c_str());
  return whole;  // a rename that failed passes the entry over
}

// One entry of the loop: a folder level for a name ending with a separator,
// a file for any other name; names that would leave the base folder are
// passed over. False, with `stop` set, when the extraction must stop here.
bool ExtractEntry(Run& run, archive_entry* entry, std::u16string_view base_folder, Stop& stop) {
  const std::u16string name = ZipEntryName(entry);
  // A nameless entry would stand for the base folder itself.
  if (name.empty() || LeavesBaseFolder(name)) return true;
  std::u16string target(base_folder);
  target += name;
  if (FilePart(target).empty()) {
    if (CreateDirectoryLevel(PathPart(target))) ++run.counts.written;
    return true;
  }
  if (WriteEntry(run, entry, target, stop)) return true;
  if (!stop.cancelled) {
    stop.reason = "unpacking stopped at '" + ToUtf8(name) + "': " + stop.reason + " (" +
                  std::to_string(run.counts.written) + " entries written before it)";
  }
  return false;
}

}  // namespace

bool ExtractArchive(const std::string& archive_name, std::u16string_view base_folder,
                    const QvxIoExtractOptions& options, std::string* err) {
  const auto fail = [err](std::string why) {
    if (err != nullptr) *err = std::move(why);
    return false;
  };
  QvxIoExtractCounts ignored;
  QvxIoExtractCounts& counts = options.counts != nullptr ? *options.counts : ignored;
  counts = {};
  // libarchive reads standard input for an empty file name.
  if (archive_name.empty()) return fail("no archive named");

  const FileIdentity archive_file = IdentityOf(archive_name);
  if (!archive_file.known) return fail(ErrnoText(errno));
  const FileIdentity settings_file =
      IdentityOf(options.settings_file != nullptr ? options.settings_file : "");

  const ZipReader reader = NewZipReader();
  if (!reader) return fail("out of memory");
  if (!OpenZipFile(reader.get(), archive_name, err)) return false;

  Run run{reader.get(), options, {archive_file, settings_file}, NewFileMode(), {}};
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
                       " (" + std::to_string(run.counts.written) + " entries written before it)"));
    }
    if (status == ARCHIVE_WARN) {
      ++run.counts.unreadable_names;
    } else {
      Stop stop;
      if (!ExtractEntry(run, entry, base_folder, stop)) return done(fail(stop.reason));
    }
    ++run.counts.entries;
    if (options.on_entry != nullptr &&
        options.on_entry(options.entry_context, run.counts.entries) == 0) {
      return done(fail("cancelled"));
    }
  }
}

}  // namespace qvx::io
