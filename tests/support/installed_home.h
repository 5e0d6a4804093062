// A base folder with the old sources and a throwaway home with Vim installed
// from them, for the tests where a Download meets the editors: two of them
// made alike let a front end and the Download command run the same download
// side by side. Header-only: it uses the editors' library, which the test
// programs that include it link.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/text_codec.h"
#include "commands/editor_input.h"
#include "editors/editor_install.h"
#include "settings/settings.h"
#include "settings/source_layout.h"
#include "support/temp_dir.h"
#include "support/zip_writer.h"

namespace qvx::test {

// The three sources with `commands` as the command names.
inline std::vector<ZipEntry> SourcesWith(const std::vector<std::string>& commands) {
  const std::string sub = "Basic-master/QVX4179Basic/";
  std::string text;
  for (const std::string& command : commands) text += "if (Param0 == \"" + command + "\") {}\n";
  return {File(sub + "QVX4179Basic.ino", "BasicVersion = \"QVX 1\";\n"),
          File(sub + "Commands.ino", text),
          File(sub + "Functions_and_var_management.ino", "if (FunctionName == \"LEN$\") {}\n")};
}

class InstalledHome {
 public:
  // `root`/base/ holds the sources of `commands`, `root`/home is the home
  // (HOME and the XDG folders point into it until Leave()), and Vim is
  // installed there from those sources.
  InstalledHome(const std::filesystem::path& root, const std::vector<std::string>& commands)
      : root_(root) {
    std::filesystem::create_directories(root / "home");
    for (const ZipEntry& file : SourcesWith(commands)) {
      WriteFileBytes(Made(root / "base" / file.name), file.data);
    }
    Enter();
    std::string err;
    EditorSetup setup;
    setup.folders = *UserFoldersFromEnvironment(&err);
    Settings settings;
    settings.BaseFolder = BaseFolder();
    setup.keywords = EditorInput(CollectKeywords(SourceLayoutOf(settings)).keywords);
    installed_ = InstallEditors({Editor::kVim}, setup).ok;
  }
  ~InstalledHome() { Leave(); }
  InstalledHome(const InstalledHome&) = delete;
  InstalledHome& operator=(const InstalledHome&) = delete;

  bool installed() const { return installed_; }
  std::u16string BaseFolder() const { return FromUtf8((root_ / "base").string()) + u"/"; }
  std::string VimSyntax() const { return ReadFileBytes(root_ / "home/.vim/syntax/qvxbasic.vim"); }

  // Makes this home the process's own (and its children's).
  void Enter() {
    const std::string home = (root_ / "home").string();
    Set("HOME", home);
    Set("XDG_DATA_HOME", home + "/.local/share");
    Set("XDG_CONFIG_HOME", home + "/.config");
  }
  // Puts back what the variables held before the first Enter().
  void Leave() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    saved_.clear();
  }

 private:
  static std::filesystem::path Made(const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    return file;
  }
  void Set(const char* name, const std::string& value) {
    bool seen = false;
    for (const auto& saved : saved_) seen = seen || saved.first == name;
    if (!seen) {
      const char* old = std::getenv(name);
      saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
    }
    setenv(name, value.c_str(), 1);
  }

  std::filesystem::path root_;
  bool installed_ = false;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace qvx::test
