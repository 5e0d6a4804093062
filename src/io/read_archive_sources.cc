#include "io/read_archive_sources.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "base/error_text.h"
#include "base/path_parts.h"
#include "io/zip_reader.h"

namespace qvx::io {

namespace {

constexpr size_t kChunkSize = 64 * 1024;

// The path's parts joined by "/", without empty and "." parts; nullopt for
// a path that unpacking would never write as a file: one that leaves the
// base folder, or one ending in a separator or ".".
std::optional<std::u16string> Normalize(std::u16string_view path) {
  if (path.empty() || LeavesBaseFolder(path) || IsPathSeparator(path.back())) {
    return std::nullopt;
  }
  std::u16string normal;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsPathSeparator(path[end])) ++end;
    const std::u16string_view part = path.substr(start, end - start);
    if (end == path.size() && part == u".") return std::nullopt;
    if (!part.empty() && part != u".") {
      if (!normal.empty()) normal += u'/';
      normal += part;
    }
    start = end + 1;
  }
  return normal;
}

// The name without its first part; nullopt for a name of one part.
std::optional<std::u16string> BelowTopFolder(const std::optional<std::u16string>& name) {
  if (!name) return std::nullopt;
  const size_t slash = name->find(u'/');
  if (slash == std::u16string::npos) return std::nullopt;
  return name->substr(slash + 1);
}

// The entry's data up to its first zero byte; nullopt when it can't be read
// or grows beyond the limit before a zero byte ends it.
std::optional<std::string> ReadEntryData(archive* reader, size_t max_bytes) {
  std::string bytes;
  const auto chunk = std::make_unique<char[]>(kChunkSize);
  for (;;) {
    const la_ssize_t n = archive_read_data(reader, chunk.get(), kChunkSize);
    if (n == 0) return bytes;
    if (n < 0) return std::nullopt;
    const size_t count = static_cast<size_t>(n);
    const void* zero = std::memchr(chunk.get(), 0, count);
    const size_t keep =
        zero == nullptr ? count : static_cast<size_t>(static_cast<const char*>(zero) - chunk.get());
    if (bytes.size() + keep > max_bytes) return std::nullopt;
    bytes.append(chunk.get(), keep);
    if (zero != nullptr) return bytes;  // the rest of the entry is skipped by the next header
  }
}

}  // namespace

bool ReadArchiveSources(const std::string& file_name, const std::vector<std::u16string>& names,
                        const QvxIoSourceOptions& options,
                        std::vector<std::optional<std::string>>* found, std::string* err) {
  const auto fail = [err](std::string why) {
    if (err != nullptr) *err = std::move(why);
    return false;
  };
  // libarchive reads standard input for an empty name, and a FIFO would
  // block the open: only regular files are read.
  struct stat info {};
  if (file_name.empty() || ::stat(file_name.c_str(), &info) != 0) {
    return fail(file_name.empty() ? "no archive named" : ErrnoText(errno));
  }
  if (!S_ISREG(info.st_mode)) return fail("not a regular file");

  // Names are read as unpacking reads them: the same reader set-up.
  const ZipReader reader = NewZipReader();
  if (!reader) return fail("out of memory");
  if (!OpenZipFile(reader.get(), file_name, err)) return false;

  std::vector<std::optional<std::u16string>> wanted;
  wanted.reserve(names.size());
  for (const std::u16string& name : names) {
    wanted.push_back(options.any_top_folder ? BelowTopFolder(Normalize(name)) : Normalize(name));
  }

  found->assign(names.size(), std::nullopt);
  archive_entry* entry = nullptr;
  bool first = true;
  for (;;) {
    const int status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
      if (first) return fail(ZipErrorText(reader.get(), "not a ZIP archive"));
      break;
    }
    first = false;
    // A warning: the name could not be converted, and unpacking passes the
    // entry over.
    if (status == ARCHIVE_WARN || archive_entry_filetype(entry) == AE_IFDIR) continue;
    std::optional<std::u16string> name = Normalize(ZipEntryName(entry));
    if (options.any_top_folder) name = BelowTopFolder(name);
    if (!name || name->empty()) continue;
    std::optional<std::string> data;
    bool read = false;
    for (size_t i = 0; i < wanted.size(); ++i) {
      if (!wanted[i] || *wanted[i] != *name) continue;
      if (!read) {
        data = ReadEntryData(reader.get(), options.max_bytes);
        read = true;
      }
      (*found)[i] = data;
    }
  }
  return true;
}

}  // namespace qvx::io
