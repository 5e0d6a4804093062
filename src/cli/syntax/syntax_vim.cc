// Vim: one ":syntax match" per keyword. ":syntax keyword" can't be used: it
// takes only 'iskeyword' characters (no blank, no "\") and at most 80 of them.
// Among matches that start at the same place Vim prefers the one defined
// last, so the keywords of both kinds go in shortest first and the longest
// wins. Patterns are "very nomagic" (\V): only the backslash and the pattern's
// delimiter need escaping.
#include <algorithm>
#include <vector>

#include "cli/syntax/syntax_writers.h"

namespace qvx::syntax {
namespace {

QString VimLiteral(const QString& text) {
  QString out;
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (u == u'\\' || u == u'/')
      out += u'\\', out += c;
    else if (u < 0x20 || u == 0x7F)
      out += QStringLiteral("\\%d%1").arg(unsigned(u));
    else
      out += c;
  }
  return out;
}

}  // namespace

std::string WriteVimSyntax(const KeywordSet& set) {
  struct Item {
    const QString* text;
    const char* group;
  };
  std::vector<Item> items;
  for (const auto& e : set.commands) items.push_back({&e.text, "qvxbasicCommand"});
  for (const auto& e : set.functions) items.push_back({&e.text, "qvxbasicFunction"});
  std::stable_sort(items.begin(), items.end(),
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
  // Word characters for \k: letters, digits, "_", "$" and "."; above U+00FF
  // Vim counts every character it does not class as blank or punctuation
  // (emoji too).
  out += QStringLiteral("syntax iskeyword @,48-57,_,36,46\n");
  // A keyword counts only where no word character stands right before or
  // after it.
  for (const auto& item : items)
    out += QStringLiteral("syntax match ") + QString::fromLatin1(item.group) +
           QStringLiteral(" /\\V\\k\\@<!") + VimLiteral(*item.text) + QStringLiteral("\\k\\@!/\n");
  out += QStringLiteral(
      "\nhighlight default link qvxbasicCommand Statement\n"
      "highlight default link qvxbasicFunction Function\n\n"
      "let b:current_syntax = 'qvxbasic'\n"
      "let &cpo = s:cpo_save\n"
      "unlet s:cpo_save\n");
  return out.toStdString();
}

}  // namespace qvx::syntax
