// Path parts and RecomposePaths: the file part holds no separator and no
// double quote, the folder part is a beginning of the path that ends with a
// separator (or is empty), and RecomposePaths is idempotent: a second pass,
// as every refresh makes, never changes the paths, so stored names never grow.
//
// The input is three UTF-8 texts separated by 0x01 bytes: base folder, sub
// folder and stored source path.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/path_parts.h"
#include "base/text_codec.h"
#include "fuzz_check.h"
#include "settings/settings.h"

namespace {
std::u16string TakePart(std::string_view& rest) {
  const std::size_t end = rest.find('\x01');
  std::u16string part = qvx::FromUtf8(rest.substr(0, end));
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return part;
}

void CheckParts(std::u16string_view path) {
  const std::u16string file = qvx::FilePart(path);
  FUZZ_CHECK(file.find_first_of(u"/\\\"") == std::u16string::npos);
  FUZZ_CHECK(qvx::FilePart(file) == file);
  std::u16string_view unquoted = path;
  if (!unquoted.empty() && unquoted.front() == u'"') unquoted.remove_prefix(1);
  const std::u16string folder = qvx::PathPart(path);
  FUZZ_CHECK(unquoted.substr(0, folder.size()) == folder);
  FUZZ_CHECK(folder.empty() || qvx::IsPathSeparator(folder.back()));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  qvx::Settings settings;
  settings.BaseFolder = TakePart(rest);
  settings.SubFolder = TakePart(rest);
  const std::u16string stored = TakePart(rest);
  settings.MainSource = settings.CommandsSource = settings.FunctionsSource = stored;
  CheckParts(settings.BaseFolder);
  CheckParts(settings.SubFolder);
  CheckParts(stored);

  qvx::RecomposePaths(settings);
  const std::u16string once = settings.MainSource;
  FUZZ_CHECK(settings.CommandsSource == once && settings.FunctionsSource == once);
  const std::u16string prefix = settings.BaseFolder + settings.SubFolder;
  FUZZ_CHECK(once.substr(0, prefix.size()) == prefix);
  FUZZ_CHECK(qvx::FilePart(once) == qvx::FilePart(stored));
  qvx::RecomposePaths(settings);
  FUZZ_CHECK(settings.MainSource == once);
  CheckParts(once);
  return 0;
}
