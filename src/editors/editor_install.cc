#include "editors/editor_install.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>

#include "editors/completion_files.h"
#include "editors/geany_extensions.h"
#include "editors/lsp_setup.h"
#include "editors/syntax_file.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::pair<Editor, const char*>, 9> kEditors{{
    {Editor::kVim, "vim"},
    {Editor::kNeovim, "neovim"},
    {Editor::kGtkSourceView, "gtksourceview"},
    {Editor::kKate, "kate"},
    {Editor::kSublime, "sublime"},
    {Editor::kVsCode, "vscode"},
    {Editor::kGeany, "geany"},
    {Editor::kNotepadPlusPlus, "notepadpp"},
    {Editor::kHelix, "helix"},
}};

using MakeContent = std::function<std::optional<std::string>(std::string& error)>;

// A file of the user's where one entry is ours (Geany's extension line,
// Kate's and Helix's language server set-up): `add` gives the file with it
// (nullopt, with a problem, when it can't go in), `remove` without it (nullopt
// when the file holds none; an empty text when nothing else is left and the
// file goes). `entry` names it in what install says.
struct Merge {
  const char* entry;
  std::function<std::optional<std::string>(const std::optional<std::string>&, std::string&)> add;
  std::function<std::optional<std::string>(const std::string&)> remove;
};

// One file of an editor's set. Owned files are whole files of ours; merged
// ones hold an entry of ours among the user's.
struct PlannedFile {
  std::string path;
  MakeContent content;  // unset for the merged files
  std::optional<Merge> merge = std::nullopt;
};

// What install does for one editor. To serve an editor with one more file,
// add it to the editor's plan below.
struct EditorPlan {
  std::vector<PlannedFile> files;
  // Stamped files an earlier install may have left that this one does not
  // write (Geany's tags file of another extension): removed.
  std::vector<std::string> stale;
  std::vector<std::string> notes;  // said after the files
};

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string Join(const std::string& folder, std::string_view name) {
  return folder + "/" + std::string(name);
}

std::string Vsix(const UserFolders& f) { return Join(f.data_home, "qvxkeywords/qvxbasic.vsix"); }
std::string Record(const UserFolders& f) {
  return Join(f.data_home, "qvxkeywords/installed-folders");
}
std::string WineAppData(const UserFolders& f) {
  return Join(f.wine_prefix, "drive_c/users/" + f.user + "/AppData/Roaming/Notepad++");
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The program `name` in a folder of `path_list`, or empty.
std::string FindProgram(const std::string& path_list, std::string_view name) {
  size_t at = 0;
  while (at <= path_list.size()) {
    size_t end = path_list.find(':', at);
    if (end == std::string::npos) end = path_list.size();
    const std::string folder = path_list.substr(at, end - at);
    if (!folder.empty()) {
      const std::string candidate = Join(folder, name);
      struct stat info {};
      if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
          ::access(candidate.c_str(), X_OK) == 0) {
        return candidate;
      }
    }
    at = end + 1;
  }
  return {};
}

std::optional<std::string> NotepadPlusPlusDir(const EditorSetup& setup) {
  if (setup.notepadpp_dir) return setup.notepadpp_dir;
  for (const char* folder :
       {"drive_c/Program Files/Notepad++", "drive_c/Program Files (x86)/Notepad++"}) {
    const std::string dir = Join(setup.folders.wine_prefix, folder);
    if (IsFolder(dir)) return dir;
  }
  return std::nullopt;
}

