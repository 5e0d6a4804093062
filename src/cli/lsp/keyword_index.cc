#include "cli/lsp/keyword_index.h"

#include <QChar>
#include <algorithm>
#include <utility>

#include "editors/formats/keyword_patterns.h"

namespace qvx {

namespace {

// No keyword may begin or end between the two halves of a surrogate pair.
bool InsidePair(std::u16string_view text, std::size_t i) {
  return i > 0 && i < text.size() && IsHighSurrogate(text[i - 1]) && IsLowSurrogate(text[i]);
}

bool EdgeBefore(std::u16string_view line, std::size_t i) {
  return i == 0 || (!InsidePair(line, i) && !IsWordCodePoint(CodePointBefore(line, i)));
}

bool EdgeAfter(std::u16string_view line, std::size_t i) {
  return i == line.size() || (!InsidePair(line, i) && !IsWordCodePoint(CodePointAt(line, i)));
}

}  // namespace

const char* KindName(KeywordKind kind) {
  return kind == KeywordKind::kFunction ? "function" : "command";
}

bool IsWordCodePoint(char32_t c) { return syntax::IsWordCharacter(c); }

std::u16string FoldCase(std::u16string_view text) {
  std::u16string folded(text);
  for (std::size_t i = 0; i < folded.size(); ++i) {
    if (text[i] < 0x80) {
      if (text[i] >= u'A' && text[i] <= u'Z') folded[i] = static_cast<char16_t>(text[i] + 32);
      continue;
    }
    const char32_t c = CodePointAt(text, i);
    const char32_t f = QChar::toCaseFolded(c);
    if (c > 0xFFFF) {
      // Folding keeps a supplementary character supplementary; anything else
      // would change the length, so such a character stays as it is.
      if (f > 0xFFFF) {
        folded[i] = QChar::highSurrogate(f);
        folded[i + 1] = QChar::lowSurrogate(f);
      }
      ++i;
    } else if (f <= 0xFFFF) {
      folded[i] = static_cast<char16_t>(f);
    }
  }
  return folded;
}

KeywordIndex::KeywordIndex(const std::vector<IndexedKeyword>& keywords, std::u16string version,
                           bool case_sensitive)
    : version_(std::move(version)), case_sensitive_(case_sensitive) {
  std::vector<std::u16string> keys(keywords.size());
  std::vector<std::uint32_t> order;
  order.reserve(keywords.size());
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    const std::u16string& text = keywords[i].text;
    if (text.empty() || HoldsLineBreak(text)) continue;
    keys[i] = case_sensitive ? text : FoldCase(text);
    order.push_back(static_cast<std::uint32_t>(i));
  }
  // Sorted by key, and equal keys in the order the sources gave them; then
  // each run of equal keys is one word: every place of it is kept, and of
  // its keywords the first of each spelling (a command ahead of a function
  // spelt the same). Keywords that differ in case only are all kept.
  std::sort(order.begin(), order.end(), [&keys](std::uint32_t a, std::uint32_t b) {
    const int compared = keys[a].compare(keys[b]);
    return compared != 0 ? compared < 0 : a < b;
  });
  entries_.reserve(order.size());
  for (std::size_t run = 0; run < order.size();) {
    std::size_t end = run + 1;
    while (end < order.size() && keys[order[end]] == keys[order[run]]) ++end;
    const std::size_t first_entry = entries_.size();
    for (std::size_t i = run; i < end; ++i) {
      const IndexedKeyword& keyword = keywords[order[i]];
      const bool spelt_before =
          std::any_of(entries_.begin() + static_cast<std::ptrdiff_t>(first_entry), entries_.end(),
                      [&keyword](const Entry& e) { return e.keyword.text == keyword.text; });
      if (!spelt_before) entries_.push_back({std::move(keys[order[i]]), keyword});
    }
    if (end - run > 1) {
      std::vector<KeywordPlace>& places = more_places_[entries_[first_entry].key];
      for (std::size_t i = run; i < end; ++i) {
        places.push_back({keywords[order[i]].file, keywords[order[i]].line});
      }
    }
    run = end;
  }
}

