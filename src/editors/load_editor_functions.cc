/*
 * Gets the editors' function table through the module loader, by its symbol.
 */
#include "base/load_module.h"
#include "editors/editor_functions.h"

namespace qvx {

const EditorFunctions* LoadEditorFunctions(std::string* err) {
  return ModuleTable<EditorFunctions>(kEditorFunctionsSymbol, err);
}

}  // namespace qvx
