// Extraction into a fresh base folder: whatever the archive holds, nothing is
// created or changed outside the base folder, no link is made, and neither
// the archive being read nor the settings file in use (both inside the base
// folder, as when the base folder is the working directory) is changed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "base/text_codec.h"
#include "base/utf8_locale.h"
#include "fuzz_check.h"
#include "fuzz_scratch.h"
#include "retrieval/extract_archive.h"

namespace fs = std::filesystem;

namespace {
constexpr char kOutside[] = "outside.txt";
constexpr char kSettings[] = "QVXbasic.ini";
constexpr char kArchive[] = "QVXmaster.zip";
constexpr std::string_view kOutsideBytes = "left alone";
constexpr std::string_view kSettingsBytes = "Folder = /mine/\r\n[Mine]\r\nkept = 1\r\n";
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qvx::UseUtf8Locale();
  qvx::fuzz::MakeScratch("/tmp/qvx-extract-fuzz-XXXXXX");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path run = qvx::fuzz::FreshRun();
  const fs::path base = run / "base";
  qvx::fuzz::WriteBytes(run / kOutside, kOutsideBytes);
  qvx::fuzz::WriteBytes(base / kSettings, kSettingsBytes);
  const std::string_view archive(reinterpret_cast<const char*>(data), size);
  qvx::fuzz::WriteBytes(base / kArchive, archive);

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
  FUZZ_CHECK(qvx::fuzz::ReadBytes(run / kOutside) == kOutsideBytes);
  FUZZ_CHECK(fs::is_directory(fs::symlink_status(base)));
  FUZZ_CHECK(qvx::fuzz::ReadBytes(base / kArchive) == archive);
  FUZZ_CHECK(qvx::fuzz::ReadBytes(base / kSettings) == kSettingsBytes);
  // Inside: only folders and regular files, none of them a link.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(base)) {
    const fs::file_status status = fs::symlink_status(entry.path());
    FUZZ_CHECK(fs::is_directory(status) || fs::is_regular_file(status));
  }
  // The scratch folder itself holds the run only.
  for (const fs::directory_entry& entry : fs::directory_iterator(qvx::fuzz::Scratch())) {
    FUZZ_CHECK(entry.path().filename() == "run");
  }
  return 0;
}