// Why `editor` is not served when none is named: empty when its program or a
// user folder of it is found.
std::string WhyNotFound(Editor editor, const EditorSetup& setup) {
  const UserFolders& f = setup.folders;
  struct Signs {
    std::vector<const char*> programs;
    std::vector<std::string> folders;
  };
  Signs signs;
  switch (editor) {
    case Editor::kVim:
      signs = {{"vim", "gvim"}, {Join(f.home, ".vim")}};
      break;
    case Editor::kNeovim:
      signs = {{"nvim"}, {Join(f.config_home, "nvim")}};
      break;
    case Editor::kHelix:
      signs = {{"hx", "helix"}, {Join(f.config_home, "helix")}};
      break;
    case Editor::kGtkSourceView:
      signs = {{"gedit", "gnome-text-editor", "mousepad", "pluma", "xed", "gnome-builder"},
               {Join(f.data_home, "gtksourceview-4"), Join(f.data_home, "gtksourceview-5")}};
      break;
    case Editor::kKate:
      signs = {{"kate", "kwrite", "kdevelop"},
               {Join(f.data_home, "org.kde.syntax-highlighting"), Join(f.data_home, "katepart5")}};
      break;
    case Editor::kSublime:
      signs = {{"subl", "sublime_text"}, {Join(f.config_home, "sublime-text")}};
      break;
    case Editor::kVsCode:
      signs = {{"code"}, {Join(f.home, ".vscode")}};
      break;
    case Editor::kGeany:
      signs = {{"geany"}, {Join(f.config_home, "geany")}};
      break;
    case Editor::kNotepadPlusPlus:
      if (NotepadPlusPlusDir(setup)) return {};
      signs = {{}, {WineAppData(f)}};
      break;
  }
  for (const char* program : signs.programs) {
    if (!FindProgram(f.path, program).empty()) return {};
  }
  for (const std::string& folder : signs.folders) {
    if (IsFolder(folder)) return {};
  }
  std::string why = "found neither ";
  for (const char* program : signs.programs) why += std::string(program) + ", ";
  for (size_t i = 0; i < signs.folders.size(); ++i) why += (i ? " nor " : "") + signs.folders[i];
  return why;
}

MakeContent Syntax(const EditorSetup& setup, SyntaxFormat format) {
  return [&setup, format](std::string& error) -> std::optional<std::string> {
    SyntaxInput input = setup.keywords;
    input.extension = setup.extension;
    return WriteSyntaxFile(format, input, error);
  };
}

MakeContent Text(std::function<std::string()> make) {
  return [make = std::move(make)](std::string&) -> std::optional<std::string> { return make(); };
}

void AddVimFiles(EditorPlan& plan, const std::string& root, const EditorSetup& setup) {
  plan.files.push_back({Join(root, "syntax/qvxbasic.vim"), Syntax(setup, SyntaxFormat::kVim)});
  plan.files.push_back({Join(root, "ftdetect/qvxbasic.vim"),
                        Text([&setup] { return WriteVimFtdetect(setup.extension); })});
  plan.files.push_back({Join(root, "ftplugin/qvxbasic.vim"),
                        Text([&setup] { return WriteVimFtplugin(setup.keywords); })});
  plan.files.push_back({Join(root, "ftplugin/qvxbasic.tags"),
                        Text([&setup] { return WriteVimTags(setup.keywords); })});
}

// Reads a file that holds the user's lines beside ours: `bytes` unset when
// there is none, `foreign` when something other than a regular file stands
// there. False when the file can't be read.
bool ReadShared(const std::string& path, std::optional<std::string>& bytes, bool& foreign) {
  struct stat info {};
  foreign = false;
  if (::lstat(path.c_str(), &info) != 0) {
    bytes.reset();
    return true;
  }
  if (!S_ISREG(info.st_mode)) {
    foreign = true;
    return true;
  }
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return false;
  bytes = file.readAll().toStdString();
  return true;
}

// Geany's filetype_extensions.conf: a block of ours among the user's lines.
// Its FreeBASIC line repeats the system file's patterns without ours, so the
// system file is read when the block goes in.
Merge GeanyExtensionMerge(const EditorSetup& setup) {
  return Merge{"its line",
               [&setup](const std::optional<std::string>& current, std::string& problem) {
                 std::optional<std::string> system;
                 bool ignored = false;
                 for (const char* shared : {"/usr/share/geany/filetype_extensions.conf",
                                            "/usr/local/share/geany/filetype_extensions.conf"}) {
                   if (!system) {
                     ReadShared(shared, system, ignored);
                   }
                 }
                 return AddGeanyExtension(current, setup.extension, system.value_or(""), problem);
               },
               [](const std::string& current) -> std::optional<std::string> {
                 if (!HoldsGeanyExtension(current)) return std::nullopt;
                 return RemoveGeanyExtension(current).value_or(std::string());
               }};
}

