/*
 * Geometry for opening a window on one of several screens: it finds the screen a rectangle
 * overlaps most, forces a rectangle inside an area, and converts between device and logical
 * pixels. The functions keep no state. Screen choice and fitting compare rectangles as given, so
 * both arguments must be in the same kind of pixels.
 */
#include "shell/window_placement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qvx {

namespace {
int Round(double value) { return static_cast<int>(std::lround(value)); }
}  // namespace

int ScreenHoldingMost(const QRect& rect, const std::vector<QRect>& screens) {
  if (screens.empty()) return -1;
  int best = 0;
  std::int64_t best_area = 0;
  for (size_t i = 0; i < screens.size(); ++i) {
    const QRect common = screens[i].intersected(rect);
    const std::int64_t area = common.isEmpty() ? 0 : std::int64_t{common.width()} * common.height();
    // Strictly larger, so the earlier screen wins a tie and index 0 stands when nothing overlaps.
    if (area > best_area) {
      best_area = area;
      best = static_cast<int>(i);
    }
  }
  return best;
}

QRect FitInside(QRect rect, const QRect& area) {
  // Shrinking comes first: std::clamp needs low not above high_end - length. In an area 1920 wide
  // from 0, a width of 400 at x 1800 moves to 1520.
  rect.setSize(rect.size().boundedTo(area.size()));
  // 64-bit sums: stored corners may lie anywhere in the 32-bit range.
  const auto clamp = [](std::int64_t start, int length, int low, int high_end) {
    return static_cast<int>(std::clamp<std::int64_t>(start, low, std::int64_t{high_end} - length));
  };
  rect.moveTo(clamp(rect.x(), rect.width(), area.left(), area.x() + area.width()),
              clamp(rect.y(), rect.height(), area.top(), area.y() + area.height()));
  return rect;
}

QPoint ScreenScale::ToDevice(QPoint logical) const {
  // With origin 1920 and ratio 1.5, logical x 2020 becomes 1920 + 150 = 2070.
  return origin + QPoint(Round((logical.x() - origin.x()) * ratio),
                         Round((logical.y() - origin.y()) * ratio));
}

QPoint ScreenScale::ToLogical(QPoint device) const {
  return origin +
         QPoint(Round((device.x() - origin.x()) / ratio), Round((device.y() - origin.y()) / ratio));
}

QSize ScreenScale::ToDevice(QSize logical) const {
  return {Round(logical.width() * ratio), Round(logical.height() * ratio)};
}

QSize ScreenScale::ToLogical(QSize device) const {
  return {Round(device.width() / ratio), Round(device.height() / ratio)};
}

QRect ScreenScale::ToDevice(const QRect& logical) const {
  return {ToDevice(logical.topLeft()), ToDevice(logical.size())};
}

}  // namespace qvx
