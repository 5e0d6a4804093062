/*
 * Builds a whole ZIP archive in a string through libarchive's streaming writer. WriteZip sets the
 * format and opens the writer, then sends a header and the data for each member, and
 * AppendToString collects what libarchive emits. After a failure the string may hold part of an
 * archive; WriteZipEntry passes it on only on success.
 */
#include "io/write_zip.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace qvx::io {
namespace {

// Returning the full size tells libarchive that the whole block was taken; a smaller count would
// mean a partial write.
la_ssize_t AppendToString(archive*, void* target, const void* data, size_t size) {
  static_cast<std::string*>(target)->append(static_cast<const char*>(data), size);
  return static_cast<la_ssize_t>(size);
}

}  // namespace

bool WriteZip(const QvxIoZipMember* members, std::size_t count, std::int64_t mtime,
              std::string* out, std::string* err) {
  std::string& bytes = *out;
  bytes.clear();
  std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(),
                                                                 &archive_write_free);
  archive* a = writer.get();
  auto failed = [&](const char* what) {
    const char* why = archive_error_string(a);
    if (err != nullptr) {
      *err = std::string("cannot write the .vsix (") + what + "): " + (why ? why : "unknown error");
    }
    return false;
  };
  // With this charset, names beyond ASCII carry the UTF-8 flag, without which NewZipReader would
  // take them for code page 437.
  if (archive_write_set_format_zip(a) != ARCHIVE_OK ||
      archive_write_set_options(a, "zip:hdrcharset=UTF-8") != ARCHIVE_OK) {
    return failed("format");
  }
  // No padding to a block size: the archive ends where its data ends.
  archive_write_set_bytes_in_last_block(a, 1);
  if (archive_write_open(a, &bytes, nullptr, AppendToString, nullptr) != ARCHIVE_OK) {
    return failed("open");
  }
  for (std::size_t i = 0; i < count; ++i) {
    const QvxIoZipMember& member = members[i];
    // The choice applies to the next header, so it is made before each one: of three members, 0 is
    // stored, 1 and 2 deflated.
    if ((i == 0 ? archive_write_zip_set_compression_store(a)
                : archive_write_zip_set_compression_deflate(a)) != ARCHIVE_OK) {
      return failed("compression");
    }
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                        &archive_entry_free);
    archive_entry_set_pathname_utf8(entry.get(), member.name);
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_size(entry.get(), static_cast<la_int64_t>(member.size));
    archive_entry_set_mtime(entry.get(), static_cast<time_t>(mtime), 0);
    if (archive_write_header(a, entry.get()) != ARCHIVE_OK) return failed("header");
    if (archive_write_data(a, member.data, member.size) != static_cast<la_ssize_t>(member.size)) {
      return failed("data");
    }
  }
  // Closing writes the central directory; left to the deleter, its failure would go unnoticed.
  if (archive_write_close(a) != ARCHIVE_OK) return failed("close");
  return true;
}

}  // namespace qvx::io
