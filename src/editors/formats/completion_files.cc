#include "editors/formats/completion_files.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QXmlStreamWriter>
#include <algorithm>

#include "editors/formats/keyword_patterns.h"

namespace qvx {
namespace {

bool HoldsControl(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) {
    const char16_t u = c.unicode();
    return u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F);
  });
}

QString Stamp(const SyntaxInput& input, const char* what) {
  QString line = QString::fromLatin1(kEditorFileStamp) + QStringLiteral(": ") +
                 QString::fromLatin1(syntax::kLanguageName) + u' ' + QString::fromLatin1(what);
  const syntax::KeywordSet set = syntax::PrepareKeywords({input.version, {}, {}, false});
  if (!set.version.isEmpty()) line += QStringLiteral(", interpreter version ") + set.version;
  return line;
}

// The words in the order of their UTF-8 bytes, which is the order of code
// points: what byte-sorting tools (and Vim's sorted tags) expect.
bool Utf8Less(const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); }

// A snippet body (TextMate, VS Code and Sublime Text snippets share this
// syntax) that inserts `text` as it stands.
QString SnippetLiteral(const QString& text) {
  QString out;
  for (QChar c : text) {
    if (c == u'\\' || c == u'$' || c == u'}') out += u'\\';
    out += c;
  }
  return out;
}

QString FunctionSnippet(const QString& text, bool function) {
  return SnippetLiteral(text) + (function ? QStringLiteral("($1)") : QString());
}

std::string Json(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Indented).toStdString();
}

}  // namespace

bool HoldsEditorFileStamp(std::string_view bytes) {
  return bytes.substr(0, 512).find(kEditorFileStamp) != std::string_view::npos;
}

std::vector<CompletionWord> CompletionWords(const SyntaxInput& input) {
  const syntax::KeywordSet set = syntax::PrepareKeywords(input);
  std::vector<CompletionWord> words;
  for (auto [entries, function] : {std::pair{&set.commands, false}, {&set.functions, true}}) {
    for (const auto& entry : *entries) {
      if (!HoldsControl(entry.text)) words.push_back({entry.text.toStdU16String(), function});
    }
  }
  std::sort(words.begin(), words.end(),
            [](const CompletionWord& a, const CompletionWord& b) { return a.text < b.text; });
  return words;
}

std::string WriteVimFtdetect(const std::vector<std::string>& extensions) {
  std::string shown, patterns;
  for (const std::string& extension : extensions) {
    shown += (shown.empty() ? "*." : ", *.") + extension;
    patterns += (patterns.empty() ? "*." : ",*.") + extension;
  }
  return "\" " + std::string(kEditorFileStamp) + ": QVX Basic for " + shown +
         "\n"
         "\" \":set filetype=\" wins over the editor's own detection of this extension.\n"
         "autocmd BufNewFile,BufRead " +
         patterns + " set filetype=qvxbasic\n";
}

