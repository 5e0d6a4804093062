// qvxkeywords-cli run as a child process with arguments as raw bytes, the
// way a shell passes them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qvx::test {

struct CliRun {
  int status = -1;  // the exit status; -1 when the program did not exit
  std::string out;  // what reached standard output (a terminal's view of it, for a terminal)
  std::string err;
};

// Runs the program in `cwd` with `arguments` and waits for its end.
// Standard output goes to a pipe, or to a terminal when `terminal`; standard
// error to a file of `cwd` that is removed again.
CliRun RunCli(const std::vector<std::string>& arguments, const std::filesystem::path& cwd,
              bool terminal = false);

// Whether standard error is exactly one line, the program's error line.
bool OneErrorLine(const CliRun& run);

// The names in `dir`, sorted: a temporary file left behind shows there.
std::vector<std::string> Names(const std::filesystem::path& dir);

}  // namespace qvx::test