// `removing`: the plan of uninstall, which takes the language server's set-up
// out whatever command install gave it.
EditorPlan PlanFor(Editor editor, const EditorSetup& setup, bool removing = false) {
  const UserFolders& f = setup.folders;
  const bool lsp = removing || !setup.lsp_command.empty();
  EditorPlan plan;
  switch (editor) {
    case Editor::kVim:
      AddVimFiles(plan, Join(f.home, ".vim"), setup);
      break;
    case Editor::kNeovim:
      AddVimFiles(plan, Join(f.config_home, "nvim"), setup);
      // Neovim reads a Lua ftplugin beside the Vim one: it starts the
      // language server.
      if (lsp) {
        plan.files.push_back({Join(f.config_home, "nvim/ftplugin/qvxbasic.lua"), Text([&setup] {
                                return WriteNeovimLspFtplugin(setup.lsp_command);
                              })});
      }
      break;
    case Editor::kHelix:
      if (!lsp) {
        plan.notes.push_back("nothing to set up without the language server's command");
        break;
      }
      plan.files.push_back(
          {Join(f.config_home, "helix/languages.toml"),
           {},
           Merge{"the language server",
                 [&setup](const std::optional<std::string>& current, std::string& problem) {
                   return AddHelixLanguageServer(current, setup.lsp_command, setup.extension,
                                                 problem);
                 },
                 RemoveHelixLanguageServer}});
      break;
    case Editor::kGtkSourceView:
      for (const char* version : {"4", "5"}) {
        plan.files.push_back({Join(f.data_home, std::string("gtksourceview-") + version +
                                                    "/language-specs/qvxbasic.lang"),
                              Syntax(setup, SyntaxFormat::kGtkSourceView)});
      }
      break;
    case Editor::kKate:
      plan.files.push_back({Join(f.data_home, "org.kde.syntax-highlighting/syntax/qvxbasic.xml"),
                            Syntax(setup, SyntaxFormat::kKate)});
      if (!lsp) break;
      plan.files.push_back(
          {Join(f.config_home, "kate/lspclient/settings.json"),
           {},
           Merge{"the language server",
                 [&setup](const std::optional<std::string>& current, std::string& problem) {
                   return AddKateLspServer(current, setup.lsp_command, problem);
                 },
                 RemoveKateLspServer}});
      break;
    case Editor::kSublime: {
      const std::string user = Join(f.config_home, "sublime-text/Packages/User");
      plan.files.push_back(
          {Join(user, "qvxbasic.sublime-syntax"), Syntax(setup, SyntaxFormat::kSublime)});
      plan.files.push_back({Join(user, "qvxbasic.sublime-completions"),
                            Text([&setup] { return WriteSublimeCompletions(setup.keywords); })});
      plan.files.push_back({Join(user, "QVX Basic.sublime-settings"),
                            Text([&setup] { return WriteSublimeSettings(setup.keywords); })});
      break;
    }
    case Editor::kVsCode:
      plan.files.push_back({Vsix(f), [&setup](std::string& error) {
                              return WriteVsCodeExtension(setup.keywords, setup.extension, error);
                            }});
      break;
    case Editor::kGeany: {
      const std::string root = Join(f.config_home, "geany");
      plan.files.push_back(
          {Join(root, std::string("filedefs/filetypes.") + kGeanyFiletypeName + ".conf"),
           Text([&setup] { return WriteGeanyFiletype(setup.keywords, setup.extension); })});
      // Geany takes a tags file for the filetype of its name's extension.
      const std::string tags_name = "qvxbasic." + setup.extension + ".tags";
      plan.files.push_back({Join(root, "tags/" + tags_name),
                            Text([&setup] { return WriteGeanyTags(setup.keywords); })});
      std::error_code ignored;
      for (const auto& entry : fs::directory_iterator(Join(root, "tags"), ignored)) {
        const std::string name = entry.path().filename().string();
        if (name != tags_name && name.starts_with("qvxbasic.") && name.ends_with(".tags")) {
          plan.stale.push_back(entry.path().string());
        }
      }
      plan.files.push_back(
          {Join(root, "filetype_extensions.conf"), {}, GeanyExtensionMerge(setup)});
      break;
    }
    case Editor::kNotepadPlusPlus: {
      plan.files.push_back({Join(WineAppData(f), "userDefineLangs/qvxbasic.udl.xml"),
                            Syntax(setup, SyntaxFormat::kNotepadPlusPlus)});
      if (const auto dir = NotepadPlusPlusDir(setup)) {
        plan.files.push_back(
            {Join(*dir, std::string("autoCompletion/") + kNotepadPlusPlusCompletionName),
             Text([&setup] { return WriteNotepadPlusPlusCompletion(setup.keywords); })});
      } else {
        plan.notes.push_back(
            "no Notepad++ program folder found for its completion file: write it with "
            "\"qvxkeywords-cli completion notepadpp -o 'QVX Basic.xml'\" and copy it into the "
            "autoCompletion folder of Notepad++, or give --notepadpp-dir DIR");
      }
      break;
    }
  }
  return plan;
}

