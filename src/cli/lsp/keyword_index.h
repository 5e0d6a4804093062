// The keyword list as an editor asks about it (the language server): which
// keywords begin with what was typed, which keyword stands at a place of a
// line, and for each whether it is a command or a function, the file and line
// that define it, and the interpreter's version.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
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
  // Only the list is kept here; it is sorted by Sort, or by the first
  // question that needs it, and Complete answers without it until then.
  KeywordIndex(std::vector<IndexedKeyword> keywords, std::u16string version, bool case_sensitive);

  // Sorts the list for the questions below, unless that is done.
  void Sort() const;
  bool sorted() const { return sorted_; }

  const std::u16string& version() const { return version_; }
  std::size_t size() const {
    Sort();
    return entries_.size();
  }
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
    Sort();
    for (const Entry& entry : entries_) {
      if (entry.places == kOwnPlace) visit(KeywordPlace{Word(entry).file, Word(entry).line});
    }
    for (const std::vector<KeywordPlace>& places : more_places_) {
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
  // No list of places: the keyword's own is its only one.
  static constexpr std::uint32_t kOwnPlace = UINT32_MAX;
  struct Entry {
    // The key, folded unless case_sensitive and as long as the text, in keys_.
    std::size_t key_begin;
    std::uint32_t key_size;
    std::uint32_t keyword;  // in keywords_
    // Where the keys spelt so are named, when more than once: more_places_'s.
    std::uint32_t places;
  };
  std::u16string_view Key(const Entry& entry) const {
    return std::u16string_view(keys_).substr(entry.key_begin, entry.key_size);
  }
  const IndexedKeyword& Word(const Entry& entry) const { return keywords_[entry.keyword]; }
  // The first entry whose key is not less than `key`.
  std::vector<Entry>::const_iterator LowerBound(std::u16string_view key) const;
  // The longest keyword that stands at `begin` and ends at a word edge; its
  // length, or 0.
  std::size_t LongestAt(std::u16string_view line, std::u16string_view folded, std::size_t begin,
                        const IndexedKeyword** keyword) const;

  // Complete before Sort: every keyword looked at.
  std::vector<const IndexedKeyword*> CompleteUnsorted(std::u16string_view key, std::size_t limit,
                                                      bool* more) const;

  std::vector<IndexedKeyword> keywords_;  // as given
  // What Sort makes, once; the questions stay const.
  mutable bool sorted_ = true;
  mutable std::u16string keys_;
  mutable std::vector<Entry> entries_;  // sorted by key
  // Of the keys named more than once, every place, the first one's too.
  mutable std::vector<std::vector<KeywordPlace>> more_places_;
  std::u16string version_;
  bool case_sensitive_ = false;
};

// `text` with each character case-folded (simple folding, so the length in
// code units stays the same).
std::u16string FoldCase(std::u16string_view text);
// The same on `size` code units at `data`, in place.
void FoldCaseInPlace(char16_t* data, std::size_t size);

// The word rule of the syntax files: a letter, combining mark or decimal
// digit of any script, "_", "$" or ".".
bool IsWordCodePoint(char32_t c);

}  // namespace qvx
