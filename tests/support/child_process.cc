/*
 * Forks and turns the child's wait status into a ChildEnd; a failed fork or wait gives the
 * default, -1 with signal 0.
 */
#include "support/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace qvx::test {

ChildEnd RunInChild(const std::function<int()>& body) {
  std::fflush(nullptr);  // nothing buffered is written twice
  const pid_t child = fork();
  if (child < 0) return {};
  if (child == 0) {
    int status = 125;
    try {
      status = body();
    } catch (...) {
      // Caught here so that no exception unwinds into the child's copy of the caller's frames.
      status = 126;
    }
    _exit(status);
  }
  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited != child) return {};
  if (WIFSIGNALED(status)) return {-1, WTERMSIG(status)};
  return {WEXITSTATUS(status), 0};
}

}  // namespace qvx::test
