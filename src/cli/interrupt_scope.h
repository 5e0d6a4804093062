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

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction previous_[std::size(kSignals)]{};
};

}  // namespace qvx
