"""GtkSourceView 5: loads qvxbasic.lang through a LanguageManager search path
(with the system's specs for def.lang), highlights a Buffer under a style
scheme that gives def:keyword, def:builtin, def:comment, def:string and
def:number colours of their own, and reads the colour of the tags on every
character, and whether spell checkers would check it (only comments and
strings). Runs under Debian's python3
(python3-gi, gir1.2-gtksource-5)."""
import pathlib

import gi

gi.require_version("GtkSource", "5")
from gi.repository import GtkSource  # noqa: E402

import syntax_cases  # noqa: E402

SYSTEM_SPECS = "/usr/share/gtksourceview-5/language-specs"
SCHEME = """<?xml version="1.0" encoding="UTF-8"?>
<style-scheme id="qvx-check" name="qvx check" version="1.0">
  <style name="def:keyword" foreground="#ff0000"/>
  <style name="def:builtin" foreground="#00ff00"/>
  <style name="def:comment" foreground="#0000ff"/>
  <style name="def:string" foreground="#ffff00"/>
  <style name="def:number" foreground="#00ffff"/>
</style-scheme>
"""
COLOURS = {(1.0, 0.0, 0.0): syntax_cases.COMMAND, (0.0, 1.0, 0.0): syntax_cases.FUNCTION,
           (0.0, 0.0, 1.0): syntax_cases.COMMENT, (1.0, 1.0, 0.0): syntax_cases.STRING,
           (0.0, 1.0, 1.0): syntax_cases.NUMBER}
# Spell checkers pass over text of this class: keywords and code carry it,
# comments and strings do not.
NO_SPELL = "no-spell-check"


def colour_lines(folder, lines, lists):
    GtkSource.init()
    schemes_folder = pathlib.Path(folder) / "schemes"
    schemes_folder.mkdir()
    (schemes_folder / "qvx-check.xml").write_text(SCHEME, encoding="utf-8")
    languages = GtkSource.LanguageManager()
    languages.set_search_path([folder, SYSTEM_SPECS])
    language = languages.get_language("qvxbasic")
    assert language is not None and language.get_name() == "QVX Basic", "qvxbasic.lang not loaded"
    fallbacks = {language.get_style_fallback(i) for i in language.get_style_ids()}
    assert fallbacks == {"def:keyword", "def:builtin", "def:comment", "def:string",
                         "def:decimal"}, f"styles map to {fallbacks}"
    schemes = GtkSource.StyleSchemeManager()
    schemes.set_search_path([str(schemes_folder)])
    buffer = GtkSource.Buffer.new_with_language(language)
    buffer.set_style_scheme(schemes.get_scheme("qvx-check"))
    buffer.set_highlight_syntax(True)
    buffer.set_text("\n".join(lines) + "\n")
    buffer.ensure_highlight(buffer.get_start_iter(), buffer.get_end_iter())
    out, colours = [], []
    it = buffer.get_start_iter()
    while not it.is_end():
        if it.get_char() == "\n":
            out.append("".join(colours))
            colours = []
        else:
            kind = syntax_cases.NONE
            for tag in it.get_tags():
                if tag.props.foreground_set:
                    rgba = tag.props.foreground_rgba
                    kind = COLOURS.get((rgba.red, rgba.green, rgba.blue), "?")
            spelled = not buffer.iter_has_context_class(it, NO_SPELL)
            if spelled != (kind in (syntax_cases.COMMENT, syntax_cases.STRING)):
                kind = "?"  # spell-checked where it should not be, or the other way round
            colours.append(kind)
        it.forward_char()
    return out


if __name__ == "__main__":
    syntax_cases.run("gtksourceview", "qvxbasic.lang", colour_lines)
