// Install's closing summary: the extensions taken over from the editors' own
// modes, the editors skipped, and what the user still has to do, each from
// the editors' rows.
#pragma once

#include <string>
#include <vector>

#include "editors/editor_table.h"
#include "editors/install_plan.h"

namespace qvx {

// What install did for one editor.
struct ServedEditor {
  Editor editor;
  bool failed = false;  // a file of it was left alone or could not be written
  std::vector<TakenOver> taken;
};

// The summary's lines, "summary:" first, or none when there is nothing to
// say. `skipped`: the editors left out as not found.
std::vector<std::string> InstallSummary(const std::vector<ServedEditor>& served,
                                        const std::vector<Editor>& skipped,
                                        const EditorSetup& setup);

}  // namespace qvx