// --- the files on disk -----------------------------------------------------

enum class Found { kNothing, kOurs, kForeign };

struct Existing {
  Found found = Found::kNothing;
  std::string bytes;
};

// What stands at `path`. Only a regular file that carries the stamp is ours;
// a link, a folder or anything else is foreign.
Existing Look(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return {};
  if (!S_ISREG(info.st_mode)) return {Found::kForeign, {}};
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return {Found::kForeign, {}};
  std::string bytes = file.readAll().toStdString();
  const Found found = HoldsEditorFileStamp(bytes) ? Found::kOurs : Found::kForeign;
  return {found, std::move(bytes)};
}

// Writes `bytes` to a temporary file beside `path` and renames it over
// `path`: the file holds its old content or all of the new.
bool Replace(const std::string& path, const std::string& bytes, std::string& error) {
  QSaveFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !file.commit()) {
    error = file.errorString().toStdString();
    return false;
  }
  return true;
}

// The folders install made, relative to the home folder, one per line after
// a stamp line, kept in a file of its own.
class FolderRecord {
 public:
  explicit FolderRecord(const UserFolders& folders) : folders_(folders) {
    const Existing existing = Look(Record(folders_));
    if (existing.found != Found::kOurs) return;
    std::string_view rest = existing.bytes;
    rest.remove_prefix(std::min(rest.size(), rest.find('\n') + 1));  // the stamp line
    while (!rest.empty()) {
      const size_t end = std::min(rest.size(), rest.find('\n'));
      if (end > 0) folders_made_.insert(folders_.home + "/" + std::string(rest.substr(0, end)));
      rest.remove_prefix(std::min(rest.size(), end + 1));
    }
  }

  // Makes the folders missing on the way to `folder`, noting each.
  bool Make(const std::string& folder, std::string& error) {
    std::vector<std::string> missing;
    for (fs::path p = folder; p.string().size() > folders_.home.size(); p = p.parent_path()) {
      struct stat info {};
      if (::lstat(p.c_str(), &info) == 0) break;
      missing.push_back(p.string());
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
      if (::mkdir(it->c_str(), 0777) != 0 && errno != EEXIST) {
        error = "cannot make the folder " + *it + ": " + std::strerror(errno);
        return false;
      }
      if (it->find('\n') == std::string::npos) folders_made_.insert(*it);
      changed_ = true;
    }
    return true;
  }

