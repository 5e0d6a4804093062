// What every syntax file shares: the cleaned keyword lists, the word-boundary
// rule, and the literal escaping of the regex flavours the editors use.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

#include "editors/syntax_input.h"

namespace qvx::syntax {

inline constexpr char kLanguageId[] = "qvxbasic";
inline constexpr char kLanguageName[] = "QVX Basic";

// One keyword and the longer keywords of the other category that begin with
// it and reach a word end right after it ("end" in one list, "end if" in the
// other). Where one of those stands, the longer one wins, so this keyword's
// rule must not match there.
struct KeywordEntry {
  QString text;
  QStringList longer_rivals;
};

struct KeywordSet {
  QString version;                                // one line, safe for any comment
  std::vector<KeywordEntry> commands, functions;  // each list longest first
  bool case_sensitive = false;
};

// Drops empty keywords and those holding a line break, keeps the first of
// keywords that are equal (ignoring case unless case_sensitive; a function
// equal to a command goes), sorts each list longest first and finds the rivals.
KeywordSet PrepareKeywords(const SyntaxInput& input);

// The keywords of either list that another, longer keyword of either list
// begins with and goes on from past a word end ("end" for "end if").
QSet<QString> KeywordsWithLongerRivals(const KeywordSet& set);

// A word character: a letter, combining mark or decimal digit of any script,
// "_", "$" or ".". The files below spell this set in each regex flavour.
bool IsWordCharacter(char32_t c);

// The header comment: what the file holds and the interpreter's version, on
// one line.
QString HeaderComment(const KeywordSet& set);
// The same for an XML comment, which can't hold "--": each becomes "- -".
QString XmlHeaderComment(const KeywordSet& set);

// The regex flavours of PCRE2 (GtkSourceView, KSyntaxHighlighting),
// Oniguruma (TextMate, Sublime Text) and Rust's fancy-regex (syntect): the
// class of word characters, and `text` as a literal (the metacharacters
// escaped, control characters and the backslash as \xHH).
inline constexpr char16_t kWordClass[] = u"[\\p{L}\\p{M}\\p{Nd}_$.]";
QString EscapeRegexLiteral(const QString& text);

// Patterns that together match exactly the keywords of `entries` where they
// stand between word edges and no longer rival does. Each pattern holds a
// slice of the list (so no pattern grows past what the engines compile);
// slices come longest first, so an engine that takes the first rule matching
// at a place finds the longest keyword. Case is ignored through "(?i)"
// unless case_sensitive.
QStringList KeywordRegexes(const std::vector<KeywordEntry>& entries, bool case_sensitive);

}  // namespace qvx::syntax
