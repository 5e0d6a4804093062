/*
 * Builds the text of an Emacs package's three files and returns each as a string. The mode file
 * has two parts: constants filled from the prepared keyword lists, then fixed Lisp code that reads
 * those constants while it loads, so the constants have to come first. The autoloads and the
 * package description hold no keywords and share the package name with the mode file. Extensions,
 * keywords and server arguments go through ElispString before they enter Lisp code.
 */
#include "editors/formats/emacs_mode.h"

#include "editors/formats/completion_files.h"
#include "editors/formats/keyword_patterns.h"
#include "editors/formats/string_literal.h"

namespace qvx {
namespace {

// The list `name` of string literals, a few to a line.
std::string ElispList(const char* name, const std::vector<syntax::KeywordEntry>& words) {
  std::string out = std::string("(defconst ") + name + "\n  '(";
  size_t line = 0;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string literal = ElispString(words[i].text.toStdString());
    if (i > 0) {
      // The width is counted in UTF-8 bytes, each literal plus one for its blank. After literals
      // of 40 and 30 bytes it stands at 72, so one of 5 makes 77 and moves to the next line, while
      // one of 4 still fits. With the indent of four that keeps lines to 80 bytes, except for a
      // single literal that is longer by itself.
      if (line + literal.size() > 76) {
        out += "\n    ";
        line = 0;
      } else {
        out += ' ';
      }
    }
    out += literal;
    line += literal.size() + 1;
  }
  // The first parenthesis closes the quoted list, the second the defconst. Without words the list
  // is '(), which Lisp reads as nil, so the mode's loops over it do nothing.
  return out + "))\n";
}

// The mode's code, the same for every list.
constexpr char kModeCode[] = R"EL(
(defconst qvxbasic-mode--word-categories '(Lu Ll Lt Lm Lo Mn Mc Me Nd)
  "Unicode categories of word characters, with \"_\", \"$\" and \".\".")

(defvar qvxbasic-mode-syntax-table
  (let ((table (make-syntax-table)))
    ;; Word syntax exactly for the word characters of the keyword rule:
    ;; letters, combining marks and decimal digits of any script, "_", "$"
    ;; and "."; whatever else Emacs counts as a word character is a symbol
    ;; character here.
    (map-char-table (lambda (key value)
                      (when (equal value '(2)) (modify-syntax-entry key "_" table)))
                    (standard-syntax-table))
    (map-char-table (lambda (key category)
                      (when (memq category qvxbasic-mode--word-categories)
                        (modify-syntax-entry key "w" table)))
                    unicode-category-table)
    (dolist (c '(?_ ?$ ?.)) (modify-syntax-entry c "w" table))
    (modify-syntax-entry ?\" "\"" table)
    (modify-syntax-entry ?\\ "." table)
    (modify-syntax-entry ?' "<" table)
    (modify-syntax-entry ?\n ">" table)
    table)
  "Syntax table of `qvxbasic-mode'.")

(defun qvxbasic-mode--regexps (words)
  "Regexps that together match WORDS, longest first, each in group 1.
Each ends where a word does; one that WORDS hold too many for is cut into
several, longer words first."
  (let ((sorted (sort (copy-sequence words) (lambda (a b) (> (length a) (length b)))))
        regexps)
    (while sorted
      (let ((chunk nil) (size 0))
        (while (and sorted (< size 6000))
          (setq size (+ size (length (car sorted))))
          (push (pop sorted) chunk))
        (push (concat "\\(" (regexp-opt chunk) "\\)\\(?:\\W\\|$\\)") regexps)))
    (nreverse regexps)))

(defun qvxbasic-mode--matcher (regexp)
  "A font-lock matcher for REGEXP where no word character stands before it."
  (lambda (limit)
    (let ((case-fold-search (not qvxbasic-mode-case-sensitive))
          (found nil))
      (while (and (not found) (< (point) limit) (re-search-forward regexp limit t))
        (let ((start (match-beginning 1)))
          (if (and (char-before start) (eq (char-syntax (char-before start)) ?w))
              (goto-char (1+ start))
            (setq found t)
            (goto-char (match-end 1)))))
      found)))

(defconst qvxbasic-mode--number
  "\\(&[hH][[:xdigit:]]+\\|&[oO][0-7]+\\|&[bB][01]+\\|\\(?:[0-9]+\\(?:\\.[0-9]*\\)?\\|\\.[0-9]+\\)\\(?:[eE][-+]?[0-9]+\\)?\\)\\(?:\\W\\|$\\)"
  "A number in group 1, ended where a word ends.")

(defvar qvxbasic-mode-font-lock-keywords
  (append
   (mapcar (lambda (regexp)
             (list (qvxbasic-mode--matcher regexp) 1 'font-lock-keyword-face))
           (qvxbasic-mode--regexps qvxbasic-mode-commands))
   (mapcar (lambda (regexp)
             (list (qvxbasic-mode--matcher regexp) 1 'font-lock-builtin-face))
           (qvxbasic-mode--regexps qvxbasic-mode-functions))
   (list (list (qvxbasic-mode--matcher qvxbasic-mode--number) 1 'font-lock-constant-face)))
  "Commands, functions and numbers; the longest keyword wins.")

(defun qvxbasic-mode--propertize (start end)
  "Mark each REM between START and END outside strings as a comment start."
  (goto-char start)
  (let ((case-fold-search (not qvxbasic-mode-case-sensitive)))
    (while (re-search-forward "\\<\\(rem\\)\\>" end t)
      (let ((at (match-beginning 1)))
        (unless (nth 8 (save-excursion (syntax-ppss at)))
          (put-text-property at (1+ at) 'syntax-table (string-to-syntax "<")))))))

(defvar qvxbasic-mode--kinds
  (let ((kinds (make-hash-table :test #'equal)))
    (dolist (word qvxbasic-mode-functions) (puthash word " function" kinds))
    (dolist (word qvxbasic-mode-commands) (puthash word " command" kinds))
    kinds)
  "Each keyword's kind, for the completion list.")

(defun qvxbasic-mode-completion-at-point ()
  "The keywords that begin with the word before point."
  (let ((end (point))
        (start (save-excursion (skip-syntax-backward "w") (point))))
    (list start end
          (if qvxbasic-mode-case-sensitive
              (hash-table-keys qvxbasic-mode--kinds)
            (completion-table-case-fold (hash-table-keys qvxbasic-mode--kinds)))
          :annotation-function (lambda (word) (gethash word qvxbasic-mode--kinds))
          :exclusive 'no)))

;;;###autoload
(define-derived-mode qvxbasic-mode prog-mode "QVX Basic"
  "Major mode for QVX Basic: the interpreter's keywords coloured and completed."
  :syntax-table qvxbasic-mode-syntax-table
  (setq-local comment-start "' ")
  (setq-local comment-start-skip "'+[ \t]*")
  (setq-local font-lock-defaults '(qvxbasic-mode-font-lock-keywords))
  (when qvxbasic-mode-rem-comments
    (setq-local syntax-propertize-function #'qvxbasic-mode--propertize))
  (setq-local completion-ignore-case (not qvxbasic-mode-case-sensitive))
  (add-hook 'completion-at-point-functions #'qvxbasic-mode-completion-at-point nil t))
)EL";

// The line that opens files ending in ".EXTENSION" in the mode.
std::string AutoModeEntry(const std::string& extension) {
  // The four backslashes become two in the Lisp file and one in the regexp, so "bas" gives \.bas\'
  // and matches at the end of a file name alone. regexp-quote runs in Emacs, which makes an
  // extension like "c++" match literally.
  return "(add-to-list 'auto-mode-alist\n             (cons (concat \"\\\\.\" (regexp-quote " +
         ElispString(extension) + ") \"\\\\'\") 'qvxbasic-mode))\n";
}

// Looks at the commands alone, while RemStartsComment in keyword_patterns.cc looks at both lists.
// The answer becomes a Lisp constant that decides whether the mode installs its REM scan.
bool HoldsRem(const std::vector<syntax::KeywordEntry>& commands, bool case_sensitive) {
  for (const syntax::KeywordEntry& entry : commands) {
    if (case_sensitive ? entry.text == QStringLiteral("REM")
                       : entry.text.compare(QStringLiteral("REM"), Qt::CaseInsensitive) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

// The 8 asks for octal escapes, the form the header promises for control characters.
std::string ElispString(std::string_view text) { return QuotedLiteral(text, 8); }

std::string WriteEmacsMode(const SyntaxInput& input) {
  const syntax::KeywordSet set = syntax::PrepareKeywords(input);
  // lexical-binding has to stand on the first line: the font-lock matcher returns a lambda that
  // keeps its regexp, which works only as a closure. HeaderComment brings the stamp by which the
  // file is later recognised, and package.el takes the version from the "Version:" line. subr-x
  // supplies hash-table-keys for the completion code.
  std::string out = std::string(";;; ") + kEmacsPackageName +
                    ".el --- QVX Basic: keywords coloured and completed  -*- lexical-binding: t "
                    "-*-\n\n;; " +
                    syntax::HeaderComment(set).toStdString() +
                    "\n;; Version: " + kEmacsPackageVersion +
                    "\n\n;;; Commentary:\n\n"
                    ";; Files ending in the extensions install was given open in `qvxbasic-mode'\n"
                    ";; (the package's autoloads say so); C-M-i completes a keyword.\n\n"
                    ";;; Code:\n\n"
                    "(require 'subr-x)\n\n";
  out += std::string("(defconst qvxbasic-mode-case-sensitive ") +
         (set.case_sensitive ? "t" : "nil") +
         "\n  \"Whether keywords match in their own case only.\")\n";
  out += std::string("(defconst qvxbasic-mode-rem-comments ") +
         (HoldsRem(set.commands, set.case_sensitive) ? "t" : "nil") +
         "\n  \"Whether REM starts a comment, as it does where it is a command.\")\n";
  // Both lists must be defined before the mode code, which computes its font-lock regexps and its
  // table of kinds at load time. A list defined later would stop the load with a void variable.
  out += ElispList("qvxbasic-mode-commands", set.commands);
  out += ElispList("qvxbasic-mode-functions", set.functions);
  // In this code the syntax table first turns the standard word characters into symbols and then
  // marks the keyword rule's own as words; swapped, the first step would undo the second. A regexp
  // chunk stops growing once it reaches 6000 characters, so its last word may carry it past that.
  out += kModeCode;
  // Installed alone (package-install-file), the file ties its extensions
  // to the mode through these cookies.
  for (auto it = input.extensions.rbegin(); it != input.extensions.rend(); ++it) {
    // add-to-list puts each entry at the front, so going backwards leaves the first extension
    // first. The loop reads the caller's list, not the prepared one, so PrepareKeywords' default
    // "bas" does not show up here and an empty list writes no entry.
    out += ";;;###autoload\n" + AutoModeEntry(*it);
  }
  return out + "\n(provide 'qvxbasic-mode)\n;;; qvxbasic-mode.el ends here\n";
}

std::string WriteEmacsPackageDescription() {
  // package.el reads the name and version from the define-package form, and they have to agree
  // with the package folder's name; both come from the shared constants for that reason. The final
  // 'nil means the package requires no others.
  return std::string(";;; ") + kEmacsPackageName + "-pkg.el --- " + kEditorFileStamp +
         "  -*- no-byte-compile: t -*-\n(define-package \"" + kEmacsPackageName + "\" \"" +
         kEmacsPackageVersion + "\" \"QVX Basic: keywords coloured and completed\" 'nil)\n";
}

std::string WriteEmacsAutoloads(const std::vector<std::string>& extensions,
                                const std::vector<std::string>& command) {
  // While the file is being loaded, #$ stands for its own name, so the package's folder goes on
  // load-path wherever it was installed. The autoload needs that to find "qvxbasic-mode" when the
  // mode is first called.
  std::string out = std::string(";;; ") + kEmacsPackageName + "-autoloads.el --- " +
                    kEditorFileStamp +
                    "  -*- lexical-binding: t; no-byte-compile: t -*-\n\n"
                    "(add-to-list 'load-path (directory-file-name\n"
                    "                         (or (file-name-directory #$) (car load-path))))\n\n"
                    "(autoload 'qvxbasic-mode \"qvxbasic-mode\"\n"
                    "  \"Major mode for QVX Basic.\" t)\n\n";
  // The first extension last, so it stands first in the list.
  for (auto it = extensions.rbegin(); it != extensions.rend(); ++it) out += AutoModeEntry(*it);
  // eglot-server-programs exists only once eglot is loaded, so the entry waits for that. An empty
  // command leaves the whole block out.
  if (!command.empty()) {
    out +=
        "\n(with-eval-after-load 'eglot\n"
        "  (add-to-list 'eglot-server-programs\n"
        "               '((qvxbasic-mode :language-id \"qvxbasic\")\n"
        "                 . (";
    for (size_t i = 0; i < command.size(); ++i) {
      // A list after the dot reads as the rest of the entry: (MODE . ("prog" "arg")) is the same
      // as (MODE "prog" "arg"), the program followed by its arguments.
      out += (i > 0 ? " " : "") + ElispString(command[i]);
    }
    // Closes, from the inside out, the command list, the entry, add-to-list and
    // with-eval-after-load.
    out += "))))\n";
  }
  return out + "\n(provide '" + kEmacsPackageName + "-autoloads)\n";
}

}  // namespace qvx
