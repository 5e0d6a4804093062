// Each editor's row, made in its own file (editor_vim.cc, ...), and the
// helpers the plans share. editor_table.cc puts the rows in the order of
// `Editor`.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "editors/editor_table.h"
#include "editors/formats/syntax_file.h"
#include "editors/install_plan.h"

namespace qvx {

EditorRow VimRow();
EditorRow NeovimRow();
EditorRow GtkSourceViewRow();
EditorRow KateRow();
EditorRow SublimeRow();
EditorRow VsCodeRow();
EditorRow GeanyRow();
EditorRow NotepadPlusPlusRow();
EditorRow HelixRow();
EditorRow EmacsRow();

// The syntax file of `format` for the setup's keywords and extensions.
MakeBytes SyntaxBytes(const EditorSetup& setup, SyntaxFormat format);
// Bytes that can't fail.
MakeBytes TextBytes(std::function<std::string()> make);
// Whether the plan sets the language server up: only with its command;
// uninstall takes it out whatever command install gave it. Without one, the
// reason goes into the plan's notes.
bool WithServer(const EditorSetup& setup, bool removing, EditorPlan& plan);

// Vim's four files (syntax, ftdetect, ftplugin and its tags) below `root`,
// which Neovim gets too.
void AddVimFiles(EditorPlan& plan, const std::string& root, const EditorSetup& setup);

}  // namespace qvx
