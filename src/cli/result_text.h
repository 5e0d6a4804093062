// The results of qvxkeywords-cli as the bytes it writes: the list (plain or
// JSON), the window's clipboard texts, the input of the editor files and the
// changes between two versions.
#pragma once

#include <QByteArray>
#include <vector>

#include "editors/formats/syntax_file.h"
#include "keywords/collect_keywords.h"
#include "keywords/diff_keywords.h"

namespace qvx {

// One keyword per line in the order found; with `json` an array of objects
// ("keyword", "category", "file", "line"), one object per line.
QByteArray ListText(const std::vector<FoundKeyword>& keywords, bool json);

// The text the window's Sort puts on the clipboard for these keywords.
QByteArray SortText(const std::vector<FoundKeyword>& keywords);

// The text the window's Export puts on the clipboard for these keywords.
QByteArray ExportText(const std::vector<FoundKeyword>& keywords);

// What the editor files are written from: commands and functions as found,
// the first version entry.
SyntaxInput EditorInput(const std::vector<FoundKeyword>& keywords, bool case_sensitive,
                        const std::vector<std::string>& extensions);

// One line per change: "+ " or "- ", the keyword, its category in brackets.
QByteArray DiffText(const std::vector<KeywordChange>& changes);

}  // namespace qvx
