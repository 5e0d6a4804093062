// `qvxkeywords-cli lsp`: the language server on standard input and output.
#pragma once

#include <string>

#include "settings/settings.h"

namespace qvx {

struct LanguageServerOptions {
  bool case_sensitive = false;  // completion and highlighting match case
  std::string version;          // the program's version, for serverInfo
  int input = 0;                // descriptors of the protocol's streams
  int output = 1;
};

// Serves the keywords of the sources of `settings` until `exit` or the end
// of input, and follows changes to the sources. Returns the exit status: 0
// after `shutdown` and `exit`, 1 for `exit` or end of input without
// `shutdown`, or when the output can't be written. Writes nothing but
// protocol messages to the output.
int RunLanguageServer(const Settings& settings, const LanguageServerOptions& options);

}  // namespace qvx
