"""Shared by the editor checks of the syntax files: the keyword lists (the
sample sources' keywords and a table of awkward ones), the lines of text the
editors colour, the word-boundary rule as a small reference model, and the
comparison of an engine's colours with the model, character by character.

Every check script runs as  python3 check_ENGINE.py WRITE_SYNTAX_FILES SAMPLE_DIR
and exits 1 with a report of the first differences."""
import json
import pathlib
import re
import subprocess
import sys
import tempfile
import unicodedata

COMMAND, FUNCTION, NONE = "C", "F", "."
COMMENT, STRING, NUMBER = "#", "S", "N"

# Keywords the naive patterns get wrong: "$", ".", "\", blanks, a leading
# digit, non-ASCII letters, one keyword the prefix of another within a kind
# and across the two kinds, regex and Vim pattern characters, and a keyword
# longer than Vim's 80-character limit for ":syntax keyword", words that
# ":syntax keyword" would read as its own arguments, and "Abs", a command that
# ignoring case is also the sample's function ABS (shown as a command).
AWKWARD_COMMANDS = ["end", "end if", "a\\b", "3d", "_x", "a", "dht", "on error", "x y z", "x",
                    "a/b", "k%[", "q+", "(p)", "SET|GET", "v" * 90, "fold", "Contained",
                    "Abs"]
AWKWARD_FUNCTIONS = ["LEN$", "Chr$", "dht.hum", "café", "on", "x y", "λx", "naïve", "Ωmega", "打印",
                     "display"]


def is_word_character(ch):
    """Letters, combining marks and decimal digits of any script, _ $ ."""
    return ch in "_$." or unicodedata.category(ch)[0] in "LM" or unicodedata.category(ch) == "Nd"


def sample_keywords(sample_dir):
    """The version, commands and functions of the sample sources: for each
    marker, the first double-quoted, non-empty text within the 60 characters
    that begin at the marker."""
    base = pathlib.Path(sample_dir) / "Basic-master" / "QVX4179Basic"

    def scan(name, marker):
        text = (base / name).read_bytes().decode("cp1252", errors="replace")
        found, at = [], text.find(marker)
        while at >= 0:
            window = text[at:at + 60]
            open_quote = window.find('"')
            close_quote = window.find('"', open_quote + 1) if open_quote >= 0 else -1
            if close_quote > open_quote + 1:
                found.append(window[open_quote + 1:close_quote])
            at = text.find(marker, at + 1)
        return found

    version = scan("QVX4179Basic.ino", "BasicVersion =")
    return (version[0] if version else "", scan("Commands.ino", "Param0 =="),
            scan("Functions_and_var_management.ino", "FunctionName =="))


def keyword_list(sample_dir, case_sensitive):
    version, commands, functions = sample_keywords(sample_dir)
    assert commands and functions, "the sample sources hold no keywords"
    return {"version": version, "commands": commands + AWKWARD_COMMANDS,
            "functions": functions + AWKWARD_FUNCTIONS, "case_sensitive": case_sensitive}


NUMBER_TEXT = re.compile(r"(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][+-]?[0-9]+)?")


def reference_colours(line, keywords, case_sensitive, word_character=None, rem_comments=True):
    """What the rule says, scanning from the left. At each place, in this
    order: REM (where a keyword) begins a comment to the line's end; a
    keyword counts where no word character stands right before or after it,
    the longest one winning; "'" begins a comment to the line's end; '"'
    begins a string up to the next '"' or the line's end; a decimal number
    (12, 3.5, .5, 1E+5) counts between word edges."""
    word_character = word_character or is_word_character
    fold = (lambda s: s) if case_sensitive else (lambda s: s.lower())
    table = {}
    for kind in (FUNCTION, COMMAND):  # a command wins over an equal function
        for word in keywords[kind]:
            table[fold(word)] = kind
    rem = fold("REM") if rem_comments and fold("REM") in table else None
    by_length = sorted(table, key=len, reverse=True)
    folded = fold(line)

    def edge_after(end):
        return end == len(line) or not word_character(line[end])

    colours, i = [], 0
    while i < len(line):
        at_edge = i == 0 or not word_character(line[i - 1])
        if at_edge and rem and folded.startswith(rem, i) and edge_after(i + len(rem)):
            colours.append(COMMENT * (len(line) - i))
            break
        if at_edge:
            word = next((w for w in by_length
                         if folded.startswith(w, i) and edge_after(i + len(w))), None)
            if word is not None:
                colours.append(table[word] * len(word))
                i += len(word)
                continue
        if line[i] == "'":
            colours.append(COMMENT * (len(line) - i))
            break
        if line[i] == '"':
            close = line.find('"', i + 1)
            end = len(line) if close < 0 else close + 1
            colours.append(STRING * (end - i))
            i = end
            continue
        if at_edge:
            ends = [i + len(m.group(0)) for m in [NUMBER_TEXT.match(line, i)] if m]
            # The longest prefix of the match that ends at a word edge.
            number_end = next((e for e in range(ends[0], i, -1)
                               if NUMBER_TEXT.fullmatch(line, i, e) and edge_after(e)),
                              None) if ends else None
            if number_end is not None:
                colours.append(NUMBER * (number_end - i))
                i = number_end
                continue
        colours.append(NONE)
        i += 1
    return "".join(colours)


