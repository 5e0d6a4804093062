// The keyword list as an editor asks about it (the language server): which
// keywords begin with what was typed, which keyword stands at a place of a
// line, and for each whether it is a command or a function, the file and line
// that define it, and the interpreter's version.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/code_points.h"
#include "base/source_path.h"

namespace qvx {

enum class KeywordKind { kCommand, kFunction };

// "command" or "function".
const char* KindName(KeywordKind kind);

struct IndexedKeyword {
  std::u16string text;
  KeywordKind kind;
  SourcePath file;   // the source's path, as it was read
  std::size_t line;  // in that file, from 1
};

// A place where the sources name a keyword.
struct KeywordPlace {
  SourcePath file;
  std::size_t line;  // from 1
};

// A place in a line where a keyword stands: code units from the line's start.
struct KeywordMatch {
  std::size_t begin;
  std::size_t length;
  const IndexedKeyword* keyword;
};

class KeywordIndex {
 public:
  KeywordIndex() = default;

  // Indexes `keywords`, commands ahead of functions as the sources list them,
  // with the interpreter's `version` text. Empty keywords and keywords that
  // hold a line break are left out; of keywords spelt the same the first is
  // kept, so a command wins over a function. Keywords that differ in case
  // only are all kept; they match the same text unless case_sensitive.
  KeywordIndex(const std::vector<IndexedKeyword>& keywords, std::u16string version,
               bool case_sensitive);

  const std::u16string& version() const { return version_; }
  std::size_t size() const { return entries_.size(); }
  bool case_sensitive() const { return case_sensitive_; }

  // The keyword equal to `text` (ignoring case unless case_sensitive; one
  // spelt exactly so first), or nullptr.
  const IndexedKeyword* Find(std::u16string_view text) const;

  // Every place the sources name `keyword` (a keyword of this index) or a
  // keyword equal to it, in the order they were given.
  std::vector<KeywordPlace> Places(const IndexedKeyword& keyword) const;

  // Calls `visit` with every place of every keyword.
  template <typename Visit>
  void ForEachPlace(Visit visit) const {
    for (const Entry& entry : entries_) {
      if (!more_places_.contains(entry.key))
        visit(KeywordPlace{entry.keyword.file, entry.keyword.line});
    }
    for (const auto& [key, places] : more_places_) {
      for (const KeywordPlace& place : places) visit(place);
    }
  }

  // The keywords that begin with `prefix` (ignoring case unless
  // case_sensitive), in the order of their folded text, at most `limit` of
  // them; `*more` tells whether further ones were left out.
  std::vector<const IndexedKeyword*> Complete(std::u16string_view prefix, std::size_t limit,
                                              bool* more) const;

  // Every keyword of `line` that is neither preceded nor followed by a word
  // character, left to right; where keywords begin at the same place the
  // longest wins, and the search goes on behind it.
  std::vector<KeywordMatch> FindInLine(std::u16string_view line) const;

 private:
  struct Entry {
    std::u16string key;  // folded unless case_sensitive; same length as the text
    IndexedKeyword keyword;
  };
  // The longest keyword that stands at `begin` and ends at a word edge; its
  // length, or 0.
  std::size_t LongestAt(std::u16string_view line, std::u16string_view folded, std::size_t begin,
                        const IndexedKeyword** keyword) const;

  std::vector<Entry> entries_;  // sorted by key
  // Of the keys named more than once, every place, the first one's too.
  std::unordered_map<std::u16string, std::vector<KeywordPlace>> more_places_;
  std::u16string version_;
  bool case_sensitive_ = false;
};

// `text` with each character case-folded (simple folding, so the length in
// code units stays the same).
std::u16string FoldCase(std::u16string_view text);

// The word rule of the syntax files: a letter, combining mark or decimal
// digit of any script, "_", "$" or ".".
bool IsWordCodePoint(char32_t c);

}  // namespace qvx
