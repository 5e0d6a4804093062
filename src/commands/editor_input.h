// Found keywords as editors take them: the one place where the keywords of
// the three sources become the input of the syntax and completion files,
// for install, the follow after a download, the command line's editor files
// and the language server.
#pragma once

#include <string>
#include <vector>

#include "editors/formats/syntax_input.h"
#include "keywords/collect_keywords.h"

namespace qvx {

// The version text editors show: the first version entry found, or empty.
std::u16string EditorVersion(const std::vector<FoundKeyword>& keywords);

// What editor files are written from: the commands and the functions in the
// order found, and EditorVersion.
SyntaxInput EditorInput(const std::vector<FoundKeyword>& keywords, bool case_sensitive = false,
                        const std::vector<std::string>& extensions = {"bas"});

}  // namespace qvx