std::vector<const IndexedKeyword*> KeywordIndex::Complete(std::u16string_view prefix,
                                                          std::size_t limit, bool* more) const {
  const std::u16string key = case_sensitive_ ? std::u16string(prefix) : FoldCase(prefix);
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const Entry& e, const std::u16string& k) { return e.key < k; });
  std::vector<const IndexedKeyword*> found;
  *more = false;
  for (; it != entries_.end() && it->key.starts_with(key); ++it) {
    if (found.size() == limit) {
      *more = true;
      break;
    }
    found.push_back(&it->keyword);
  }
  return found;
}

std::vector<KeywordPlace> KeywordIndex::Places(const IndexedKeyword& keyword) const {
  const std::u16string key = case_sensitive_ ? keyword.text : FoldCase(keyword.text);
  const auto more = more_places_.find(key);
  if (more != more_places_.end()) return more->second;
  return {{keyword.file, keyword.line}};
}

const IndexedKeyword* KeywordIndex::Find(std::u16string_view text) const {
  const std::u16string key = case_sensitive_ ? std::u16string(text) : FoldCase(text);
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const Entry& e, const std::u16string& k) { return e.key < k; });
  if (it == entries_.end() || it->key != key) return nullptr;
  // Of keywords that differ in case only, the one spelt as asked.
  for (auto same = it; same != entries_.end() && same->key == key; ++same) {
    if (same->keyword.text == text) return &same->keyword;
  }
  return &it->keyword;
}

std::size_t KeywordIndex::LongestAt(std::u16string_view line, std::u16string_view folded,
                                    std::size_t begin, const IndexedKeyword** keyword) const {
  // The range [lo, hi) holds the keys whose first d code units equal the
  // line's d code units from `begin`; sorted, a key of exactly d units comes
  // first in it.
  std::size_t best = 0;
  std::size_t lo = 0;
  std::size_t hi = entries_.size();
  for (std::size_t d = 0; lo < hi; ++d) {
    if (entries_[lo].key.size() == d) {
      std::size_t same = lo;
      while (same < hi && entries_[same].key.size() == d) ++same;
      if (EdgeAfter(line, begin + d)) {
        best = d;
        // Of keywords that differ in case only, the one spelt as written.
        *keyword = &entries_[lo].keyword;
        for (std::size_t i = lo; i < same; ++i) {
          if (entries_[i].keyword.text == line.substr(begin, d)) *keyword = &entries_[i].keyword;
        }
      }
      lo = same;
      if (lo == hi) break;
    }
    if (begin + d >= folded.size()) break;
    const char16_t c = folded[begin + d];
    const auto from = entries_.begin() + static_cast<std::ptrdiff_t>(lo);
    const auto to = entries_.begin() + static_cast<std::ptrdiff_t>(hi);
    const auto first =
        std::lower_bound(from, to, c, [d](const Entry& e, char16_t u) { return e.key[d] < u; });
    const auto last =
        std::upper_bound(first, to, c, [d](char16_t u, const Entry& e) { return u < e.key[d]; });
    lo = static_cast<std::size_t>(first - entries_.begin());
    hi = static_cast<std::size_t>(last - entries_.begin());
  }
  return best;
}

std::vector<KeywordMatch> KeywordIndex::FindInLine(std::u16string_view line) const {
  std::vector<KeywordMatch> matches;
  if (entries_.empty()) return matches;
  const std::u16string folded = case_sensitive_ ? std::u16string(line) : FoldCase(line);
  std::size_t p = 0;
  while (p < line.size()) {
    if (EdgeBefore(line, p)) {
      const IndexedKeyword* keyword = nullptr;
      const std::size_t length = LongestAt(line, folded, p, &keyword);
      if (length > 0) {
        matches.push_back({p, length, keyword});
        p += length;
        continue;
      }
    }
    p += CodePointAt(line, p) > 0xFFFF ? 2 : 1;
  }
  return matches;
}

}  // namespace qvx
