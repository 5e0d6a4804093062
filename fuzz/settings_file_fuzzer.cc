// The settings file's text form: parsing what the writer made gives the same
// entries, comments and groups again, and writing those a second time gives
// the same bytes; a UTF-16 file is written back without a NUL byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "settings/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::vector<qvx::SettingsLine> lines = qvx::ParseSettingsText(input);
  const std::string first = qvx::ComposeSettingsText(lines);
  const std::vector<qvx::SettingsLine> again = qvx::ParseSettingsText(first);
  FUZZ_CHECK(again == lines);
  FUZZ_CHECK(qvx::ComposeSettingsText(again) == first);
  // A file saved as UTF-16 comes back as UTF-8 text without NUL bytes.
  if (input.starts_with("\xFF\xFE") || input.starts_with("\xFE\xFF")) {
    FUZZ_CHECK(first.find('\0') == std::string::npos);
  }
  for (const qvx::SettingsLine& line : lines) {
    // Nothing held can break a line when written.
    FUZZ_CHECK(line.key.find_first_of("\r\n") == std::string::npos);
    FUZZ_CHECK(line.value.find_first_of("\r\n") == std::string::npos);
  }
  return 0;
}
