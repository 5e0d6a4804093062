// Every text of qvxkeywords-cli that the user sees besides its results, in
// one place.
#pragma once

namespace qvx {

inline constexpr char kCliName[] = "qvxkeywords-cli";

inline constexpr char kCliUsage[] =
    R"(Usage: qvxkeywords-cli [OPTIONS] COMMAND [ARGS]

Builds the keyword and function list of the QVX4179Basic interpreter from its
sources, as the qvxkeywords window does, for scripts and editors.

Commands:
  download              fetch the archive at "HTTP file" into the base folder
                        and unpack it there, as the Download button does;
                        the editors install served follow the new keywords
  list [--json]         the keywords in the order found, one per line;
                        --json: an array of objects with "keyword",
                        "category" (version, command or function), "file"
                        and "line"
  sort                  exactly the text that Sort puts on the clipboard
  export                exactly the text that Export puts on the clipboard
  syntax FORMAT [--case-sensitive] [--extension EXT]
                        a syntax file for the language "qvxbasic" ("QVX
                        Basic"); FORMAT is vim, gtksourceview, kate,
                        textmate, sublime, notepadpp, geany (Geany's
                        filetypes.QVXBasic.conf) or vscode (a .vsix for
                        code --install-extension); keywords match
                        ignoring case unless --case-sensitive; files of
                        the extension EXT (default bas) are QVX Basic
  completion FORMAT [--case-sensitive]
                        a completion file alone: vim (the ftplugin),
                        vim-tags, sublime, geany (tags) or notepadpp
  install [EDITOR...] [--extension EXT] [--dry-run] [--force] [--no-follow] [--notepadpp-dir DIR]
                        puts highlighting, completion and the file
                        association into the user's editors (below); with
                        no EDITOR, every editor whose program or user folder
                        is found. Neovim, Kate and Helix also get the
                        language server (lsp) set up, for the sources install
                        read. --extension may be given several times. Replaces only what its
                        record shows it wrote; a file or entry of the user's
                        is left alone and reported (exit status 1), unless
                        --force. After each download that changes the
                        keywords, the editors installed are brought to them
                        as install would; --no-follow leaves the editors
                        named out of that, until an install without it
  uninstall [EDITOR...] [--dry-run] [--force] [--notepadpp-dir DIR]
                        removes what install wrote, nothing else
  diff OLD NEW          keywords added (+) and removed (-) between two base
                        folders or two ZIP archives, in sort order
  lsp [--case-sensitive]
                        a language server (LSP) on standard input and output:
                        completion, hover and highlighting of the keywords,
                        read again whenever the sources change

Options:
  --settings FILE       read the settings from FILE instead of QVXbasic.ini
                        in the working directory (never written)
  --folder DIR          the base folder, instead of "Folder"
  --url URL             the archive's address, instead of "HTTP file"
  -o FILE               write the result to FILE (replaced in one step)
                        instead of standard output
  -q, --quiet           no progress and no warnings on standard error
  -h, --help            this text
  --version             the program's version

Editors of install and uninstall:
@EDITORS@
Exit status: 0 done; 1 failed (download failed, no source found, file not
written), for diff: differences found; 2 bad usage, for diff: trouble.
)";

}  // namespace qvx
