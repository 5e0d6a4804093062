// Lets a window test act inside a modal loop it is about to start.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>

namespace qvx::test {

// Calls `inspect` with the modal widget that the next modal loop opens, from
// inside that loop. Looks every 10 ms and gives up after about five seconds
// with a test failure (nothing is modal then, so nothing hangs).
inline void OnNextModal(std::function<void(QWidget*)> inspect, int tries = 500) {
  QTimer::singleShot(10, [inspect = std::move(inspect), tries]() mutable {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      inspect(modal);
    } else if (tries > 0) {
      OnNextModal(std::move(inspect), tries - 1);
    } else {
      ADD_FAILURE() << "no modal widget appeared";
    }
  });
}

}  // namespace qvx::test
