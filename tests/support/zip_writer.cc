/*
 * Writes ZIP archives from a list of entries, patches names in a finished archive, and reads
 * archives back as name and data pairs. WriteZip() and ReadZip() go through libarchive and pass
 * most of its result codes to Check(), which turns failures into exceptions. RenameZipEntry()
 * works on the raw bytes instead, so it needs an archive that is already complete on disk.
 */
#include "support/zip_writer.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <stdexcept>
#include <tuple>

#include "support/temp_dir.h"

namespace qvx::test {
namespace {

// libarchive's warnings are negative too, so they throw just as errors do.
void Check(archive* a, int result, const char* what) {
  if (result < ARCHIVE_OK) {
    throw std::runtime_error(std::string(what) + ": " + archive_error_string(a));
  }
}

}  // namespace

void RenameZipEntry(const std::string& path, const std::string& placeholder, const std::string& raw,
                    bool utf8_flag) {
  // Equal lengths keep the stored name lengths and all later offsets in the archive valid.
  if (placeholder.size() != raw.size()) throw std::invalid_argument("names of different length");
  std::string bytes = ReadFileBytes(path);
  int renamed = 0;
  // Each tuple holds a record's signature and the offsets of its flags and name from the
  // signature's start: 6 and 30 in the local header, 8 and 46 in the central directory.
  for (const auto& [signature, flags, name] : {std::tuple{std::string("PK\x03\x04"), 6, 30},
                                               std::tuple{std::string("PK\x01\x02"), 8, 46}}) {
    for (size_t at = bytes.find(signature); at != std::string::npos;
         at = bytes.find(signature, at + 4)) {
      // Skips the records of other entries, and signature bytes that merely occur inside data.
      if (bytes.compare(at + name, placeholder.size(), placeholder) != 0) continue;
      bytes.replace(at + name, raw.size(), raw);
      // The flags are stored low byte first, so bit 11 is bit 3 of the second byte, 0x08. In a
      // local header that byte is at 6 + 1 = 7.
      auto& high = reinterpret_cast<unsigned char&>(bytes[at + flags + 1]);
      high = utf8_flag ? (high | 0x08) : (high & ~0x08);
      ++renamed;
    }
  }
  // One local and one central record must match. Throwing before the write leaves the file on disk
  // unchanged.
  if (renamed != 2) throw std::runtime_error("entry name not found twice: " + placeholder);
  WriteFileBytes(path, bytes);
}

void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries) {
  std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(),
                                                                 &archive_write_free);
  archive* a = writer.get();
  Check(a, archive_write_set_format_zip(a), "format");
  Check(a, archive_write_set_options(a, "zip:hdrcharset=UTF-8"), "options");
  Check(a, archive_write_open_filename(a, path.c_str()), "open");
  for (const ZipEntry& e : entries) {
    // The choice applies to entries whose headers are written afterwards, so it has to come before
    // archive_write_header().
    Check(a,
          e.stored ? archive_write_zip_set_compression_store(a)
                   : archive_write_zip_set_compression_deflate(a),
          "compression");
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                        &archive_entry_free);
    archive_entry_set_pathname_utf8(entry.get(), e.name.c_str());
    switch (e.kind) {
      case ZipEntry::kFile:
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(e.data.size()));
        break;
      case ZipEntry::kDirectory:
        archive_entry_set_filetype(entry.get(), AE_IFDIR);
        archive_entry_set_perm(entry.get(), 0755);
        break;
      case ZipEntry::kSymlink:
        archive_entry_set_filetype(entry.get(), AE_IFLNK);
        archive_entry_set_perm(entry.get(), 0777);
        archive_entry_set_symlink(entry.get(), e.data.c_str());
        break;
    }
    Check(a, archive_write_header(a, entry.get()), "header");
    if (e.kind == ZipEntry::kFile && !e.data.empty()) {
      if (archive_write_data(a, e.data.data(), e.data.size()) !=
          static_cast<la_ssize_t>(e.data.size())) {
        throw std::runtime_error("data: " + std::string(archive_error_string(a)));
      }
    }
  }
  // Closing writes the central directory. Doing it here lets a failure throw, whereas the deleter
  // would drop the result.
  Check(a, archive_write_close(a), "close");
}

std::vector<std::pair<std::string, std::string>> ReadZip(const std::string& path) {
  std::unique_ptr<archive, decltype(&archive_read_free)> reader(archive_read_new(),
                                                                &archive_read_free);
  archive* a = reader.get();
  Check(a, archive_read_support_format_zip(a), "format");
  Check(a, archive_read_open_filename(a, path.c_str(), 10240), "open");
  std::vector<std::pair<std::string, std::string>> entries;
  archive_entry* entry = nullptr;
  while (archive_read_next_header(a, &entry) == ARCHIVE_OK) {
    const char* name = archive_entry_pathname_utf8(entry);
    std::string data;
    char buffer[4096];
    // Collects the data in blocks: 5000 bytes arrive as 4096 and 904, then 0 ends the loop. An
    // entry without data leaves the string empty.
    for (la_ssize_t n; (n = archive_read_data(a, buffer, sizeof buffer)) > 0;) {
      data.append(buffer, static_cast<size_t>(n));
    }
    entries.emplace_back(name ? name : "", std::move(data));
  }
  return entries;
}

}  // namespace qvx::test
