// The network and archive functions as the module hands them out. The
// programs reach FetchToFile, ExtractArchive and ReadArchiveSources only
// through this table, so they do not link libcurl or libarchive.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "retrieval/check_zip_archive.h"
#include "retrieval/extract_archive.h"
#include "retrieval/fetch_to_file.h"
#include "retrieval/read_archive_sources.h"

namespace qvx {

struct RetrievalFunctions {
  bool (*start_network)();
  void (*stop_network)();
  bool (*fetch_to_file)(std::u16string_view url, std::u16string_view path,
                        const FetchOptions& options, std::string* err);
  bool (*check_zip_archive)(const std::string& name, std::string* err);
  bool (*extract_archive)(std::u16string_view archive_path, std::u16string_view base_folder,
                          const ExtractOptions& options, std::string* err);
  bool (*read_archive_sources)(std::u16string_view archive_path,
                               const std::vector<std::u16string>& names,
                               const ArchiveSourceOptions& options,
                               std::vector<std::optional<std::string>>* found, std::string* err);
};

// The name under which the module exports its table's getter.
inline constexpr char kRetrievalFunctionsSymbol[] = "qvx_retrieval_functions";

// The table, loading the module on the first call; null with *err set when
// the module can't be loaded.
const RetrievalFunctions* LoadRetrievalFunctions(std::string* err);

// Stops the network if a download has started it; loads nothing.
void StopNetworkIfStarted();

}  // namespace qvx
