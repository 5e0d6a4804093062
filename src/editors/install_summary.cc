/*
 * Builds the closing lines in separate passes over the served editors, so they come grouped by
 * topic: takeovers, limits, skipped editors, then next steps. Wording particular to an editor
 * comes from its table row. The indent and the heading go on last, once at least one line exists.
 */
#include "editors/install_summary.h"

#include <algorithm>

namespace qvx {
namespace {

// "*.bas", "*.bas and *.bi", "*.bas, *.bi and *.bm".
std::string Patterns(const std::vector<std::string>& extensions) {
  std::string out;
  for (size_t i = 0; i < extensions.size(); ++i) {
    if (i > 0) out += i + 1 == extensions.size() ? " and " : ", ";
    out += "*." + extensions[i];
  }
  return out;
}

}  // namespace

std::vector<std::string> InstallSummary(const std::vector<ServedEditor>& served,
                                        const std::vector<Editor>& skipped,
                                        const EditorSetup& setup) {
  std::vector<std::string> lines;
  const std::string take = setup.dry_run ? " would take over " : " took over ";
  for (const ServedEditor& editor : served) {
    if (editor.failed) continue;
    const EditorRow& row = RowOf(editor.editor);
    // A copy, since the row's own mode is appended below and `served` must stay as it is.
    std::vector<TakenOver> taken = editor.taken;
    if (row.own_mode != nullptr) {
      TakenOver own{row.own_mode, {}};
      // Only extensions both set up and claimed by the editor's own mode count: with "bas" and
      // "bi" set up and "bi" claimed, the line names "*.bi" alone.
      for (const std::string& extension : setup.extensions) {
        const auto& claimed = row.own_extensions;
        if (std::find(claimed.begin(), claimed.end(), extension) != claimed.end()) {
          own.extensions.push_back(extension);
        }
      }
      taken.push_back(own);
    }
    for (const TakenOver& from : taken) {
      // The own-mode entry is appended even when nothing matched, and would otherwise give a line
      // without a pattern.
      if (from.extensions.empty()) continue;
      lines.push_back(std::string(row.id) + take + Patterns(from.extensions) + " from " +
                      from.mode);
    }
  }
  for (const ServedEditor& editor : served) {
    const EditorRow& row = RowOf(editor.editor);
    const std::string limits =
        !editor.failed && row.limits != nullptr ? row.limits(setup) : std::string();
    if (!limits.empty()) lines.push_back(limits);
  }
  if (!skipped.empty()) {
    std::string names;
    for (Editor editor : skipped)
      names += (names.empty() ? "" : ", ") + std::string(EditorName(editor));
    lines.push_back("skipped, as neither their programs nor their folders are here: " + names);
  }
  for (const ServedEditor& editor : served) {
    const EditorRow& row = RowOf(editor.editor);
    // A failed editor gets this pointer in place of its next step, which would presume a finished
    // set-up.
    if (editor.failed) {
      lines.push_back(std::string(row.id) + " is not fully set up: see its lines above");
      continue;
    }
    const std::string next = row.next_step != nullptr ? row.next_step(setup) : std::string();
    if (!next.empty()) lines.push_back("next for " + std::string(row.id) + ": " + next);
  }
  if (lines.empty()) return lines;
  for (std::string& line : lines) line.insert(0, "  ");
  lines.insert(lines.begin(), "summary:");
  return lines;
}

}  // namespace qvx