def mixed_case(word):
    return "".join(c.upper() if i % 2 else c.lower() for i, c in enumerate(word))


def test_lines(lists):
    """Each keyword alone between blanks as written, in upper, lower and mixed
    case, and glued to word characters (PRINTX, XPRINT, PRINT_1, PRINT$,
    PRINT.5, letters and digits of other scripts) or to other characters
    (punctuation, symbols, blanks); then the keywords in one line."""
    lines = []
    words = lists["commands"] + lists["functions"]
    for word in words:
        for variant in dict.fromkeys([word, word.upper(), word.lower(), mixed_case(word)]):
            lines.append(f" {variant} ")
        for glued in (word + "X", "X" + word, word + "_1", word + "$", word + ".5", "é" + word,
                      f"({word})", f"{word},{word}", f"\t{word}\t", word + "\\",
                      "中" + word, word + "١", "×" + word, word + "—"):
            lines.append(f" {glued} ")
    lines.append(" ".join(words))
    lines.append(lists["version"])
    return lines + CODE_LINES


# Lines whose colours are written out by hand, to keep the model honest.
HAND_CHECKED = [
    (" PRINT ", ".CCCCC."), (" print ", ".CCCCC."), (" PrInT ", ".CCCCC."),
    (" PRINTX XPRINT PRINT_1 ", "......................."),
    (" end if ", ".CCCCCC."), (" end ifx ", ".CCC....."),
    (" LEN$(1) ", ".FFFF.N.."), (" dht.hum dht dht.x ", ".FFFFFFF.CCC......."),
    (" a\\b a\\ ", ".CCC.C.."), (" on error on x y z x y x ", ".CCCCCCCC.FF.CCCCC.FFF.C."),
    (" 3d 3dx café cafés ", ".CC.....FFFF......."),
    (' PRINT "a PRINT b" 12 3.5 x1 1.2.3 1E+5 .5 \' PRINT c',
     ".CCCCC.SSSSSSSSSSS.NN.NNN..........NNNN.NN.#########"),
    (' PRINT "open', ".CCCCC.SSSSS"),
    (" REM PRINT x", ".###########"), (" y: rem", "....###"), (" REMARK REM.1 ", "." * 14),
]


# Lines that every engine colours: a string holding a keyword, numbers,
# both kinds of comment (REM is a command of the sample sources).
CODE_LINES = [' PRINT "a PRINT b", 12, 3.5 \' PRINT comment', "REM PRINT x", " x = 1: rem y",
              ' LEN$("(") 1E+5 .5 x1 1.2.3', ' "open LEN$(1']


def check_model(lists):
    keywords = {COMMAND: lists["commands"] + ["REM"], FUNCTION: lists["functions"]}
    for line, want in HAND_CHECKED:
        got = reference_colours(line, keywords, False)
        assert got == want, f"reference model: {line!r} gives {got!r}, want {want!r}"


def write_files(driver, lists, folder):
    path = pathlib.Path(folder) / "list.json"
    path.write_text(json.dumps(lists, ensure_ascii=False), encoding="utf-8")
    subprocess.run([driver, str(path), str(folder)], check=True)


