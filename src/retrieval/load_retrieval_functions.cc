#include "base/load_module.h"
#include "retrieval/retrieval_functions.h"

namespace qvx {

const RetrievalFunctions* LoadRetrievalFunctions(std::string* err) {
  using Getter = const RetrievalFunctions* (*)();
  auto getter = reinterpret_cast<Getter>(ModuleFunction(kRetrievalFunctionsSymbol, err));
  return getter != nullptr ? getter() : nullptr;
}

void StopNetworkIfStarted() {
  if (!ModuleLoaded()) return;
  if (const RetrievalFunctions* functions = LoadRetrievalFunctions(nullptr)) {
    functions->stop_network();
  }
}

}  // namespace qvx
