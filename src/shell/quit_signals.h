// SIGTERM, SIGHUP and SIGINT (logout, kill, Ctrl+C in the terminal) end the
// program as a close request does, so the settings are written. The signal
// handler only writes one byte into a pipe; the event loop reads the pipe
// through a socket notifier and does the work there.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace qvx {

class QuitSignals : public QObject {
  Q_OBJECT

 public:
  // Installs the handler for the three signals, once per process. A signal
  // that arrives before a QuitSignals object exists waits in the pipe. False
  // when the pipe can't be made; the signals then keep their default action.
  static bool Install();

  // Watches the pipe; Received() follows every signal that Install() caught,
  // from the event loop (the loop of a modal dialog included).
  explicit QuitSignals(QObject* parent = nullptr);
  ~QuitSignals() override;

 signals:
  void Received();

 private:
  void Drain();

  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace qvx
