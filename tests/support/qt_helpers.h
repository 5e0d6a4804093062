// Helpers of the window tests: a widget's parts found by object name, as
// KeePassXC's window tests find theirs, and the application's event loop
// with a time-out so that a loop nothing ends fails instead of hanging.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <stdexcept>
#include <string>

namespace qvx::test {

// The child of `parent` (at any depth) of type T named `name`; throws, which
// fails the test, when there is none.
template <typename T>
T& Child(const QObject& parent, const char* name) {
  T* child = parent.findChild<T*>(QString::fromLatin1(name));
  if (child == nullptr) throw std::logic_error(std::string("no child named ") + name);
  return *child;
}

// Runs QApplication::exec() and gives its result. If nothing ends the loop
// within `limit`, the test fails and the loop ends with 1.
inline int RunEventLoop(std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] {
    ADD_FAILURE() << "nothing ended the event loop";
    QApplication::exit(1);
  });
  watchdog.start(limit);
  return QApplication::exec();
}

}  // namespace qvx::test
