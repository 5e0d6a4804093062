// Vim: the syntax file, the file association (ftdetect), the ftplugin with
// completion and its tags file, below ~/.vim; and the .vimrc reader that
// tells whether Vim will use them.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "base/file_io.h"
#include "editors/editor_install.h"
#include "editors/editor_rows.h"
#include "editors/formats/completion_files.h"

namespace qvx {

void AddVimFiles(EditorPlan& plan, const std::string& root, const EditorSetup& setup) {
  plan.files.push_back(
      {JoinPath(root, "syntax/qvxbasic.vim"), SyntaxBytes(setup, SyntaxFormat::kVim)});
  plan.files.push_back({JoinPath(root, "ftdetect/qvxbasic.vim"),
                        TextBytes([&setup] { return WriteVimFtdetect(setup.extensions); })});
  plan.files.push_back({JoinPath(root, "ftplugin/qvxbasic.vim"),
                        TextBytes([&setup] { return WriteVimFtplugin(setup.keywords); })});
  plan.files.push_back({JoinPath(root, "ftplugin/qvxbasic.tags"),
                        TextBytes([&setup] { return WriteVimTags(setup.keywords); })});
}

namespace {

EditorSigns VimSigns(const EditorSetup& setup, bool*) {
  return {{"vim", "gvim"}, {JoinPath(setup.folders.home, ".vim")}};
}

EditorPlan VimPlan(const EditorSetup& setup, bool) {
  EditorPlan plan;
  AddVimFiles(plan, JoinPath(setup.folders.home, ".vim"), setup);
  return plan;
}

// Whether a vimrc's lines turn on filetype plugins ("filetype plugin on",
// "filetype plugin indent on", abbreviated or not) and syntax.
struct VimrcSays {
  bool filetype_plugin = false;
  bool syntax = false;
};

VimrcSays ReadVimrc(std::string_view text) {
  VimrcSays says;
  // Whether `word` is `name` or its abbreviation down to `least` letters.
  auto is = [](std::string_view word, std::string_view name, size_t least) {
    return word.size() >= least && word.size() <= name.size() && name.starts_with(word);
  };
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::vector<std::string_view> words;
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    while (!line.empty()) {
      const size_t start = line.find_first_not_of(" \t\r:");
      if (start == std::string_view::npos) break;
      line.remove_prefix(start);
      const size_t stop = std::min(line.size(), line.find_first_of(" \t\r"));
      words.push_back(line.substr(0, stop));
      line.remove_prefix(stop);
    }
    if (words.size() < 2 || words.front().starts_with('"')) continue;
    if (is(words.front(), "filetype", 5) && words.back() == "on" &&
        std::find(words.begin(), words.end(), "plugin") != words.end()) {
      says.filetype_plugin = true;
    }
    if (is(words.front(), "syntax", 2) && (words[1] == "on" || words[1] == "enable")) {
      says.syntax = true;
    }
  }
  return says;
}

// Vim reads the first of ~/.vimrc and ~/.vim/vimrc; without either it
// turns filetype plugins and syntax on itself (defaults.vim), with one it
// does only what the file says.
std::string VimNextStep(const EditorSetup& setup) {
  for (const char* name : {".vimrc", ".vim/vimrc"}) {
    const std::string path = JoinPath(setup.folders.home, name);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) continue;
    // A vimrc linked from a dotfiles folder is read through its link; a
    // FIFO or device is never opened.
    if (!S_ISREG(info.st_mode)) return {};
    const UniqueFd file = OpenRegularFile(path, O_RDONLY | O_NONBLOCK);
    const std::optional<FileBytes> bytes =
        file.valid() ? ReadFileBytes(file.get(), false) : std::nullopt;
    if (!bytes) return {};
    const VimrcSays says = ReadVimrc(bytes->view());
    std::string missing;
    if (!says.filetype_plugin) missing = "\"filetype plugin on\"";
    if (!says.syntax) missing += std::string(missing.empty() ? "" : " and ") + "\"syntax on\"";
    if (missing.empty()) return {};
    return ShownPath(setup.folders, path) + " lacks " + missing + ": add " +
           (says.filetype_plugin || says.syntax ? "it" : "them") +
           ", or Vim neither detects nor colours QVX Basic files";
  }
  return {};
}

}  // namespace

EditorRow VimRow() {
  return {.editor = Editor::kVim,
          .id = "vim",
          .display = "Vim",
          .gets = "highlighting, completion and the file association",
          .signs = VimSigns,
          .plan = VimPlan,
          .own_mode = "Vim's BASIC filetypes (basic, freebasic, qb64, vb)",
          .own_extensions = {"bas", "bi", "bm"},
          .next_step = VimNextStep};
}

}  // namespace qvx
