// What every syntax file shares: the cleaned keyword lists, the word-boundary
// rule, and the literal escaping of the regex flavours the editors use.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

#include "editors/formats/syntax_input.h"

namespace qvx::syntax {

inline constexpr char kLanguageId[] = "qvxbasic";
inline constexpr char kLanguageName[] = "QVX Basic";

// One keyword of a list.
struct KeywordEntry {
  QString text;
};

struct KeywordSet {
  QString version;                                // one line, safe for any comment
  std::vector<KeywordEntry> commands, functions;  // each list longest first
  bool case_sensitive = false;
  QStringList extensions;  // without the dot, at least one
};

// Drops empty keywords and those holding a line break, keeps the first of
// keywords that are equal (ignoring case unless case_sensitive; a function
// equal to a command goes) and sorts each list longest first.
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

// One pattern of a syntax file and the kind of keyword it colours.
struct KeywordRule {
  QString pattern;
  bool command;
};

// Patterns that together match exactly the keywords of both lists where
// they stand between word edges, in the order an engine must try them: all
// keywords longest first, commands and functions interleaved, so that an
// engine that takes the first rule matching at a place finds the longest
// keyword ("end if" before "end", of either kind). A pattern holds keywords
// of one kind only, and a slice of about 3,000 characters at most, so no
// pattern grows past what the engines compile. Case is ignored through "(?i)"
// unless case_sensitive.
std::vector<KeywordRule> KeywordRules(const KeywordSet& set);

// What a highlighting rule colours.
enum class RuleKind { kCommand, kFunction, kComment, kString, kNumber };

struct HighlightRule {
  QString pattern;
  RuleKind kind;
};

// The comment that REM begins, where the lists hold REM (ignoring case
// unless case_sensitive): the keyword itself where it stands between word
// edges, and the rest of its line.
bool RemStartsComment(const KeywordSet& set);
// Whether `text` is REM, as the set compares keywords.
bool IsRem(const KeywordSet& set, const QString& text);

// Every rule of a syntax file, in the order an engine must try them at each
// place (the first that matches wins): a REM comment, the keywords of
// KeywordRules, a comment from "'" to the line's end, a string from '"' to
// the next '"' or the line's end, and a decimal number ("12", "3.5", ".5",
// "1E+5") standing between word edges. Each pattern matches within one line.
std::vector<HighlightRule> HighlightRules(const KeywordSet& set);

}  // namespace qvx::syntax