  // Removes the noted folders that hold `path` and are empty now, deepest
  // first.
  void RemoveEmptyAround(const std::string& path) {
    std::vector<std::string> around;
    for (const std::string& folder : folders_made_) {
      if (path.starts_with(folder + "/")) around.push_back(folder);
    }
    std::sort(around.begin(), around.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& folder : around) {
      if (::rmdir(folder.c_str()) == 0 || errno == ENOENT) {
        folders_made_.erase(folder);
        changed_ = true;
      }
    }
  }

  // Writes the record back; once nothing but the record's own folders is
  // left in it, the record goes and those folders with it.
  bool Save(std::string& error) {
    const std::string record = Record(folders_);
    // A data folder outside the home is never written, nor is the record.
    if (!fs::path(record).lexically_normal().string().starts_with(folders_.home + "/")) return true;
    const bool only_own =
        std::all_of(folders_made_.begin(), folders_made_.end(),
                    [&](const std::string& f) { return record.starts_with(f + "/"); });
    // The record goes once it notes nothing but its own folders and the
    // last of those holds nothing else.
    std::error_code ignored;
    size_t beside = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(record).parent_path(), ignored)) {
      if (entry.path() != record) ++beside;
    }
    if (only_own && beside == 0) {
      if (::unlink(record.c_str()) != 0 && errno != ENOENT) {
        error = "cannot remove " + record + ": " + std::strerror(errno);
        return false;
      }
      RemoveEmptyAround(record);
      return true;
    }
    if (!changed_) return true;
    if (!Make(fs::path(record).parent_path().string(), error)) return false;
    std::string text = std::string(kEditorFileStamp) +
                       ": the folders install made; uninstall removes them once empty\n";
    for (const std::string& folder : folders_made_) {
      text += folder.substr(folders_.home.size() + 1) + "\n";
    }
    return Replace(record, text, error);
  }

 private:
  const UserFolders& folders_;
  std::set<std::string> folders_made_;
  bool changed_ = false;
};

class Session {
 public:
  Session(const EditorSetup& setup, InstallReport& report)
      : setup_(setup), report_(report), record_(setup.folders) {}

  std::string Shown(const std::string& path) const {
    const std::string& home = setup_.folders.home;
    if (path.starts_with(home + "/")) return "~" + path.substr(home.size());
    return path;
  }

  void Say(Editor editor, const std::string& text) {
    report_.lines.push_back(std::string(EditorName(editor)) + ": " + text);
  }

  void Fail(Editor editor, const std::string& text) {
    Say(editor, text);
    report_.ok = false;
  }

  bool InsideHome(Editor editor, const std::string& path) {
    const std::string normal = fs::path(path).lexically_normal().string();
    if (normal.starts_with(setup_.folders.home + "/")) return true;
    Fail(editor, "left out " + path + ": it is not a place inside the home folder");
    return false;
  }

  void Install(Editor editor) {
    const EditorPlan plan = PlanFor(editor, setup_);
    for (const PlannedFile& file : plan.files) {
      if (!InsideHome(editor, file.path)) continue;
      if (file.merge) {
        InstallMerged(editor, file.path, *file.merge);
      } else {
        InstallOwned(editor, file);
      }
    }
    for (const std::string& path : plan.stale) RemoveOwned(editor, path, /*quiet_if_foreign=*/true);
    for (const std::string& note : plan.notes) Say(editor, note);
    // VS Code gets the package only when it is ours and in place (in a dry
    // run: when it would be).
    const bool package_ready = setup_.dry_run ? Look(Vsix(setup_.folders)).found != Found::kForeign
                                              : Look(Vsix(setup_.folders)).found == Found::kOurs;
    if (editor == Editor::kVsCode && package_ready) {
      RunCode(editor, {QStringLiteral("--install-extension"),
                       QString::fromStdString(Vsix(setup_.folders)), QStringLiteral("--force")});
    }
  }

