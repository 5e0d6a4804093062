// A scratch folder for the fuzz targets that work on disk: made once per
// process and removed at its end; each input gets a fresh "run" tree in it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

namespace qvx::fuzz {

namespace fs = std::filesystem;

// The scratch folder; MakeScratch sets it in LLVMFuzzerInitialize.
inline fs::path& Scratch() {
  static fs::path scratch;
  return scratch;
}

// Makes the scratch folder from a mkdtemp pattern ("/tmp/name-XXXXXX") and
// removes it when the process ends.
inline void MakeScratch(std::string pattern) {
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  Scratch() = pattern;
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(Scratch(), ignored);
  });
}

// Removes what the previous input left and makes an empty run/base; returns run.
inline fs::path FreshRun() {
  const fs::path run = Scratch() / "run";
  std::error_code ignored;
  fs::remove_all(run, ignored);
  fs::create_directories(run / "base");
  return run;
}

inline void WriteBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace qvx::fuzz
