// The "Download" command's second half: unpack the ZIP archive below the
// base folder. Entries that can't be written are passed over, and no entry is
// ever written outside the base folder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qvx {

// What an extraction may be told beyond the archive and the folder.
struct ExtractOptions {
  // Called after each entry with the number of entries handled so far
  // (written, made or passed over); false stops the extraction there.
  std::function<bool(std::uint64_t entries_done)> on_entry;
  // The file-system name of the settings file in use (empty: none). An entry
  // whose target is that file, by device and inode whatever the path's
  // spelling, is passed over, as one whose target is the archive itself.
  std::string settings_file;
};

// Unpacks every entry of the ZIP archive at `archive_path` to `base_folder` +
// entry name (plain concatenation; "\" counts as "/"). A name ending with a
// separator makes one folder level; any other entry becomes a regular file.
// Folders are made only by their own entries, never as parents of a file.
// Absolute names and names with a ".." part are passed over, and so is an
// entry whose target is the archive file itself or the settings file in
// use. Names flagged as UTF-8 are read as UTF-8, all others as code page 437,
// as the ZIP format defines; an entry whose name can't be converted is passed
// over and the next one follows. Any other header the reader can't deliver
// cleanly ends the extraction. A missing or non-ZIP file unpacks nothing.
// True when the archive was read to its end (entries passed over or not
// written included); false, with one line in `err` when given, when it
// can't be opened or is no ZIP archive ("not a ZIP archive"), when a header
// ends it early (libarchive's words), or when `options.on_entry` stopped it
// ("cancelled"). Expects LC_CTYPE to be UTF-8 (UseUtf8Locale).
bool ExtractArchive(std::u16string_view archive_path, std::u16string_view base_folder,
                    const ExtractOptions& options = {}, std::string* err = nullptr);

// Creates the one folder `path` names, after dropping trailing spaces and
// separators. True only when it was created: false when it exists already,
// its parent is missing, or nothing is left of the path.
bool CreateDirectoryLevel(std::u16string_view path);

}  // namespace qvx
