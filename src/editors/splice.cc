// Entries of install's in files of the user's are made and taken back as
// splices, so that every byte around them stays the user's.
#include <algorithm>

#include "editors/install_plan.h"

namespace qvx {

std::string ApplySplices(std::string_view text, const std::vector<Splice>& splices) {
  std::string out;
  std::size_t from = 0;
  for (const Splice& splice : splices) {
    out.append(text.substr(from, splice.at - from));
    out += splice.inserted;
    from = splice.at + splice.removed.size();
  }
  out.append(text.substr(std::min(from, text.size())));
  return out;
}

std::optional<std::string> UndoSplices(std::string_view text, const std::vector<Splice>& splices) {
  std::string out;
  std::size_t from = 0;      // where the text not yet copied starts
  std::ptrdiff_t grown = 0;  // what the splices before grew install's file by
  std::ptrdiff_t moved = 0;  // how far the user's edits moved the last one found
  for (const Splice& splice : splices) {
    if (splice.inserted.empty()) return std::nullopt;
    const std::ptrdiff_t in_install = std::ptrdiff_t(splice.at) + grown;
    const auto expected = std::size_t(std::max<std::ptrdiff_t>(0, in_install + moved));
    // The place of the inserted text nearest to where it is expected.
    std::size_t best = std::string_view::npos;
    auto distance = [expected](std::size_t at) {
      return at > expected ? at - expected : expected - at;
    };
    for (std::size_t found = text.find(splice.inserted, from); found != std::string_view::npos;
         found = text.find(splice.inserted, found + 1)) {
      if (best == std::string_view::npos || distance(found) < distance(best)) best = found;
      if (found >= expected) break;  // later places are only farther
    }
    if (best == std::string_view::npos) return std::nullopt;
    out.append(text.substr(from, best - from));
    out += splice.removed;
    from = best + splice.inserted.size();
    moved = std::ptrdiff_t(best) - in_install;
    grown += std::ptrdiff_t(splice.inserted.size()) - std::ptrdiff_t(splice.removed.size());
  }
  out.append(text.substr(from));
  return out;
}

}  // namespace qvx
