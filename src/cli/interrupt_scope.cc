/*
 * Swaps a recording handler in for the scope's signals and puts the saved actions back on
 * destruction; the recorded number stays until the next scope starts or it is dismissed.
 */
#include "cli/interrupt_scope.h"

namespace qvx {

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

void Interrupt(int signal) { g_interrupted = signal; }

}  // namespace

InterruptScope::InterruptScope() {
  // Cleared before the handlers go in, so that a signal arriving during installation is kept.
  g_interrupted = 0;
  struct sigaction action {};
  action.sa_handler = Interrupt;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &previous_[i]);
}

InterruptScope::~InterruptScope() {
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
}

bool InterruptScope::Interrupted() { return g_interrupted != 0; }

int InterruptScope::Caught() { return g_interrupted; }

void InterruptScope::Dismiss() { g_interrupted = 0; }

}  // namespace qvx
