#include "shell/quit_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace qvx {

namespace {

int pipe_read = -1;
int pipe_write = -1;

// Async-signal-safe: one write, errno kept for the code it interrupted. A
// full pipe already holds a pending request, so a failed write loses nothing.
void OnQuitSignal(int /*signal*/) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(pipe_write, &byte, 1);
  errno = saved;
}

}  // namespace

bool QuitSignals::Install() {
  if (pipe_read >= 0) return true;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  pipe_read = ends[0];
  pipe_write = ends[1];
  struct sigaction action {};
  action.sa_handler = &OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // interrupted calls go on as if nothing happened
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(signal, &action, nullptr);
  return true;
}

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
  if (pipe_read < 0) return;
  notifier_ = new QSocketNotifier(pipe_read, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::Drain);
}

QuitSignals::~QuitSignals() = default;

void QuitSignals::Drain() {
  char bytes[64];
  bool any = false;
  for (;;) {
    const ssize_t n = ::read(pipe_read, bytes, sizeof bytes);
    if (n > 0) {
      any = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;  // empty (EAGAIN) or closed
  }
  if (any) emit Received();
}

}  // namespace qvx
