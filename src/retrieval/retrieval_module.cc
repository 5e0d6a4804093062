// The module's side of the retrieval table: the real functions.
#include "retrieval/retrieval_functions.h"

extern "C" __attribute__((visibility("default"))) const qvx::RetrievalFunctions*
qvx_retrieval_functions() {
  static constexpr qvx::RetrievalFunctions kFunctions{
      &qvx::StartNetwork,    &qvx::StopNetwork,    &qvx::FetchToFile,
      &qvx::CheckZipArchive, &qvx::ExtractArchive, &qvx::ReadArchiveSources,
  };
  return &kFunctions;
}
