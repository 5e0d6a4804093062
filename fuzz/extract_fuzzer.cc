// Extraction into a fresh base folder: whatever the archive holds, nothing is
// created or changed outside the base folder, no link is made, and neither
// the archive being read nor the settings file in use (both inside the base
// folder, as when the base folder is the working directory) is changed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>

#include "base/text_codec.h"
#include "base/utf8_locale.h"
#include "fuzz_check.h"
#include "retrieval/extract_archive.h"

namespace fs = std::filesystem;

namespace {
fs::path scratch;  // made once per process; each input gets a fresh tree in it

constexpr char kOutside[] = "outside.txt";
constexpr char kSettings[] = "QVXbasic.ini";
constexpr char kArchive[] = "QVXmaster.zip";
constexpr std::string_view kOutsideBytes = "left alone";
constexpr std::string_view kSettingsBytes = "Folder = /mine/\r\n[Mine]\r\nkept = 1\r\n";

void Write(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qvx::UseUtf8Locale();
  char pattern[] = "/tmp/qvx-extract-fuzz-XXXXXX";
  if (mkdtemp(pattern) == nullptr) std::abort();
  scratch = pattern;
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path run = scratch / "run";
  const fs::path base = run / "base";
  std::error_code error;
  fs::remove_all(run, error);
  fs::create_directories(base);
  Write(run / kOutside, kOutsideBytes);
  Write(base / kSettings, kSettingsBytes);
  const std::string_view archive(reinterpret_cast<const char*>(data), size);
  Write(base / kArchive, archive);

  qvx::ExtractOptions options;
  options.settings_file = (base / kSettings).string();
  qvx::ExtractArchive(qvx::FromUtf8((base / kArchive).string()), qvx::FromUtf8(base.string() + "/"),
                      options);

  // Beside the base folder: exactly what was there.
  std::set<std::string> beside;
  for (const fs::directory_entry& entry : fs::directory_iterator(run)) {
    beside.insert(entry.path().filename().string());
  }
  FUZZ_CHECK((beside == std::set<std::string>{"base", kOutside}));
  FUZZ_CHECK(Read(run / kOutside) == kOutsideBytes);
  FUZZ_CHECK(fs::is_directory(fs::symlink_status(base)));
  FUZZ_CHECK(Read(base / kArchive) == archive);
  FUZZ_CHECK(Read(base / kSettings) == kSettingsBytes);
  // Inside: only folders and regular files, none of them a link.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(base)) {
    const fs::file_status status = fs::symlink_status(entry.path());
    FUZZ_CHECK(fs::is_directory(status) || fs::is_regular_file(status));
  }
  // The scratch folder itself holds the run only.
  for (const fs::directory_entry& entry : fs::directory_iterator(scratch)) {
    FUZZ_CHECK(entry.path().filename() == "run");
  }
  return 0;
}