std::string WriteVimFtplugin(const SyntaxInput& input) {
  QString out = QStringLiteral("\" ") + Stamp(input, "completion") + u'\n';
  out += QStringLiteral(
      "if exists('b:did_ftplugin')\n"
      "  finish\n"
      "endif\n"
      "let b:did_ftplugin = 1\n"
      "let s:cpo_save = &cpo\n"
      "set cpo&vim\n"
      "\n"
      "\" \"$\" and \".\" belong to words, so a typed prefix completes to MID$ or dht.hum.\n"
      "setlocal iskeyword=@,48-57,_,36,46\n"
      "\" CTRL-N and CTRL-P complete from the tags file beside this one.\n"
      "let s:tags = escape(expand('<sfile>:p:h') . '/qvxbasic.tags', ' ,\\')\n"
      "let &l:tags = (empty(&l:tags) ? &g:tags : &l:tags) . ',' . s:tags\n"
      "setlocal complete-=t complete+=t\n"
      "setlocal omnifunc=QvxbasicComplete\n"
      "let b:undo_ftplugin = 'setlocal iskeyword< tags< complete< omnifunc<'\n");
  if (!input.case_sensitive) {
    out += QStringLiteral(
        "\" The language ignores case: while typing, CTRL-N and CTRL-P match regardless\n"
        "\" of case ('ignorecase', a global option, only in insert mode) and keep the\n"
        "\" case typed ('infercase'), so \"le\" completes to \"len$\".\n"
        "setlocal infercase\n"
        "augroup qvxbasic_case\n"
        "  autocmd! * <buffer>\n"
        "  autocmd InsertEnter <buffer> let b:qvxbasic_ic = &ignorecase | set ignorecase\n"
        "  autocmd InsertLeave <buffer> if exists('b:qvxbasic_ic') | let &ignorecase = "
        "b:qvxbasic_ic | unlet b:qvxbasic_ic | endif\n"
        "augroup END\n"
        "let b:undo_ftplugin .= ' infercase< | autocmd! qvxbasic_case * <buffer>'\n");
  }
  out += QStringLiteral(
      "\n"
      "let s:words = [\n");
  for (const CompletionWord& word : CompletionWords(input)) {
    QString text = QString::fromStdU16String(word.text);
    text.replace(u'\'', QStringLiteral("''"));
    out += QStringLiteral("      \\ {'word': '") + text + QStringLiteral("', 'kind': '") +
           (word.function ? u'f' : u'k') + QStringLiteral("', 'menu': '") +
           (word.function ? QStringLiteral("function") : QStringLiteral("command")) +
           QStringLiteral("'},\n");
  }
  out += QStringLiteral("      \\ ]\n\n");
  out += QStringLiteral(
      "\" Omni-completion (CTRL-X CTRL-O): the keywords that begin with the word\n"
      "\" before the cursor.\n"
      "function! QvxbasicComplete(findstart, base) abort\n"
      "  if a:findstart\n"
      "    let l:before = strpart(getline('.'), 0, col('.') - 1)\n"
      "    return strlen(l:before) - strlen(matchstr(l:before, '\\k*$'))\n"
      "  endif\n");
  out += input.case_sensitive
             ? QStringLiteral(
                   "  return filter(copy(s:words), {_, w -> stridx(w.word, a:base) == 0})\n")
             : QStringLiteral(
                   "  let l:base = tolower(a:base)\n"
                   "  return filter(copy(s:words), {_, w -> stridx(tolower(w.word), l:base) == "
                   "0})\n");
  out += QStringLiteral(
      "endfunction\n"
      "\n"
      "let &cpo = s:cpo_save\n"
      "unlet s:cpo_save\n");
  return out.toStdString();
}

// A tags file in the extended ctags format, which both Vim and Geany read:
// one line per keyword, kind "f" with an empty signature for functions (so
// Geany completes them with their parentheses), `command_kind` for commands.
// With `case_spellings`, each keyword also comes in lower and in upper case,
// for an editor that finds tags by a prefix of the same case only.
static std::string WriteTags(const SyntaxInput& input, const QString& command_kind,
                             bool case_spellings) {
  std::vector<CompletionWord> words = CompletionWords(input);
  if (case_spellings) {
    QSet<QString> seen;
    for (const CompletionWord& word : words) seen.insert(QString::fromStdU16String(word.text));
    const size_t written = words.size();
    for (size_t i = 0; i < written; ++i) {
      const QString text = QString::fromStdU16String(words[i].text);
      for (const QString& spelling : {text.toLower(), text.toUpper()}) {
        if (seen.contains(spelling)) continue;
        seen.insert(spelling);
        words.push_back({spelling.toStdU16String(), words[i].function});
      }
    }
  }
  std::stable_sort(words.begin(), words.end(), [](const auto& a, const auto& b) {
    return Utf8Less(QString::fromStdU16String(a.text), QString::fromStdU16String(b.text));
  });
  QString out = QStringLiteral(
      "!_TAG_FILE_FORMAT\t2\t/extended format/\n"
      "!_TAG_FILE_SORTED\t1\t/0=unsorted, 1=sorted, 2=foldcase/\n"
      "!_TAG_PROGRAM_NAME\tqvxkeywords-cli\t/");
  out += Stamp(input, "keywords").replace(u'/', u' ') + QStringLiteral("/\n");
  for (const CompletionWord& word : words) {
    out += QString::fromStdU16String(word.text) + QStringLiteral("\tqvxbasic\t1;\"\t") +
           (word.function ? QStringLiteral("kind:f\tsignature:()")
                          : QStringLiteral("kind:") + command_kind) +
           u'\n';
  }
  return out.toStdString();
}

