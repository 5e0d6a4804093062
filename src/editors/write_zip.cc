/*
 * Builds a ZIP archive in memory and returns its bytes. libarchive pushes its output through
 * AppendToString into one string while WriteZip feeds it the members in array order. Format and
 * options are set before the open, and each member's compression before its header. A step that
 * fails its check puts the reason in error and returns nullopt, so no partial archive gets out.
 */
#include <archive.h>
#include <archive_entry.h>

#include <memory>

#include "editors/editor_functions.h"

namespace qvx {
namespace {

la_ssize_t AppendToString(archive*, void* target, const void* data, size_t size) {
  static_cast<std::string*>(target)->append(static_cast<const char*>(data), size);
  return static_cast<la_ssize_t>(size);
}

}  // namespace

std::optional<std::string> WriteZip(const ZipMember* members, std::size_t count, std::time_t mtime,
                                    std::string& error) {
  // Declared before the writer so that it outlives it: on an early return, freeing the writer may
  // still flush output into this string.
  std::string bytes;
  std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(),
                                                                 &archive_write_free);
  archive* a = writer.get();
  auto failed = [&](const char* what) {
    error = std::string("cannot write the .vsix (") + what +
            "): " + (archive_error_string(a) ? archive_error_string(a) : "unknown error");
    return std::nullopt;
  };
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
    const ZipMember& member = members[i];
    // Applies to headers written after it: of three members, the first is stored, the other two
    // deflated.
    if ((i == 0 ? archive_write_zip_set_compression_store(a)
                : archive_write_zip_set_compression_deflate(a)) != ARCHIVE_OK) {
      return failed("compression");
    }
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                        &archive_entry_free);
    archive_entry_set_pathname_utf8(entry.get(), member.name);
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_size(entry.get(), static_cast<la_int64_t>(member.data.size()));
    archive_entry_set_mtime(entry.get(), mtime, 0);
    if (archive_write_header(a, entry.get()) != ARCHIVE_OK) return failed("header");
    if (archive_write_data(a, member.data.data(), member.data.size()) !=
        static_cast<la_ssize_t>(member.data.size())) {
      return failed("data");
    }
  }
  // Closing writes the central directory, so bytes is a whole archive only once this succeeds.
  if (archive_write_close(a) != ARCHIVE_OK) return failed("close");
  return bytes;
}

}  // namespace qvx
