/*
 * Starts the command-line program in a child process, collects its output until the stream ends,
 * then reaps it and reads its standard error back from a file. Output is drained before the wait,
 * since a child blocked on a full pipe would not end. A failure to set up the child shows as
 * status -1 or 127.
 */
#include "cli_process.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "support/temp_dir.h"

namespace qvx::test {

namespace fs = std::filesystem;

CliRun RunCli(const std::vector<std::string>& arguments, const fs::path& cwd, bool terminal) {
  const std::string err_path = (cwd / ".stderr").string();
  int pipe_fds[2] = {-1, -1};
  int terminal_fd = -1;
  pid_t child;
  if (terminal) {
    child = forkpty(&terminal_fd, nullptr, nullptr, nullptr);
  } else {
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) return {};
    child = fork();
  }
  if (child < 0) return {};
  if (child == 0) {
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err < 0 || dup2(err, STDERR_FILENO) < 0) _exit(127);
    if (!terminal && dup2(pipe_fds[1], STDOUT_FILENO) < 0) _exit(127);
    // The folder changes only after .stderr is opened, because err_path may be relative to the
    // parent's folder.
    if (chdir(cwd.c_str()) != 0) _exit(127);
    std::vector<char*> argv{const_cast<char*>(QVX_CLI)};
    for (const std::string& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    execv(QVX_CLI, argv.data());
    _exit(127);
  }
  const int read_fd = terminal ? terminal_fd : pipe_fds[0];
  // While the parent kept its write end open, read would not report the end of the pipe.
  if (!terminal) close(pipe_fds[1]);
  CliRun run;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(read_fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // end of the pipe, or EIO once the terminal's program has ended
    run.out.append(buffer, static_cast<size_t>(n));
  }
  close(read_fd);
  int status = 0;
  if (waitpid(child, &status, 0) == child && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.err = ReadFileBytes(err_path);
  fs::remove(err_path);
  return run;
}

bool OneErrorLine(const CliRun& run) {
  // The first line break must be the last character. Empty output already fails on the prefix,
  // before size() - 1 could wrap around.
  return run.err.rfind("qvxkeywords-cli: ", 0) == 0 && run.err.find('\n') == run.err.size() - 1;
}

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace qvx::test
