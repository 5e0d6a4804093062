// SIGINT, SIGTERM and SIGHUP during a download: instead of ending the
// process at once, they stop the transfer or the unpacking at its next
// progress report, which then cleans up and fails.
#pragma once

#include <csignal>
#include <iterator>

namespace qvx {

// Catches the three signals for as long as it lives, then puts back what
// was there before.
class InterruptScope {
 public:
  InterruptScope();
  ~InterruptScope();
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

  // Whether one of the signals came since the scope began.
  static bool Interrupted();

  // The signal that came during the last scope, after it ended too; 0 when
  // none did. The program ends with the status a shell shows for it.
  static int Caught();

  // Forgets a signal that came once nothing could be stopped any more (the
  // command ran to its end), so that the run does not count as stopped.
  static void Dismiss();

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction previous_[std::size(kSignals)]{};
};

}  // namespace qvx
