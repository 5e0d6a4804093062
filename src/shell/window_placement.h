// Where the main window opens: the stored position is in device pixels (the
// screen's own pixels, whatever the scale), the stored client size in logical
// pixels, and the window must lie fully on one screen.
#pragma once

#include <QRect>
#include <vector>

namespace qvx {

// Index of the screen area that holds the largest part of `rect`; when none
// holds any of it, 0 (the primary screen comes first). -1 without screens.
int ScreenHoldingMost(const QRect& rect, const std::vector<QRect>& screens);

// `rect` moved, and made smaller only where it is larger than `area`, so that
// it lies fully inside `area`.
QRect FitInside(QRect rect, const QRect& area);

// A screen's conversion between device pixels and Qt's device-independent
// pixels: Qt keeps the top-left corner of each screen in device pixels and
// divides distances from there by the screen's ratio.
struct ScreenScale {
  QPoint origin;
  double ratio = 1.0;

  QPoint ToDevice(QPoint logical) const;
  QPoint ToLogical(QPoint device) const;
  QSize ToDevice(QSize logical) const;
  QSize ToLogical(QSize device) const;
  QRect ToDevice(const QRect& logical) const;
};

}  // namespace qvx
