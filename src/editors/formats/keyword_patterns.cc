/*
 * Turns raw keyword lists into regular expressions for syntax highlighting, and into the header
 * comment written files carry. PrepareKeywords comes first: it drops unusable and repeated words
 * and sorts each list longest first, an order KeywordRules relies on when it merges the two lists.
 * HighlightRules then sets the keyword patterns among those for comments, strings and numbers. The
 * order of the returned rules carries meaning, so callers should keep it.
 */
#include "editors/formats/keyword_patterns.h"

#include <QChar>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <string_view>
#include <utility>

#include "base/code_points.h"

namespace qvx::syntax {
namespace {

// A pattern's slice of the keyword list ends once its alternatives pass this
// many characters: PCRE2 refuses patterns that compile past 64 KiB.
constexpr qsizetype kSliceCharacters = 3000;

// The text as the code point helpers read it.
std::u16string_view View(const QString& text) {
  // The view points into the string's own buffer, so it is valid only while that string lives
  // unchanged.
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())};
}

// `seen` is carried from one call to the next, so a word in both lists stays in the list cleaned
// first. Ignoring case, the first spelling wins: "Print" before "PRINT" keeps "Print".
std::vector<QString> Cleaned(const std::vector<std::u16string>& words, bool case_sensitive,
                             QSet<QString>& seen) {
  std::vector<QString> kept;
  for (const auto& word : words) {
    QString text = QString::fromStdU16String(word);
    if (text.isEmpty() || HoldsLineBreak(View(text))) continue;
    const QString key = case_sensitive ? text : text.toCaseFolded();
    if (seen.contains(key)) continue;
    seen.insert(key);
    kept.push_back(std::move(text));
  }
  // An alternation takes the first alternative that matches, so "PRINT USING" has to stand before
  // "PRINT". Equal lengths go by text.
  std::stable_sort(kept.begin(), kept.end(), [](const QString& a, const QString& b) {
    return a.size() != b.size() ? a.size() > b.size() : a < b;
  });
  return kept;
}

// Calls found(shorter) for every keyword that a longer keyword of either
// list begins with and goes on from with a character that is not a word
// character. Each keyword's prefixes that end before such a character are
// looked up in a hash, so the cost follows the keywords' lengths, never the
// count of keywords squared.
template <typename Found>
void ForEachWordPrefix(const KeywordSet& set, Found found) {
  auto key = [&set](const QString& s) { return set.case_sensitive ? s : s.toCaseFolded(); };
  QHash<QString, const KeywordEntry*> by_key;
  for (const auto& entry : set.commands) by_key.insert(key(entry.text), &entry);
  for (const auto& entry : set.functions) by_key.insert(key(entry.text), &entry);
  for (auto it = by_key.cbegin(); it != by_key.cend(); ++it) {
    const QString& longer = it.key();
    // For "print using" the blank at 5 is no word character, so "print" is looked up and, if it is
    // a keyword, reported. Starting at 1 leaves out the empty prefix. A shorter keyword is
    // reported once for each longer one that fits.
    for (qsizetype i = 1; i < longer.size(); ++i) {
      // A low surrogate is the second half of a character, and a prefix cut there would split it.
      if (longer[i].isLowSurrogate() ||
          IsWordCharacter(CodePointAt(View(longer), static_cast<size_t>(i))))
        continue;
      const auto shorter = by_key.constFind(longer.left(i));
      if (shorter != by_key.cend()) found(**shorter);
    }
  }
}

}  // namespace

// "_", "$" and "." count so that "MID$" and "dht.hum" are single words. The Lisp code in
// emacs_mode.cc names the same nine categories, and the two should change together.
bool IsWordCharacter(char32_t c) {
  if (c == U'_' || c == U'$' || c == U'.') return true;
  switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
      return true;
    default:
      return false;
  }
}

KeywordSet PrepareKeywords(const SyntaxInput& input) {
  KeywordSet set;
  set.case_sensitive = input.case_sensitive;
  for (const std::string& extension : input.extensions) {
    set.extensions.push_back(QString::fromStdString(extension));
  }
  if (set.extensions.isEmpty()) set.extensions.push_back(QStringLiteral("bas"));
  for (QChar c : QString::fromStdU16String(input.version)) {
    // The version ends up in a one-line comment, where a line break would let the rest of the text
    // out of the comment.
    const bool blank = c.category() == QChar::Other_Control || HoldsLineBreak(View(QString(c)));
    set.version.append(blank ? QChar(u' ') : c);
  }
  set.version = set.version.trimmed();
  QSet<QString> seen;
  // Commands are cleaned first, so a word given as both command and function stays a command.
  for (auto& text : Cleaned(input.commands, input.case_sensitive, seen)) {
    set.commands.push_back({std::move(text)});
  }
  for (auto& text : Cleaned(input.functions, input.case_sensitive, seen)) {
    set.functions.push_back({std::move(text)});
  }
  return set;
}

QSet<QString> KeywordsWithLongerRivals(const KeywordSet& set) {
  QSet<QString> out;
  ForEachWordPrefix(set, [&out](const KeywordEntry& shorter) { out.insert(shorter.text); });
  return out;
}

QString HeaderComment(const KeywordSet& set) {
  // These opening words repeat kEditorFileStamp, by which written files are recognised, and must
  // stay equal to it.
  QString text = QStringLiteral("Written by qvxkeywords-cli: ") +
                 QString::fromLatin1(kLanguageName) + QStringLiteral(" commands and functions");
  if (!set.version.isEmpty()) text += QStringLiteral(", interpreter version ") + set.version;
  return text;
}

