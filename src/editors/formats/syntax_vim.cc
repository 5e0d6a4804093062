// Vim. Keywords made of word characters alone, up to 80 of them, go into
// ":syntax keyword" lists: Vim looks those up in a hash table, and it finds
// a word there only where no 'iskeyword' character stands before or after
// it, which is the rule itself once 'iskeyword' holds the word characters.
// Every other keyword (a blank, "\" or other characters in it, longer than
// 80, or a longer keyword beginning with it) gets a ":syntax match" of its
// own with \k lookarounds. A keyword item wins over a match starting at the
// same place, and among matches Vim prefers the one defined last, so the
// matches go in shortest first and a keyword that a longer one begins with
// is always a match: the longest wins. Patterns are "very nomagic" (\V):
// only the backslash and the pattern's delimiter need escaping.
#include <QSet>
#include <algorithm>
#include <vector>

#include "editors/formats/syntax_writers.h"

namespace qvx::syntax {
namespace {

constexpr int kVimKeywordLimit = 80;  // ":syntax keyword" takes no longer word
constexpr int kWordsPerLine = 10;

// Words ":syntax keyword" reads as its own arguments, not as keywords.
bool IsKeywordArgument(const QString& word) {
  static const QSet<QString> kArguments = {
      "add",        "cchar",     "conceal",    "concealends", "contained",  "containedin",
      "contains",   "display",   "excludenl",  "extend",      "fold",       "grouphere",
      "groupthere", "keepend",   "matchgroup", "nextgroup",   "oneline",    "remove",
      "skip",       "skipempty", "skipnl",     "skipwhite",   "transparent"};
  return kArguments.contains(word.toLower());
}

// Characters Vim counts as keyword characters under the 'iskeyword' below
// and that our rule counts as word characters too.
bool IsVimKeywordCharacter(QChar c) {
  const char16_t u = c.unicode();
  if (u < 0x80) return c.isLetterOrNumber() || u == u'_' || u == u'$' || u == u'.';
  if (u < 0xC0 || u == 0xD7 || u == 0xF7 || c.isSurrogate()) return false;
  return c.isLetter() || (u >= 0x100 && (c.isMark() || c.category() == QChar::Number_DecimalDigit));
}

bool FitsKeywordList(const QString& word, const QSet<QString>& with_rivals) {
  return word.size() <= kVimKeywordLimit && !with_rivals.contains(word) &&
         !IsKeywordArgument(word) && std::all_of(word.begin(), word.end(), IsVimKeywordCharacter);
}

QString VimLiteral(const QString& text) {
  QString out;
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (u < 0x20 || u == 0x7F) {
      // Always two digits: "\%x" reads no more, so a digit behind stays one.
      out += QStringLiteral("\\%x%1").arg(unsigned(u), 2, 16, QChar(u'0'));
    } else {
      if (u == u'\\' || u == u'/') out += u'\\';
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string WriteVimSyntax(const KeywordSet& set) {
  const QSet<QString> with_rivals = KeywordsWithLongerRivals(set);
  struct Item {
    const QString* text;
    QString group;
  };
  std::vector<Item> matches;
  QString keyword_lines;
  // REM begins a comment: a keyword item of it would win over the comment.
  const bool rem_comment = RemStartsComment(set);
  for (auto [entries, group] : {std::pair{&set.commands, QStringLiteral("qvxbasicCommand")},
                                std::pair{&set.functions, QStringLiteral("qvxbasicFunction")}}) {
    QStringList words;
    for (const auto& entry : *entries) {
      if (rem_comment && IsRem(set, entry.text)) continue;
      if (FitsKeywordList(entry.text, with_rivals)) {
        words.append(entry.text);
      } else {
        matches.push_back({&entry.text, group});
      }
    }
    for (qsizetype i = 0; i < words.size(); i += kWordsPerLine) {
      keyword_lines += QStringLiteral("syntax keyword ") + group + u' ' +
                       words.mid(i, kWordsPerLine).join(u' ') + u'\n';
    }
  }
  std::stable_sort(matches.begin(), matches.end(),
                   [](const Item& a, const Item& b) { return a.text->size() < b.text->size(); });

  QString out;
  out += QStringLiteral("\" Vim syntax file\n\" Language: ") + QString::fromLatin1(kLanguageName) +
         QStringLiteral("\n\" ") + HeaderComment(set) + QStringLiteral("\n");
  out += QStringLiteral(
      "scriptencoding utf-8\n"
      "if exists('b:current_syntax')\n"
      "  finish\n"
      "endif\n"
      "let s:cpo_save = &cpo\n"
      "set cpo&vim\n\n");
  out += set.case_sensitive ? QStringLiteral("syntax case match\n")
                            : QStringLiteral("syntax case ignore\n");
  // Word characters for \k and for keyword items: letters, digits, "_", "$"
  // and "."; above U+00FF Vim counts every character it does not class as
  // blank or punctuation (emoji too).
  out += QStringLiteral("syntax iskeyword @,48-57,_,36,46\n");
  // Comments from "'", strings and numbers come before the keywords: where
  // a keyword starts at the same place, the keyword wins. A string ends at
  // its closing quote or at the line's end.
  out += QStringLiteral(
      "syntax match qvxbasicComment /'.*/\n"
      "syntax match qvxbasicString /\"[^\"]*\"\\=/\n"
      "syntax match qvxbasicNumber "
      "/\\k\\@<!\\%(\\d\\+\\%(\\.\\d*\\)\\=\\|\\.\\d\\+\\)\\%([eE][-+]\\=\\d\\+\\)\\=\\k\\@!/\n");
  out += keyword_lines;
  // A match counts only where no word character stands right before or
  // after it.
  for (const auto& item : matches) {
    out += QStringLiteral("syntax match ") + item.group + QStringLiteral(" /\\V\\k\\@<!") +
           VimLiteral(*item.text) + QStringLiteral("\\k\\@!/\n");
  }
  // Defined last, so it wins over every keyword that starts where it does.
  if (rem_comment) {
    out += QStringLiteral("syntax match qvxbasicComment /\\k\\@<!REM\\k\\@!.*/\n");
  }
  out += QStringLiteral(
      "\nhighlight default link qvxbasicCommand Statement\n"
      "highlight default link qvxbasicFunction Function\n"
      "highlight default link qvxbasicComment Comment\n"
      "highlight default link qvxbasicString String\n"
      "highlight default link qvxbasicNumber Number\n\n"
      "let b:current_syntax = 'qvxbasic'\n"
      "let &cpo = s:cpo_save\n"
      "unlet s:cpo_save\n");
  return out.toStdString();
}

}  // namespace qvx::syntax
