// Puts the language's files where each editor reads them, per user, and takes
// them away again. Ownership is proven by what install wrote, kept in its
// record (install_record.h): a whole file whose bytes are no longer those
// install wrote, or that install never wrote, is the user's; so is an entry
// in a shared file that the user changed or wrote by hand. Those are left
// alone and reported (exit status 1) unless --force asks to replace them.
// Every file is replaced in one step through the one writer, and entries in
// the user's files are spliced in and out, so every other byte stays.
#pragma once

#include <string>
#include <vector>

#include "editors/editor_table.h"
#include "editors/install_plan.h"

namespace qvx {

struct InstallReport {
  std::vector<std::string> lines;     // one per file ("vim: wrote ~/.vim/syntax/qvxbasic.vim")
  bool ok = true;                     // false when a file was the user's or could not be written
  std::vector<std::string> failures;  // why, one per file left alone or not written
};

// Installs for `editors`; with none named, for every editor whose program or
// user folder is found, and names the ones skipped and why.
InstallReport InstallEditors(const std::vector<Editor>& editors, const EditorSetup& setup);

// Removes what install wrote for `editors` (all when none are named): the
// files and entries the record shows as install's, then the folders install
// made that are empty now, and the record once it notes nothing.
InstallReport UninstallEditors(const std::vector<Editor>& editors, const EditorSetup& setup);

// How a path is shown to the user: "~/..." inside the home folder, control
// bytes and bytes that are not UTF-8 as \xNN.
std::string ShownPath(const UserFolders& folders, const std::string& path);

}  // namespace qvx
