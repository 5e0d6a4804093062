// The module's side of the editors' table: the real functions.
#include "editors/editor_functions.h"

extern "C" __attribute__((visibility("default"))) const qvx::EditorFunctions*
qvx_editor_functions() {
  static constexpr qvx::EditorFunctions kFunctions{&qvx::WriteZip, &qvx::WriteSublimeYaml,
                                                   &qvx::MergeHelixLanguages};
  return &kFunctions;
}