std::string WriteSublimeCompletions(const SyntaxInput& input) {
  QJsonArray completions;
  for (const CompletionWord& word : CompletionWords(input)) {
    const QString text = QString::fromStdU16String(word.text);
    completions.append(QJsonObject{
        {"trigger", text},
        {"contents", FunctionSnippet(text, word.function)},
        {"kind", word.function ? "function" : "keyword"},
        {"annotation", word.function ? "function" : "command"},
    });
  }
  // QJsonDocument writes keys in order: "comment" comes first.
  return Json(QJsonObject{
      {"comment", Stamp(input, "completion")},
      {"scope", QStringLiteral("source.") + syntax::kLanguageId},
      {"completions", completions},
  });
}

std::string WriteSublimeSettings(const SyntaxInput& input) {
  // Sublime Text's default separators less "$" and ".".
  return Json(QJsonObject{
      {"comment", Stamp(input, "settings")},
      {"word_separators", "/\\()\"'-:,;<>~!@#%^&*|+=[]{}`~?"},
  });
}

namespace {

// Geany 1.38 has no lexer whose words take both "$" and "."; its assembler
// lexer comes nearest: its words are ASCII letters, digits, "_" and ".", it
// looks them up in lower case, and with "'" as its comment character it
// colours comments, strings and numbers as BASIC has them. A keyword is
// coloured there when it is one such word that does not start with a digit
// (that is a number) nor with "." and a digit, and is shorter than the 100
// bytes the lexer looks up.
bool GeanyColours(const QString& word) {
  if (word.isEmpty() || word.size() >= 100 || word[0].isDigit()) return false;
  if (word[0] == u'.' && word.size() > 1 && word[1].isDigit()) return false;
  return std::all_of(word.begin(), word.end(), [](QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
           u == u'_' || u == u'.';
  });
}

}  // namespace

std::vector<std::u16string> GeanyUncolouredKeywords(const SyntaxInput& input) {
  std::vector<std::u16string> out;
  for (const CompletionWord& word : CompletionWords(input)) {
    if (!GeanyColours(QString::fromStdU16String(word.text))) out.push_back(word.text);
  }
  return out;
}

std::string WriteGeanyFiletype(const SyntaxInput& input,
                               const std::vector<std::string>& extensions) {
  // Commands go to the lexer's "instructions", functions to its "registers";
  // the lists are lower case, as the lexer looks words up.
  QStringList lists[2];
  QSet<QString> seen;
  for (const CompletionWord& word : CompletionWords(input)) {
    const QString text = QString::fromStdU16String(word.text).toLower();
    if (!GeanyColours(text) || seen.contains(text)) continue;
    seen.insert(text);
    lists[word.function].append(text);
  }
  QString out = QStringLiteral("# ") + Stamp(input, "filetype") + u'\n';
  out += QStringLiteral(
      "[styling]\n"
      "default=default\n"
      "comment=comment_line\n"
      "commentblock=comment\n"
      "commentdirective=comment\n"
      "number=number_1\n"
      "string=string_1\n"
      "character=string_1\n"
      "stringeol=string_1\n"
      "operator=operator\n"
      "identifier=identifier_1\n"
      "cpuinstruction=keyword_1\n"
      "mathinstruction=keyword_1\n"
      "register=keyword_2\n"
      "directive=keyword_1\n"
      "directiveoperand=keyword_1\n"
      "extinstruction=keyword_1\n"
      "\n"
      "[keywords]\n"
      "instructions=");
  out += lists[0].join(u' ');
  out += QStringLiteral("\nregisters=");
  out += lists[1].join(u' ');
  out += QStringLiteral(
      "\ndirectives=\n"
      "\n"
      "[lexer_properties]\n"
      "lexer.as.comment.character='\n"
      "\n"
      "[settings]\n"
      "lexer_filetype=ASM\n"
      "tag_parser=FreeBasic\n"
      "extension=");
  // Geany gives a new file the filetype's first extension.
  out += QString::fromStdString(extensions.empty() ? std::string("bas") : extensions.front());
  out += QStringLiteral(
      "\n"
      "wordchars=_abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789$.\n"
      "comment_single='\n");
  return out.toStdString();
}