QString XmlHeaderComment(const KeywordSet& set) {
  QString text = HeaderComment(set);
  // XML forbids "--" inside a comment. One pass is not enough: "---" becomes "- --", and the
  // second pass makes it "- - -".
  while (text.contains(QStringLiteral("--"))) {
    text.replace(QStringLiteral("--"), QStringLiteral("- -"));
  }
  // The closing blank keeps a final "-" from touching the comment's end mark.
  return u' ' + text + u' ';
}

QString EscapeRegexLiteral(const QString& text) {
  static const QString kMeta = QStringLiteral(".^$|?*+()[]{}");
  QString out;
  out.reserve(text.size() * 2);
  for (QChar c : text) {
    const char16_t u = c.unicode();
    // A backslash is spelled by its code, so no engine's own "\%"-style
    // sequences can form from a keyword's text.
    if (u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F) || u == u'\\') {
      // Two hex digits suffice, as the characters that get here lie below 0xA0: a tab becomes \x09
      // and a backslash \x5c.
      out += QStringLiteral("\\x%1").arg(unsigned(u), 2, 16, QChar(u'0'));
    } else {
      if (kMeta.contains(c)) out += u'\\';
      out += c;
    }
  }
  return out;
}

std::vector<KeywordRule> KeywordRules(const KeywordSet& set) {
  const QString word = QString::fromUtf16(kWordClass);
  const QString head = (set.case_sensitive ? QString() : QStringLiteral("(?i)")) +
                       QStringLiteral("(?<!") + word + QStringLiteral(")(?:");
  const QString tail = QStringLiteral(")(?!") + word + QStringLiteral(")");
  std::vector<KeywordRule> rules;
  QString alternatives;
  bool command = true;
  auto flush = [&] {
    // With no alternatives the group would match the empty string, so nothing is added.
    if (!alternatives.isEmpty()) rules.push_back({head + alternatives + tail, command});
    alternatives.clear();
  };
  // Both lists are longest first: merge them. At equal lengths the kind of
  // the pattern being filled goes on, so patterns change kind only where
  // the lengths make them.
  auto next_command = set.commands.begin();
  auto next_function = set.functions.begin();
  while (next_command != set.commands.end() || next_function != set.functions.end()) {
    bool take_command;
    if (next_command == set.commands.end()) {
      take_command = false;
    } else if (next_function == set.functions.end()) {
      take_command = true;
    } else if (next_command->text.size() != next_function->text.size()) {
      take_command = next_command->text.size() > next_function->text.size();
    } else {
      // With commands PRINT and GOTO and functions INSTR and ABS, PRINT goes first on the tie at
      // 5, then INSTR, GOTO and ABS by length, which makes four patterns.
      take_command = command;
    }
    const QString alternative =
        EscapeRegexLiteral((take_command ? next_command++ : next_function++)->text);
    // At 2990 characters an alternative of 11 starts a new pattern. One longer than the limit
    // still gets a pattern to itself, since an empty slice is never cut.
    if (take_command != command ||
        (!alternatives.isEmpty() && alternatives.size() + alternative.size() > kSliceCharacters)) {
      // flush labels the pattern with `command`, so it has to run before the kind changes.
      flush();
      command = take_command;
    }
    if (!alternatives.isEmpty()) alternatives += u'|';
    alternatives += alternative;
  }
  flush();
  return rules;
}

bool IsRem(const KeywordSet& set, const QString& text) {
  return set.case_sensitive ? text == QStringLiteral("REM")
                            : text.compare(QStringLiteral("rem"), Qt::CaseInsensitive) == 0;
}

bool RemStartsComment(const KeywordSet& set) {
  for (const auto* list : {&set.commands, &set.functions}) {
    for (const KeywordEntry& entry : *list) {
      if (IsRem(set, entry.text)) return true;
    }
  }
  return false;
}

std::vector<HighlightRule> HighlightRules(const KeywordSet& set) {
  const QString word = QString::fromUtf16(kWordClass);
  std::vector<HighlightRule> rules;
  // REM is itself a keyword here, so its comment rule goes ahead of the keyword rules, which would
  // otherwise colour the word and leave the rest of the line.
  if (RemStartsComment(set)) {
    rules.push_back({(set.case_sensitive ? QString() : QStringLiteral("(?i)")) +
                         QStringLiteral("(?<!") + word + QStringLiteral(")REM(?!") + word +
                         QStringLiteral(").*"),
                     RuleKind::kComment});
  }
  for (KeywordRule& rule : KeywordRules(set)) {
    rules.push_back(
        {std::move(rule.pattern), rule.command ? RuleKind::kCommand : RuleKind::kFunction});
  }
  rules.push_back({QStringLiteral("'.*"), RuleKind::kComment});
  // The closing quote is optional, so an unfinished string runs to the end of its line and no
  // further.
  rules.push_back({QStringLiteral("\"[^\"\\r\\n]*\"?"), RuleKind::kString});
  // Takes "10", "1.", ".5" and "1e3". As "." and letters are word characters, neither the 1 in
  // "X1" nor any piece of "1.5.2" counts as a number.
  rules.push_back(
      {QStringLiteral("(?<!") + word +
           QStringLiteral(")(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?(?!") + word +
           u')',
       RuleKind::kNumber});
  return rules;
}

}  // namespace qvx::syntax
