#include "base/load_module.h"
#include "editors/editor_functions.h"

namespace qvx {

const EditorFunctions* LoadEditorFunctions(std::string* err) {
  using Getter = const EditorFunctions* (*)();
  auto getter = reinterpret_cast<Getter>(ModuleFunction(kEditorFunctionsSymbol, err));
  return getter != nullptr ? getter() : nullptr;
}

}  // namespace qvx
