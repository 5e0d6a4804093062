// Every text of qvxkeywords-cli that the user sees besides its results, in
// one place: the help of each command and option, and the lines around them.
#pragma once

namespace qvx {

// Holds the help texts as constants, with no logic of their own. Commands and options are
// CommandHelp pairs, while the usage head and tail and the list headings are plain strings.
// kCliName also starts each line that PrintLine writes and stands in the hint that ends a refused
// command line. The options described here are parsed in command_line.cc, and the settings among
// them applied in cli_settings.cc, so a change of behaviour there needs its text changed here too.
inline constexpr char kCliName[] = "qvxkeywords-cli";

inline constexpr char kUsageHead[] =
    R"(Usage: qvxkeywords-cli [OPTIONS] COMMAND [ARGS]

Builds the keyword and function list of the QVX4179Basic interpreter from its
sources, as the qvxkeywords window does, for scripts and editors.
)";

// The raw string opens with a line break, which leaves a blank line above the statuses when the
// text before it ends its own line. The numbers repeat the constants of cli_messages.h; 130 is
// kStoppedBySignal plus 2, the number of SIGINT.
inline constexpr char kUsageTail[] =
    R"(
Exit status: 0 done; 1 failed (download failed, no source found, file not
written), for diff: differences found; 2 bad usage, for diff: trouble;
130 stopped by Ctrl-C.
)";

// A command's help: what follows its name on the command line, and what it
// does, one line of the help per line here.
struct CommandHelp {
  // Starts with the command's own name or the option's spelling; brackets mark what may be left
  // out, and dots what may be repeated.
  const char* synopsis;
  // Line breaks stand between the lines, with none after the last.
  const char* description;
};

inline constexpr CommandHelp kDownloadHelp = {
    "download",
    "fetch the archive at \"HTTP file\" into the base folder\n"
    "and unpack it there, as the Download button does;\n"
    "the editors install served follow the new keywords"};
inline constexpr CommandHelp kListHelp = {"list [--json]",
                                          "the keywords in the order found, one per line;\n"
                                          "--json: an array of objects with \"keyword\",\n"
                                          "\"category\" (version, command or function), \"file\"\n"
                                          "and \"line\""};
inline constexpr CommandHelp kSortHelp = {"sort",
                                          "exactly the text that Sort puts on the clipboard"};
inline constexpr CommandHelp kExportHelp = {"export",
                                            "exactly the text that Export puts on the clipboard"};
// FORMAT is lower-cased before it is looked up. EXT may be written with its dot, so ".bas" and
// "bas" are the same, and a second --extension is refused here, unlike with install.
inline constexpr CommandHelp kSyntaxHelp = {"syntax FORMAT [--case-sensitive] [--extension EXT]",
                                            "a syntax file for the language \"qvxbasic\" (\"QVX\n"
                                            "Basic\"), in one of the syntax formats listed\n"
                                            "below; keywords match ignoring case unless\n"
                                            "--case-sensitive; files of the extension EXT\n"
                                            "(default bas) are QVX Basic"};
inline constexpr CommandHelp kCompletionHelp = {"completion FORMAT [--case-sensitive]",
                                                "a completion file alone, in one of the\n"
                                                "completion formats listed below"};
// The synopsis is two literals joined, so the space that ends the first one keeps the options
// apart. Repeats are dropped in parsing: "--extension bas --extension .bas --extension inc" leaves
// bas and inc, and an editor named twice counts once.
inline constexpr CommandHelp kInstallHelp = {
    "install [EDITOR...] [--extension EXT]... [--dry-run] [--force] [--no-follow] "
    "[--notepadpp-dir DIR]",
    "puts highlighting, completion and the file\n"
    "association into the user's editors (the editors\n"
    "are listed below); with no EDITOR, every editor\n"
    "whose program or user folder is found. Neovim,\n"
    "Kate and Helix also get the language server (lsp)\n"
    "set up, for the sources install read. Every\n"
    "editor gets every --extension (default bas).\n"
    "Replaces only what its record shows it wrote; a\n"
    "file or entry of the user's is left alone and\n"
    "reported (exit status 1), unless --force. After\n"
    "each download that changes the keywords, the\n"
    "editors installed are brought to them as install\n"
    "would; --no-follow leaves the editors named out of\n"
    "that, until an install without it"};