def compare(engine, lines, got, lists, report_limit=12):
    """Compares the engine's colours (one string of C/F/. per line) with the
    model's; returns the lines that differ, in a readable form."""
    keywords = {COMMAND: lists["commands"], FUNCTION: lists["functions"]}
    problems = []
    for line, colours in zip(lines, got):
        want = reference_colours(line, keywords, lists["case_sensitive"])
        if colours != want:
            # Around the first difference, for lines too long to read whole.
            at = next((i for i, (a, b) in enumerate(zip(colours, want)) if a != b),
                      min(len(colours), len(want)))
            cut = slice(max(0, at - 40), at + 40)
            problems.append(f"{engine}: {line[cut]!r} (from character {cut.start})\n"
                            f"   engine {colours[cut]}\n   wanted {want[cut]}")
    if len(got) != len(lines):
        problems.append(f"{engine}: {len(got)} lines coloured, {len(lines)} written")
    return problems[:report_limit] + ([f"... {len(problems) - report_limit} more"]
                                      if len(problems) > report_limit else [])


def expected_lists(lists):
    """The keywords a file must hold: each once (ignoring case unless case
    sensitive), a function equal to a command only as the command."""
    fold = (lambda s: s) if lists["case_sensitive"] else (lambda s: s.lower())
    seen, out = set(), {}
    for kind in ("commands", "functions"):
        out[kind] = []
        for word in lists[kind]:
            if word and fold(word) not in seen:
                seen.add(fold(word))
                out[kind].append(word)
    return out


def long_list():
    """A list long enough to be cut into several patterns, with keywords that
    are prefixes of much longer ones of both kinds (so they land in other
    patterns than the keywords they must give way to)."""
    prefixes = ["go", "go to the very end of a long list", "a", "a b"]
    return {"version": "long list", "case_sensitive": False,
            "commands": [f"CMD{i:04d}" for i in range(2000)] + prefixes[:2] + prefixes[2:3],
            "functions": [f"fn_{i:04d}" for i in range(1500)] + ["go to", "a b"]}, \
        prefixes + ["go to", "CMD0000", "CMD1999", "fn_0000", "fn_1499"]


def rival_list():
    """One command that thousands of longer functions begin with ("go" and
    "go f0000"...): the command must give way to each of them, yet no
    pattern may grow past what the engines compile."""
    rivals = [f"go f{i:04d}" for i in range(6000)]
    return {"version": "rivals", "case_sensitive": False, "commands": ["go", "g"],
            "functions": rivals}, ["go", "g", rivals[0], rivals[2999], rivals[-1]]


def hostile_list():
    """Characters that XML, JSON, YAML and Vim scripts must escape, control
    characters (also one right before a digit), a line break (such a keyword
    is left out), an empty keyword
    and one of 1,000 characters (Vim colours no line past its 3,000th column)."""
    return {"version": "1.0 <&> ]]> 'x' -- \"q\" # : end", "case_sensitive": False,
            "commands": ["a\tb", "x\x01y", "p\x012", "two\nlines", "", "<&>", "]]>", "'q'", "#c", "k: v",
                         "{p}", "@w", "%q", "n" * 1000],
            "functions": ["f\x7fg", '"q"', "- x", "*"]}, None


def drop_unwritable(lists):
    """Without empty keywords and those holding a line break: no file can
    hold them."""
    def keep(word):
        return word and "\n" not in word and "\r" not in word

    return dict(lists, commands=[w for w in lists["commands"] if keep(w)],
                functions=[w for w in lists["functions"] if keep(w)])


def run(engine, file_name, colour_lines):
    """The whole check for one engine: `colour_lines(folder, lines, lists)`
    loads the files written into `folder` and returns the colours of `lines`.
    The file must name the interpreter's version (in its header comment)."""
    driver, sample_dir = sys.argv[1], sys.argv[2]
    cases = [(keyword_list(sample_dir, False), None), (keyword_list(sample_dir, True), None),
             long_list(), rival_list(), hostile_list()]
    check_model(cases[0][0])
    problems, checked = [], 0
    for lists, focus in cases:
        shown = drop_unwritable(lists)
        lines = test_lines(shown if focus is None else dict(shown, commands=focus, functions=[]))
        with tempfile.TemporaryDirectory(prefix="qvx-syntax-") as folder:
            write_files(driver, lists, folder)
            text = (pathlib.Path(folder) / file_name).read_text(encoding="utf-8")
            if "--" not in lists["version"] and lists["version"] not in text:
                problems.append(f"{engine}: {file_name} does not name the version")
            got = colour_lines(folder, lines, shown)
        problems += compare(f"{engine} ({lists['version'][:20]}, case_sensitive="
                            f"{lists['case_sensitive']})", lines, got, shown)
        checked += len(lines)
    if problems:
        print("\n".join(problems))
        print(f"{engine}: colours differ from the word-boundary rule")
        sys.exit(1)
    print(f"{engine}: {checked} lines coloured as the word-boundary rule says")
