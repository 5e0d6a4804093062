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

// Whether the index takes a keyword: empty ones and those with a line break
// are left out.
bool Indexed(const std::u16string& text) {
  return !text.empty() && text.size() <= UINT32_MAX && !HoldsLineBreak(text);
}

}  // namespace

const char* KindName(KeywordKind kind) {
  return kind == KeywordKind::kFunction ? "function" : "command";
}

bool IsWordCodePoint(char32_t c) { return syntax::IsWordCharacter(c); }

std::u16string FoldCase(std::u16string_view text) {
  std::u16string folded(text);
  FoldCaseInPlace(folded.data(), folded.size());
  return folded;
}

void FoldCaseInPlace(char16_t* data, std::size_t size) {
  const std::u16string_view text(data, size);
  char16_t* folded = data;
  for (std::size_t i = 0; i < size; ++i) {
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
}

KeywordIndex::KeywordIndex(std::vector<IndexedKeyword> keywords, std::u16string version,
                           bool case_sensitive)
    : keywords_(std::move(keywords)),
      sorted_(keywords_.empty()),
      version_(std::move(version)),
      case_sensitive_(case_sensitive) {}

void KeywordIndex::Sort() const {
  if (sorted_) return;
  sorted_ = true;
  // The keys side by side in one block, and each one's first four code
  // units in one number, so that most comparisons in sorting are one.
  std::size_t total = 0;
  for (const IndexedKeyword& keyword : keywords_) total += keyword.text.size();
  keys_.reserve(total);
  std::vector<std::uint64_t> heads(keywords_.size());
  entries_.reserve(keywords_.size());
  for (std::size_t i = 0; i < keywords_.size(); ++i) {
    const std::u16string& text = keywords_[i].text;
    if (!Indexed(text)) continue;
    const std::size_t begin = keys_.size();
    keys_ += text;
    if (!case_sensitive_) FoldCaseInPlace(keys_.data() + begin, text.size());
    for (std::size_t k = 0; k < 4; ++k) {
      heads[i] = heads[i] << 16 | (k < text.size() ? keys_[begin + k] : 0u);
    }
    entries_.push_back(
        {begin, static_cast<std::uint32_t>(text.size()), static_cast<std::uint32_t>(i), kOwnPlace});
  }
  // Sorted by key, and equal keys in the order the sources gave them; then
  // each run of equal keys is one word: every place of it is kept, and of
  // its keywords the first of each spelling (a command ahead of a function
  // spelt the same). Keywords that differ in case only are all kept.
  std::sort(entries_.begin(), entries_.end(), [&](const Entry& a, const Entry& b) {
    if (heads[a.keyword] != heads[b.keyword]) return heads[a.keyword] < heads[b.keyword];
    const int compared = Key(a).compare(Key(b));
    return compared != 0 ? compared < 0 : a.keyword < b.keyword;
  });
  std::size_t kept = 0;
  for (std::size_t run = 0; run < entries_.size();) {
    std::size_t end = run + 1;
    while (end < entries_.size() && Key(entries_[end]) == Key(entries_[run])) ++end;
    if (end - run > 1) {
      std::vector<KeywordPlace>& list = more_places_.emplace_back();
      for (std::size_t i = run; i < end; ++i) {
        list.push_back({Word(entries_[i]).file, Word(entries_[i]).line});
      }
    }
    const std::size_t first_entry = kept;
    for (std::size_t i = run; i < end; ++i) {
      Entry entry = entries_[i];
      if (end - run > 1) entry.places = static_cast<std::uint32_t>(more_places_.size() - 1);
      const std::u16string& text = Word(entry).text;
      const bool spelt_before =
          std::any_of(entries_.begin() + static_cast<std::ptrdiff_t>(first_entry),
                      entries_.begin() + static_cast<std::ptrdiff_t>(kept),
                      [&](const Entry& e) { return Word(e).text == text; });
      if (!spelt_before) entries_[kept++] = entry;
    }
    run = end;
  }
  entries_.resize(kept);
}

std::vector<const IndexedKeyword*> KeywordIndex::Complete(std::u16string_view prefix,
                                                          std::size_t limit, bool* more) const {
  const std::u16string key = case_sensitive_ ? std::u16string(prefix) : FoldCase(prefix);
  if (!sorted_) return CompleteUnsorted(key, limit, more);
  auto it = LowerBound(key);
  std::vector<const IndexedKeyword*> found;
  *more = false;
  for (; it != entries_.end() && Key(*it).starts_with(key); ++it) {
    if (found.size() == limit) {
      *more = true;
      break;
    }
    found.push_back(&Word(*it));
  }
  return found;
}

std::vector<const IndexedKeyword*> KeywordIndex::CompleteUnsorted(std::u16string_view key,
                                                                  std::size_t limit,
                                                                  bool* more) const {
  // The keywords whose key begins with `key`, in the order Sort gives them:
  // by key, then as given, the first of each spelling.
  struct Match {
    std::u16string key;
    const IndexedKeyword* keyword;
  };
  std::vector<Match> matches;
  std::u16string head;
  const auto begins_with_key = [&](const std::u16string& text) {
    if (text.size() < key.size()) return false;
    // ASCII is folded here; the first other character sends the keyword's
    // start through FoldCase, a pair of surrogates whole, as in the key.
    for (std::size_t j = 0; j < key.size(); ++j) {
      char16_t c = text[j];
      if (c >= 0x80) {
        head.assign(text, 0, std::min(text.size(), key.size() + 1));
        if (!case_sensitive_) FoldCaseInPlace(head.data(), head.size());
        return std::u16string_view(head).starts_with(key);
      }
      if (!case_sensitive_ && c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
      if (c != key[j]) return false;
    }
    return true;
  };
  for (const IndexedKeyword& keyword : keywords_) {
    if (!begins_with_key(keyword.text) || !Indexed(keyword.text)) continue;
    matches.push_back({case_sensitive_ ? keyword.text : FoldCase(keyword.text), &keyword});
  }
  std::stable_sort(matches.begin(), matches.end(),
                   [](const Match& a, const Match& b) { return a.key < b.key; });
  std::vector<const IndexedKeyword*> found;
  *more = false;
  std::size_t run = 0;  // where the run of equal keys at i begins
  for (std::size_t i = 0; i < matches.size(); ++i) {
    if (matches[i].key != matches[run].key) run = i;
    const auto spelt_so = [&](const Match& m) {
      return m.keyword->text == matches[i].keyword->text;
    };
    if (std::any_of(matches.begin() + static_cast<std::ptrdiff_t>(run),
                    matches.begin() + static_cast<std::ptrdiff_t>(i), spelt_so)) {
      continue;
    }
    if (found.size() == limit) {
      *more = true;
      break;
    }
    found.push_back(matches[i].keyword);
  }
  return found;
}

std::vector<KeywordPlace> KeywordIndex::Places(const IndexedKeyword& keyword) const {
  Sort();
  const std::u16string key = case_sensitive_ ? keyword.text : FoldCase(keyword.text);
  const auto it = LowerBound(key);
  if (it != entries_.end() && Key(*it) == key && it->places != kOwnPlace) {
    return more_places_[it->places];
  }
  return {{keyword.file, keyword.line}};
}

std::vector<KeywordIndex::Entry>::const_iterator KeywordIndex::LowerBound(
    std::u16string_view key) const {
  return std::lower_bound(entries_.begin(), entries_.end(), key,
                          [this](const Entry& e, std::u16string_view k) { return Key(e) < k; });
}

const IndexedKeyword* KeywordIndex::Find(std::u16string_view text) const {
  Sort();
  const std::u16string key = case_sensitive_ ? std::u16string(text) : FoldCase(text);
  auto it = LowerBound(key);
  if (it == entries_.end() || Key(*it) != key) return nullptr;
  // Of keywords that differ in case only, the one spelt as asked.
  for (auto same = it; same != entries_.end() && Key(*same) == key; ++same) {
    if (Word(*same).text == text) return &Word(*same);
  }
  return &Word(*it);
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
    if (entries_[lo].key_size == d) {
      std::size_t same = lo;
      while (same < hi && entries_[same].key_size == d) ++same;
      if (EdgeAfter(line, begin + d)) {
        best = d;
        // Of keywords that differ in case only, the one spelt as written.
        *keyword = &Word(entries_[lo]);
        for (std::size_t i = lo; i < same; ++i) {
          if (Word(entries_[i]).text == line.substr(begin, d)) *keyword = &Word(entries_[i]);
        }
      }
      lo = same;
      if (lo == hi) break;
    }
    if (begin + d >= folded.size()) break;
    const char16_t c = folded[begin + d];
    const auto from = entries_.begin() + static_cast<std::ptrdiff_t>(lo);
    const auto to = entries_.begin() + static_cast<std::ptrdiff_t>(hi);
    const auto first = std::lower_bound(
        from, to, c, [this, d](const Entry& e, char16_t u) { return Key(e)[d] < u; });
    const auto last = std::upper_bound(
        first, to, c, [this, d](char16_t u, const Entry& e) { return u < Key(e)[d]; });
    lo = static_cast<std::size_t>(first - entries_.begin());
    hi = static_cast<std::size_t>(last - entries_.begin());
  }
  return best;
}

std::vector<KeywordMatch> KeywordIndex::FindInLine(std::u16string_view line) const {
  Sort();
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
