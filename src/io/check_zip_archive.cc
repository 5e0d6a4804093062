#include "io/check_zip_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>

#include "base/file_io.h"

namespace qvx::io {
namespace {

constexpr size_t kBlockSize = 10240;

struct ReaderFree {
  void operator()(archive* reader) const { archive_read_free(reader); }
};

// Why a file that the reader does not take as a ZIP archive is none: its
// first bytes tell an archive cut short (a local header or the mark of a
// split archive), an archive without entries (only the end record) and
// anything else apart.
std::string Refusal(const std::string& name) {
  const UniqueFd file(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  unsigned char start[12] = {};
  const ssize_t size = file.valid() ? ::read(file.get(), start, sizeof start) : -1;
  if (size < 4 || start[0] != 'P' || start[1] != 'K') return "not a ZIP archive";
  const std::string damaged = "the archive is damaged: ";
  if ((start[2] == 3 && start[3] == 4) || (start[2] == 7 && start[3] == 8)) {
    return damaged + "its central directory is missing (the file is cut short)";
  }
  if (start[2] == 5 && start[3] == 6) {
    // The end record's count of entries (bytes 10 and 11).
    if (size == 12 && start[10] == 0 && start[11] == 0) return "the archive holds no entries";
    return damaged + "its entries are missing";
  }
  return "not a ZIP archive";
}

void Say(std::string* err, std::string text) {
  if (err != nullptr) *err = std::move(text);
}

}  // namespace

bool CheckZipArchive(const std::string& name, std::string* err) {
  // Only the reader that starts from the central directory at the end: the
  // streaming one would take a file cut short for a whole archive.
  std::unique_ptr<archive, ReaderFree> reader(archive_read_new());
  if (!reader || archive_read_support_format_zip_seekable(reader.get()) != ARCHIVE_OK) {
    Say(err, "the archive reader could not be started");
    return false;
  }
  archive_read_set_format_option(reader.get(), "zip", "hdrcharset", "CP437");
  if (name.empty() ||
      archive_read_open_filename(reader.get(), name.c_str(), kBlockSize) != ARCHIVE_OK) {
    Say(err, Refusal(name));
    return false;
  }
  archive_entry* entry = nullptr;
  for (;;) {
    const int status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) return true;
    // A warning is about one entry's name; unpacking passes that entry over.
    if (status == ARCHIVE_OK || status == ARCHIVE_WARN) continue;
    const char* text = archive_error_string(reader.get());
    Say(err, std::string("the archive is damaged: ") +
                 (text != nullptr && *text != '\0' ? text : "a header can't be read"));
    return false;
  }
}

}  // namespace qvx::io