  void Uninstall(Editor editor) {
    const EditorPlan plan = PlanFor(editor, setup_, /*removing=*/true);
    std::vector<std::string> paths = plan.stale;
    for (const PlannedFile& file : plan.files) paths.push_back(file.path);
    // Only an extension that install put there is taken out of VS Code.
    if (editor == Editor::kVsCode && Look(Vsix(setup_.folders)).found == Found::kOurs) {
      RunCode(editor, {QStringLiteral("--uninstall-extension"), QString(kVsCodeExtensionId)});
    }
    for (const PlannedFile& file : plan.files) {
      if (!InsideHome(editor, file.path)) continue;
      if (file.merge) {
        UninstallMerged(editor, file.path, *file.merge);
      } else {
        RemoveOwned(editor, file.path, false);
      }
    }
    for (const std::string& path : plan.stale) RemoveOwned(editor, path, true);
    if (!setup_.dry_run) {
      for (const std::string& path : paths) record_.RemoveEmptyAround(path);
    }
  }

  void Finish() {
    std::string error;
    if (!setup_.dry_run && !record_.Save(error)) {
      report_.lines.push_back("cannot keep the record of folders: " + error);
      report_.ok = false;
    }
  }

 private:
  // `done` and `would` say what happened, or in a dry run what would.
  bool Write(Editor editor, const std::string& path, const std::string& bytes,
             const std::string& done, const std::string& would) {
    if (setup_.dry_run) {
      Say(editor, std::string(would) + " " + Shown(path));
      return true;
    }
    std::string error;
    if (!record_.Make(fs::path(path).parent_path().string(), error) ||
        !Replace(path, bytes, error)) {
      Fail(editor, "cannot write " + Shown(path) + ": " + error);
      return false;
    }
    Say(editor, std::string(done) + " " + Shown(path));
    return true;
  }

  void InstallOwned(Editor editor, const PlannedFile& file) {
    const Existing existing = Look(file.path);
    if (existing.found == Found::kForeign) {
      Fail(editor, "left " + Shown(file.path) + " alone: it was not written by qvxkeywords-cli");
      return;
    }
    std::string error;
    const std::optional<std::string> bytes = file.content(error);
    if (!bytes) {
      Fail(editor, "cannot make " + Shown(file.path) + ": " + error);
      return;
    }
    if (existing.found == Found::kOurs && existing.bytes == *bytes) {
      Say(editor, "unchanged " + Shown(file.path));
      return;
    }
    Write(editor, file.path, *bytes, "wrote", "would write");
  }

  void InstallMerged(Editor editor, const std::string& path, const Merge& merge) {
    std::optional<std::string> current;
    bool foreign = false;
    if (!ReadShared(path, current, foreign) || foreign) {
      Fail(editor, "left " + Shown(path) + " alone: it is not a file this program can read");
      return;
    }
    std::string problem;
    const std::optional<std::string> next = merge.add(current, problem);
    if (!next) {
      Fail(editor, "left " + Shown(path) + " alone: " + problem);
      return;
    }
    if (current == next) {
      Say(editor, "unchanged " + Shown(path));
      return;
    }
    Write(editor, path, *next, current ? "added " + std::string(merge.entry) + " to" : "wrote",
          current ? "would add " + std::string(merge.entry) + " to" : "would write");
  }

  void UninstallMerged(Editor editor, const std::string& path, const Merge& merge) {
    std::optional<std::string> current;
    bool foreign = false;
    if (!ReadShared(path, current, foreign) || foreign || !current) return;
    const std::optional<std::string> next = merge.remove(*current);
    if (!next) return;
    if (!next->empty()) {
      Write(editor, path, *next, "removed " + std::string(merge.entry) + " from",
            "would remove " + std::string(merge.entry) + " from");
    } else if (setup_.dry_run) {
      Say(editor, "would remove " + Shown(path));
    } else if (::unlink(path.c_str()) != 0) {
      Fail(editor, "cannot remove " + Shown(path) + ": " + std::strerror(errno));
    } else {
      Say(editor, "removed " + Shown(path));
    }
  }

