/*
 * Builds the progress text of a download and redraws it in place on standard error. Transfer and
 * Entries hand their text to Draw, which decides whether it reaches the terminal. Draw sets drawn_
 * and Finish clears it; Line calls Finish before it prints, so a message doesn't run into a bar.
 */
#include "cli/progress_report.h"

#include <cstdio>

namespace qvx {

namespace {

constexpr int kBarWidth = 30;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

}  // namespace

std::string ByteCountText(double bytes) {
  static constexpr const char* kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  int unit = 0;
  // Stops at the last unit, so 2048 TiB stays in TiB; 1536 bytes are divided once and show as "1.5
  // KiB".
  while (bytes >= 1024 && unit + 1 < static_cast<int>(std::size(kUnits))) {
    bytes /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, kUnits[unit]);
  return text;
}

std::string ProgressReport::BarText(const TransferProgress& progress) {
  std::string text;
  if (progress.total > 0) {
    // With more bytes received than announced, the count of '-' below would be negative, and the
    // cast to size_t would make it a huge length.
    const std::int64_t received = std::min(progress.received, progress.total);
    // Multiplied before the integer division, which rounds down: 50 of 200 bytes fill 50 * 30 /
    // 200 = 7 places.
    const int filled = static_cast<int>(received * kBarWidth / progress.total);
    text = "[" + std::string(static_cast<size_t>(filled), '#') +
           std::string(static_cast<size_t>(kBarWidth - filled), '-') + "] ";
    char percent[8];
    std::snprintf(percent, sizeof percent, "%3d%%",
                  static_cast<int>(received * 100 / progress.total));
    text += percent;
    text += "  " + ByteCountText(static_cast<double>(progress.received)) + " of " +
            ByteCountText(static_cast<double>(progress.total));
  } else {
    text = ByteCountText(static_cast<double>(progress.received));
  }
  text += "  " + ByteCountText(progress.bytes_per_second) + "/s";
  return text;
}

ProgressReport::ProgressReport(bool quiet, bool terminal) : quiet_(quiet), terminal_(terminal) {}

void ProgressReport::Line(std::string_view text) {
  if (quiet_) return;
  Finish();
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

void ProgressReport::Transfer(const TransferProgress& progress) {
  // The full bar is always shown once, whatever the time since the last one.
  const bool complete = progress.total > 0 && progress.received >= progress.total;
  Draw(BarText(progress), complete && !complete_shown_);
  if (complete && drawn_) complete_shown_ = true;
}

void ProgressReport::Entries(std::uint64_t done) {
  Draw("unpacked " + std::to_string(done) + (done == 1 ? " entry" : " entries"), false);
}

void ProgressReport::Draw(const std::string& text, bool force) {
  if (quiet_ || !terminal_ || text == last_) return;
  const auto now = std::chrono::steady_clock::now();
  // After Finish drawn_ is false, so the next text appears at once, whatever the interval.
  if (!force && drawn_ && now - last_time_ < kRedrawInterval) return;
  // Carriage return, the text, and "erase to the end of the line" for what a
  // longer text before left behind.
  std::fprintf(stderr, "\r%s\x1b[K", text.c_str());
  std::fflush(stderr);
  drawn_ = true;
  last_ = text;
  last_time_ = now;
}

void ProgressReport::Finish() {
  if (!drawn_) return;
  std::fputc('\n', stderr);
  drawn_ = false;
  // Otherwise the same text, due again on the new line, would pass for already shown and be
  // skipped.
  last_.clear();
}

}  // namespace qvx