std::string WriteVimTags(const SyntaxInput& input) {
  return WriteTags(input, QStringLiteral("k"), false);
}

// Geany reads kinds by its tag parser, FreeBASIC's, which has no kind for a
// keyword: commands come as variables ("v"), which it completes too. Geany
// finds tags by a prefix of the same case, so unless the list is case
// sensitive each keyword comes in lower and upper case too: "le" offers
// "len$", "LE" "LEN$".
std::string WriteGeanyTags(const SyntaxInput& input) {
  return WriteTags(input, QStringLiteral("v"), !input.case_sensitive);
}

std::string WriteNotepadPlusPlusCompletion(const SyntaxInput& input) {
  // Notepad++ finds entries by a binary search over the list as written:
  // byte order, with a-z taken as A-Z when case is ignored. Its words end at
  // blanks, so a keyword holding one can't be completed.
  const bool ignore_case = !input.case_sensitive;
  struct Entry {
    QByteArray key;
    QString name;
    bool function;
  };
  std::vector<Entry> entries;
  QSet<QByteArray> seen;
  for (const CompletionWord& word : CompletionWords(input)) {
    const QString name = QString::fromStdU16String(word.text);
    if (name.contains(u' ')) continue;
    QByteArray key = name.toUtf8();
    if (ignore_case) {
      for (char& c : key) {
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
      }
    }
    if (seen.contains(key)) continue;  // entries equal by the search's rule
    seen.insert(key);
    entries.push_back({key, name, word.function});
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.key < b.key; });

  QByteArray bytes;
  QXmlStreamWriter xml(&bytes);
  xml.setAutoFormatting(true);
  xml.writeStartDocument();
  xml.writeComment(u' ' + Stamp(input, "completion").replace(QStringLiteral("--"), "- -") + u' ');
  xml.writeStartElement("NotepadPlus");
  xml.writeStartElement("AutoComplete");
  xml.writeAttribute("language", syntax::kLanguageName);
  xml.writeStartElement("Environment");
  xml.writeAttribute("ignoreCase", ignore_case ? "yes" : "no");
  xml.writeAttribute("startFunc", "(");
  xml.writeAttribute("stopFunc", ")");
  xml.writeAttribute("paramSeparator", ",");
  xml.writeAttribute("additionalWordChar", "$.");
  xml.writeEndElement();
  for (const Entry& entry : entries) {
    xml.writeStartElement("KeyWord");
    xml.writeAttribute("name", entry.name);
    if (entry.function) {
      xml.writeAttribute("func", "yes");
      xml.writeStartElement("Overload");  // a function without one shows no call tip
      xml.writeAttribute("retVal", "");
      xml.writeEndElement();
    }
    xml.writeEndElement();
  }
  xml.writeEndElement();  // AutoComplete
  xml.writeEndElement();  // NotepadPlus
  xml.writeEndDocument();
  return bytes.toStdString();
}

}  // namespace qvx
