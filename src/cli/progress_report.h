// What the download command tells the user on standard error while it runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "retrieval/fetch_to_file.h"

namespace qvx {

// On a terminal, a bar redrawn in place (at most ten times a second); on
// anything else, only the lines of the steps, so logs stay short. Quiet:
// nothing at all.
class ProgressReport {
 public:
  ProgressReport(bool quiet, bool terminal);

  // A line of its own, ending any bar on the line above.
  void Line(std::string_view text);

  // The transfer's state, shown as a bar on a terminal.
  void Transfer(const TransferProgress& progress);

  // Entries unpacked so far, shown on a terminal.
  void Entries(std::uint64_t done);

  // Ends the bar's line, if one is drawn.
  void Finish();

  // The bar's text for `progress`, at most 79 characters: a 30-character bar
  // and the percentage when the size is known, the bytes so far and the speed.
  static std::string BarText(const TransferProgress& progress);

 private:
  void Draw(const std::string& text, bool force);

  bool quiet_;
  bool terminal_;
  bool drawn_ = false;           // a bar stands on the current line
  bool complete_shown_ = false;  // the full bar has been drawn
  std::string last_;
  std::chrono::steady_clock::time_point last_time_{};
};

// A byte count as people read it: "512 B", "12.3 KiB", "4.0 MiB".
std::string ByteCountText(double bytes);

}  // namespace qvx