  void RemoveOwned(Editor editor, const std::string& path, bool quiet_if_foreign) {
    const Existing existing = Look(path);
    if (existing.found == Found::kNothing) return;
    if (existing.found == Found::kForeign) {
      if (!quiet_if_foreign) {
        Fail(editor, "left " + Shown(path) + " alone: it was not written by qvxkeywords-cli");
      }
      return;
    }
    if (setup_.dry_run) {
      Say(editor, "would remove " + Shown(path));
      return;
    }
    if (::unlink(path.c_str()) != 0) {
      Fail(editor, "cannot remove " + Shown(path) + ": " + std::strerror(errno));
      return;
    }
    Say(editor, "removed " + Shown(path));
  }

  // VS Code takes a packaged extension only through its own command line.
  void RunCode(Editor editor, const QStringList& arguments) {
    const std::string code = FindProgram(setup_.folders.path, "code");
    const std::string command = "code " + arguments.join(u' ').toStdString();
    if (code.empty()) {
      if (arguments.first() == "--install-extension") {
        Say(editor, "to install it, run: code --install-extension " + Shown(Vsix(setup_.folders)));
      }
      return;
    }
    if (setup_.dry_run) {
      Say(editor, "would run " + command);
      return;
    }
    QProcess process;
    process.setProgram(QString::fromStdString(code));
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start();
    const bool finished = process.waitForFinished(120000);
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
      Fail(editor, command + " failed");
      return;
    }
    Say(editor, "ran " + command);
  }

  const EditorSetup& setup_;
  InstallReport& report_;
  FolderRecord record_;
};

}  // namespace

std::optional<Editor> ParseEditor(std::string_view name) {
  for (const auto& [editor, editor_name] : kEditors) {
    if (name == editor_name) return editor;
  }
  return std::nullopt;
}

const char* EditorName(Editor editor) {
  for (const auto& [e, name] : kEditors) {
    if (e == editor) return name;
  }
  return "";
}

std::vector<Editor> AllEditors() {
  std::vector<Editor> all;
  for (const auto& entry : kEditors) all.push_back(entry.first);
  return all;
}

bool IsValidExtension(std::string_view extension) {
  if (extension.empty() || extension.size() > 32) return false;
  return std::all_of(extension.begin(), extension.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '+';
  });
}

std::optional<UserFolders> UserFoldersFromEnvironment() {
  UserFolders f;
  f.home = Env("HOME");
  while (f.home.size() > 1 && f.home.back() == '/') f.home.pop_back();
  if (f.home.empty() || f.home.front() != '/' || f.home == "/") return std::nullopt;
  // The XDG variables count only when they name an absolute path.
  auto xdg = [](const char* name, const std::string& fallback) {
    std::string value = Env(name);
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    return !value.empty() && value.front() == '/' ? value : fallback;
  };
  f.data_home = xdg("XDG_DATA_HOME", f.home + "/.local/share");
  f.config_home = xdg("XDG_CONFIG_HOME", f.home + "/.config");
  f.wine_prefix = xdg("WINEPREFIX", f.home + "/.wine");
  f.user = Env("USER");
  if (f.user.empty() || f.user.find('/') != std::string::npos) {
    const passwd* entry = ::getpwuid(::getuid());
    f.user = entry && entry->pw_name ? entry->pw_name : "user";
  }
  f.path = Env("PATH");
  return f;
}

InstallReport InstallEditors(const std::vector<Editor>& editors, const EditorSetup& setup) {
  InstallReport report;
  Session session(setup, report);
  if (editors.empty()) {
    for (Editor editor : AllEditors()) {
      const std::string why = WhyNotFound(editor, setup);
      if (why.empty()) {
        session.Install(editor);
      } else {
        report.lines.push_back(std::string(EditorName(editor)) + ": skipped: " + why);
      }
    }
  } else {
    for (Editor editor : editors) session.Install(editor);
  }
  session.Finish();
  return report;
}

InstallReport UninstallEditors(const std::vector<Editor>& editors, const EditorSetup& setup) {
  InstallReport report;
  Session session(setup, report);
  for (Editor editor : editors.empty() ? AllEditors() : editors) session.Uninstall(editor);
  session.Finish();
  return report;
}

}  // namespace qvx
