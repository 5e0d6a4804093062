// The "Download" command's second half: unpack the ZIP archive below the
// base folder. Entries that can't be written are passed over, and no entry is
// ever written outside the base folder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "retrieval/io_failure.h"

namespace qvx {

// An entry the extraction passed over with a reason: its file stays as it was.
struct PassedOverEntry {
  std::string name;    // the entry's name, UTF-8
  std::string reason;  // "it is write-protected", "its data can't be read (...)", ...
};

// What an extraction did.
struct ExtractCounts {
  std::uint64_t entries = 0;           // entries handled: written, made or passed over
  std::uint64_t written = 0;           // files written and folders made
  std::uint64_t unreadable_names = 0;  // passed over: the header's name can't be read
  // Passed over with a reason, in archive order: a write-protected file, data
  // that can't be read or expands past the bound.
  std::vector<PassedOverEntry> passed_over;
};

// What an extraction may be told beyond the archive and the folder.
struct ExtractOptions {
  // Called after each entry with the number of entries handled so far
  // (written, made or passed over), and with the same number again between
  // the blocks of a large entry's data, so that a stop takes effect inside
  // one entry too; false stops the extraction there.
  std::function<bool(std::uint64_t entries_done)> on_entry;
  // When set, receives the counts, also of an extraction that stopped.
  ExtractCounts* counts = nullptr;
  // The file-system name of the settings file in use (empty: none). An entry
  // whose target is that file, by device and inode whatever the path's
  // spelling, is passed over, as one whose target is the archive itself.
  std::string settings_file;
  // File names (the last part of a path) that no entry may write anywhere in
  // the tree, matched exactly, such as the download's lock file.
  std::vector<std::string> kept_names;
};

// Unpacks every entry of the ZIP archive at `archive_path` to `base_folder` +
// entry name (plain concatenation; "\" counts as "/"). A name ending with a
// separator makes one folder level; any other entry becomes a regular file.
// Folders are made only by their own entries, never as parents of a file.
// Absolute names and names with a ".." part are passed over, and so is an
// entry whose target is the archive file itself or the settings file in
// use, or whose file name is one of `kept_names` or a temporary file of the
// file writer (temporary_files.h). Names flagged as UTF-8 are read as UTF-8,
// all others as code page 437, as the ZIP format defines; an entry whose
// name can't be converted is passed over (and counted) and the next one
// follows. A missing or non-ZIP file unpacks nothing.
//
// Each file is written through the one file writer (base/replace_file.h): a
// temporary file beside its target, renamed over it when whole and on the
// disk, so a file is either its old self or the entry's whole data. New
// files get 0666 and folders 0777, less the umask; a replaced file keeps its
// permissions and owner. Leftover temporary files of the writer (".qvx-*")
// from a killed run are removed from each folder before the first file is
// written into it. An entry may expand to 64 MiB, and beyond that to no more
// than 200 times the packed bytes read for it.
//
// Passed over with a reason, and listed in `counts->passed_over`, the old
// file staying as it was and the unpacking going on: a write-protected file
// ("it is write-protected"), an entry whose data can't be read (damaged, or
// packed by an unknown method) and one that expands past the bound.
//
// True when the archive was read to its end (entries passed over included).
// False, with the cause in `failure` and one line in `err` when given: it
// can't be opened or is no ZIP archive (kNotZip, "not a ZIP archive"); a
// header can't be read (kNotZip), or a write fails (kFile) or finds the disk
// full (kDiskFull): "unpacking stopped at 'NAME': REASON (N entries written
// before it)", "1 entry" for one; `options.on_entry` stopped it (kCancelled,
// "cancelled"). What was written before stays; so it does when the
// program's module, which does the unpacking with libarchive, can't be
// loaded (kModule, "cannot load libqvxkeywords-io.so: ...").
// Expects LC_CTYPE to be UTF-8 (UseUtf8Locale).
bool ExtractArchive(std::u16string_view archive_path, std::u16string_view base_folder,
                    const ExtractOptions& options = {}, IoFailure* failure = nullptr,
                    std::string* err = nullptr);

}  // namespace qvx
