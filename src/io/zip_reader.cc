#include "io/zip_reader.h"

#include <archive.h>
#include <archive_entry.h>

#include "base/text_codec.h"

namespace qvx::io {

namespace {
constexpr size_t kArchiveBlockSize = 10240;
}  // namespace

void ZipReaderFree::operator()(archive* reader) const { archive_read_free(reader); }

ZipReader NewZipReader() {
  ZipReader reader(archive_read_new());
  if (!reader || archive_read_support_format_zip(reader.get()) != ARCHIVE_OK) return nullptr;
  // Names without the UTF-8 flag are code page 437, as the ZIP format
  // defines; read as the locale's UTF-8 they would all turn into U+FFFD and
  // distinct names would fall together. Without the converter they stay as
  // they are.
  archive_read_set_format_option(reader.get(), "zip", "hdrcharset", "CP437");
  return reader;
}

bool OpenZipFile(archive* reader, const std::string& name, std::string* err) {
  if (archive_read_open_filename(reader, name.c_str(), kArchiveBlockSize) == ARCHIVE_OK) {
    return true;
  }
  if (err != nullptr) *err = ZipErrorText(reader, "not a ZIP archive");
  return false;
}

std::string ZipErrorText(archive* reader, const char* otherwise) {
  const char* text = archive_error_string(reader);
  return text != nullptr ? text : otherwise;
}

std::u16string ZipEntryName(archive_entry* entry) {
  if (const char* utf8 = archive_entry_pathname_utf8(entry)) return FromUtf8(utf8);
  if (const char* local = archive_entry_pathname(entry)) return FromUtf8(local);
  return {};
}

}  // namespace qvx::io