inline constexpr CommandHelp kUninstallHelp = {
    "uninstall [EDITOR...] [--dry-run] [--force] [--notepadpp-dir DIR]",
    "removes what install wrote, nothing else; a file\n"
    "or entry the user changed since is left alone and\n"
    "reported (exit status 1), unless --force"};
// The status follows diff(1): 1 means differences, so trouble needs 2. A source name holding a
// backslash is refused while parsing.
inline constexpr CommandHelp kDiffHelp = {"diff OLD NEW",
                                          "keywords added (+) and removed (-) between two base\n"
                                          "folders or two ZIP archives, in sort order"};
inline constexpr CommandHelp kLspHelp = {"lsp [--case-sensitive]",
                                         "a language server (LSP) on standard input and output:\n"
                                         "completion, hover and highlighting of the keywords,\n"
                                         "read again whenever the sources change"};
// "help sort", "sort --help" and "--help sort" all end in HelpRequest, which refuses an unknown
// command name.
inline constexpr CommandHelp kHelpHelp = {"help [COMMAND]",
                                          "this text, or the help of COMMAND alone"};

// The options every command reads its settings with, in the help's order;
// `goes_with` in the option table of command_line.cc says which command
// takes which.
inline constexpr CommandHelp kSettingsOptionHelp = {
    "--settings FILE",
    "read the settings from FILE (never written); without\n"
    "it, QVXbasic.ini in the working directory, else the\n"
    "window's own, ~/.config/qvxkeywords/QVXbasic.ini\n"
    "(below $XDG_CONFIG_HOME when that is set)"};
// Replaces the base folder of the settings file and keeps the install record from being asked; a
// missing final separator is added.
inline constexpr CommandHelp kFolderOptionHelp = {"--folder DIR",
                                                  "the base folder, instead of \"Folder\""};
inline constexpr CommandHelp kUrlOptionHelp = {"--url URL",
                                               "the archive's address, instead of \"HTTP file\""};
// An empty FILE is refused. "-" clears the output name in the request, which then looks the same
// as if -o had not been given.
inline constexpr CommandHelp kOutputOptionHelp = {
    "-o FILE",
    "write the result to FILE (replaced in one step)\n"
    "instead of standard output; -o - is standard output"};
inline constexpr CommandHelp kQuietOptionHelp = {"-q, --quiet",
                                                 "no progress and no warnings on standard error"};
// With no settings file, a second line names the base folder when it comes from the install
// record.
inline constexpr CommandHelp kVerboseOptionHelp = {
    "-v, --verbose", "say on standard error which settings file was read"};
// Tested before the arguments are counted, so "sort extra --help" still gives the help of sort; an
// option the program doesn't know is refused even earlier.
inline constexpr CommandHelp kHelpOptionHelp = {"-h, --help",
                                                "this text; after a command, its help alone"};
// Needs no command, and gives way to --help when both are given.
inline constexpr CommandHelp kVersionOptionHelp = {"--version", "the program's version"};

// The headings of the lists the help makes from the tables of editors and
// formats.
inline constexpr char kSyntaxFormatsHeading[] =
    "Formats of syntax FORMAT (the file, where it goes):";
inline constexpr char kCompletionFormatsHeading[] =
    "Formats of completion FORMAT (the file, where it goes):";
inline constexpr char kEditorsHeading[] = "Editors of install and uninstall:";

// The two lines `lsp` says on standard error when started on a terminal,
// where no editor is talking to it.
inline constexpr char kLspOnTerminal[] =
    "qvxkeywords-cli lsp: a language server, speaking LSP on standard input and output; an "
    "editor starts it, a terminal can't talk to it (Ctrl-D or Ctrl-C ends it)\n"
    "qvxkeywords-cli lsp: 'qvxkeywords-cli install neovim' (or kate, helix) sets an editor up "
    "to start it; others: run 'qvxkeywords-cli lsp' as the editor's server for .bas files\n";

}  // namespace qvx
