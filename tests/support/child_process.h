// Runs a piece of a test in a forked child, so that it can take process-wide
// limits (file size, address space) or signals without touching the test
// process itself.
#pragma once

#include <functional>

namespace qvx::test {

// What became of the child: its exit status, or the signal that ended it.
struct ChildEnd {
  int exit_status = -1;  // -1 when it was ended by a signal
  int signal = 0;        // 0 when it exited
  bool ExitedWith(int status) const { return signal == 0 && exit_status == status; }
};

// Forks, runs `body` in the child and exits with its result (without running
// the parent's exit handlers), and waits for the child.
ChildEnd RunInChild(const std::function<int()>& body);

}  // namespace qvx::test
