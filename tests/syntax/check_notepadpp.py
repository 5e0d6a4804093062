"""Notepad++ User Defined Language 2.1 (no engine runs on Linux): the XML is
parsed with xml.etree and checked against the import format of the UDL
manual: the lists and styles of a 2.1 export, caseIgnored, multi-part
keywords in double quotes, commands in Keywords1 and functions in
Keywords2, "'" and REM (where listed) comments, '"' strings, a long list carried on in the spare groups with the same style,
and no group past 30,000 characters."""
import pathlib
import sys
import tempfile
import xml.etree.ElementTree as ET

import syntax_cases

LISTS = (["Comments", "Numbers, prefix1", "Numbers, prefix2", "Numbers, extras1",
          "Numbers, extras2", "Numbers, suffix1", "Numbers, suffix2", "Numbers, range",
          "Operators1", "Operators2"] +
         [f"Folders in {p}, {q}" for p in ("code1", "code2", "comment")
          for q in ("open", "middle", "close")] +
         [f"Keywords{i}" for i in range(1, 9)] + ["Delimiters"])
STYLES = (["DEFAULT", "COMMENTS", "LINE COMMENTS", "NUMBERS"] +
          [f"KEYWORDS{i}" for i in range(1, 9)] +
          ["OPERATORS", "FOLDER IN CODE1", "FOLDER IN CODE2", "FOLDER IN COMMENT"] +
          [f"DELIMITERS{i}" for i in range(1, 9)])
GROUP_LIMIT = 30000


def words_of(group):
    """A keyword list as Notepad++ reads it: words between blanks, a word in
    double quotes holding blanks (a multi-part keyword)."""
    words, i = [], 0
    while i < len(group):
        if group[i].isspace():
            i += 1
        elif group[i] == '"':
            end = group.index('"', i + 1)
            words.append(group[i + 1:end])
            assert " " in words[-1], f"quotes around a keyword without a blank: {words[-1]!r}"
            i = end + 1
        else:
            end = i
            while end < len(group) and not group[end].isspace():
                end += 1
            words.append(group[i:end])
            i = end
    return words


def check(path, lists):
    root = ET.parse(path).getroot()
    assert root.tag == "NotepadPlus", root.tag
    (lang,) = root.findall("UserLang")
    assert lang.get("name") == "QVX Basic" and lang.get("udlVersion") == "2.1", lang.attrib
    want_case = "no" if lists["case_sensitive"] else "yes"
    assert lang.find("Settings/Global").get("caseIgnored") == want_case
    prefix = lang.find("Settings/Prefix")
    assert all(prefix.get(f"Keywords{i}") == "no" for i in range(1, 9)), prefix.attrib
    groups = {k.get("name"): k.text or "" for k in lang.findall("KeywordLists/Keywords")}
    assert list(groups) == LISTS, list(groups)
    styles = {s.get("name"): s.attrib for s in lang.findall("Styles/WordsStyle")}
    assert list(styles) == STYLES, list(styles)
    for name, group in groups.items():
        assert len(group) <= GROUP_LIMIT, f"{name} holds {len(group)} characters"
    got = {"commands": [], "functions": []}
    for i in range(1, 9):
        kind = "commands" if i % 2 else "functions"
        got[kind] += words_of(groups[f"Keywords{i}"])
        same = styles["KEYWORDS1" if i % 2 else "KEYWORDS2"]
        assert styles[f"KEYWORDS{i}"]["fgColor"] == same["fgColor"], f"KEYWORDS{i} styled apart"
    colours = {styles[n]["fgColor"] for n in ("DEFAULT", "KEYWORDS1", "KEYWORDS2", "LINE COMMENTS",
                                              "DELIMITERS1", "NUMBERS")}
    assert len(colours) == 6, "commands, functions, comments, strings, numbers and plain text " \
        "need colours of their own"
    # "'" opens a line comment, and REM does where the lists hold it; the
    # first delimiter is a string from '"' to '"' or the line's end.
    fold = (lambda w: w) if lists["case_sensitive"] else (lambda w: w.upper())
    rem = any(fold(w) == "REM" for w in lists["commands"] + lists["functions"])
    openers = [w for w in groups["Comments"].split() if w.startswith("00") and len(w) > 2]
    assert openers == (["00'", "00REM"] if rem else ["00'"]), groups["Comments"]
    assert groups["Delimiters"].split()[:4] == ['00"', "01", '02"', "02((EOL))"], \
        groups["Delimiters"]
    want = syntax_cases.expected_lists(syntax_cases.drop_unwritable(lists))
    for kind in ("commands", "functions"):
        # A double quote or a control character can't stand in a group.
        want[kind] = [w for w in want[kind]
                      if '"' not in w and not any(ord(c) < 0x20 or ord(c) == 0x7F for c in w)]
        assert sorted(got[kind]) == sorted(want[kind]), \
            f"{kind}: missing {set(want[kind]) - set(got[kind])}, extra {set(got[kind]) - set(want[kind])}"
    text = pathlib.Path(path).read_text(encoding="utf-8")
    if "--" not in lists["version"]:  # an XML comment can't hold "--"
        assert lists["version"] in text, "the version is not named"
    assert all(lists["version"] not in g for g in groups.values()), "the version in a keyword list"
    return got


def main():
    driver, sample_dir = sys.argv[1], sys.argv[2]
    # A list long enough to need the spare groups: about 45,000 characters
    # of commands and 32,000 of functions.
    many = {"version": "v9", "case_sensitive": False,
            "commands": [f"CMD{i:05d}" for i in range(5000)],
            "functions": [f"FN{i:05d}" for i in range(4000)] + ["two words"]}
    cases = [syntax_cases.keyword_list(sample_dir, False),
             syntax_cases.keyword_list(sample_dir, True), many, syntax_cases.hostile_list()[0]]
    for lists in cases:
        with tempfile.TemporaryDirectory(prefix="qvx-syntax-") as folder:
            syntax_cases.write_files(driver, lists, folder)
            check(pathlib.Path(folder) / "qvxbasic.udl.xml", lists)
            if lists is many:
                root = ET.parse(pathlib.Path(folder) / "qvxbasic.udl.xml").getroot()
                groups = {k.get("name"): k.text or "" for k in root.iter("Keywords")}
                assert groups["Keywords3"] and groups["Keywords4"], "the long lists were not split"
    print(f"notepadpp: {len(cases)} files hold their keywords as the UDL format says")


if __name__ == "__main__":
    main()
