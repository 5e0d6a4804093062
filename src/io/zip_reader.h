// Reading a ZIP archive with libarchive the one way the program does it,
// for the extraction and for reading sources straight out of an archive.
#pragma once

#include <memory>
#include <string>

struct archive;
struct archive_entry;

namespace qvx::io {

struct ZipReaderFree {
  void operator()(archive* reader) const;
};
using ZipReader = std::unique_ptr<archive, ZipReaderFree>;

// A reader for ZIP archives; null when it can't be made. Entry names
// without the UTF-8 flag are read as code page 437, as the format defines.
ZipReader NewZipReader();

// Opens the archive file `name` (a native path; libarchive would read
// standard input for an empty one) in `reader`. False, with libarchive's
// words in `err` when given, when it can't be opened or its start is no ZIP
// archive.
bool OpenZipFile(archive* reader, const std::string& name, std::string* err);

// libarchive's words for the last failure of `reader`, or `otherwise` when
// it has none.
std::string ZipErrorText(archive* reader, const char* otherwise);

// The entry's path name as text: its UTF-8 form, else the multibyte form of
// the local code page (UTF-8 once the program has set its locale); empty
// for an entry without a name.
std::u16string ZipEntryName(archive_entry* entry);

}  // namespace qvx::io
