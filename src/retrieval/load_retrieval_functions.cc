/*
 * Hands out the module's function table on demand; shutting down the network checks first whether
 * the module was ever loaded.
 */
#include "base/load_module.h"
#include "retrieval/retrieval_functions.h"

namespace qvx {

const RetrievalFunctions* LoadRetrievalFunctions(std::string* err) {
  return ModuleTable<RetrievalFunctions>(kRetrievalFunctionsSymbol, err);
}

void StopNetworkIfStarted() {
  if (!ModuleLoaded()) return;
  if (const RetrievalFunctions* functions = LoadRetrievalFunctions(nullptr)) {
    functions->stop_network();
  }
}

}  // namespace qvx
