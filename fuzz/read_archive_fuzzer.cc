// Source files read straight out of an archive: whatever the archive holds,
// each file found ends before any zero byte and within the size limit, the
// same archive read again gives the same files, and a file found is the file
// unpacking leaves at that place (up to its first zero byte), whenever
// unpacking leaves one there.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "base/text_codec.h"
#include "base/utf8_locale.h"
#include "fuzz_check.h"
#include "fuzz_scratch.h"
#include "retrieval/extract_archive.h"
#include "retrieval/read_archive_sources.h"

namespace fs = std::filesystem;

namespace {
// The places of the sample's sources, and a few that unpacking never fills.
const std::vector<std::u16string> kNames = {
    u"Basic-master\\QVX4179Basic\\QVX4179Basic.ino",
    u"Basic-master\\QVX4179Basic\\Commands.ino",
    u"Basic-master/QVX4179Basic/Functions_and_var_management.ino",
    u"a.txt",
    u"../a.txt",
    u"/a.txt",
    u"",
};
constexpr std::size_t kLimit = 1 << 16;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qvx::UseUtf8Locale();
  qvx::fuzz::MakeScratch("/tmp/qvx-read-archive-fuzz-XXXXXX");
  return 0;
}

namespace {
// What was found, or nullopt when the archive could not be read.
std::optional<std::vector<std::optional<std::string>>> Sources(
    std::u16string_view archive_path, const qvx::ArchiveSourceOptions& options) {
  std::vector<std::optional<std::string>> found;
  if (!qvx::ReadArchiveSources(archive_path, kNames, options, &found, nullptr)) return std::nullopt;
  return found;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path run = qvx::fuzz::FreshRun();
  const fs::path base = run / "base";
  std::error_code error;
  const fs::path archive = run / "a.zip";
  qvx::fuzz::WriteBytes(archive, std::string_view(reinterpret_cast<const char*>(data), size));
  const std::u16string archive_path = qvx::FromUtf8(archive.string());

  for (const bool any_top_folder : {false, true}) {
    const qvx::ArchiveSourceOptions options{kLimit, any_top_folder};
    const auto found = Sources(archive_path, options);
    FUZZ_CHECK(Sources(archive_path, options) == found);
    if (!found) continue;
    FUZZ_CHECK(found->size() == kNames.size());
    for (const auto& file : *found) {
      if (file) FUZZ_CHECK(file->size() <= kLimit && file->find('\0') == std::string::npos);
    }
  }

  const auto found = Sources(archive_path, {kLimit, false});
  if (!found) return 0;
  qvx::ExtractArchive(archive_path, qvx::FromUtf8(base.string() + "/"));
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    std::string place = qvx::ToUtf8(kNames[i]);
    for (char& c : place) c = c == '\\' ? '/' : c;
    const fs::path unpacked = base / place;
    if (place.empty() || place.front() == '/' || !(*found)[i] ||
        !fs::is_regular_file(fs::symlink_status(unpacked, error))) {
      continue;
    }
    const std::string bytes = qvx::fuzz::ReadBytes(unpacked);
    FUZZ_CHECK(*(*found)[i] == bytes.substr(0, bytes.find('\0')));
  }
  return 0;
}
