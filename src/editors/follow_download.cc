#include "editors/follow_download.h"

#include <fcntl.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "base/file_io.h"
#include "base/text_codec.h"
#include "editors/editor_install.h"
#include "editors/editor_table.h"
#include "editors/formats/completion_files.h"
#include "editors/install_record.h"

namespace qvx {
namespace {

// The failure's name when no editor could be looked at.
constexpr char kAll[] = "editors";

// How many keywords the line names of those that came and of those that went.
constexpr size_t kNamesShown = 3;

std::set<std::u16string> AllKeywords(const SyntaxInput& input) {
  std::set<std::u16string> all(input.commands.begin(), input.commands.end());
  all.insert(input.functions.begin(), input.functions.end());
  return all;
}

// Whether the file at `path` still holds bytes install wrote there.
bool StillInstalls(const std::string& path, const RecordedFile& recorded) {
  const UniqueFd file = OpenRegularFile(path, O_RDONLY | O_NOFOLLOW);
  if (!file.valid()) return false;
  const std::optional<FileBytes> bytes = ReadFileBytes(file.get(), false);
  if (!bytes) return false;
  const std::string sum = RecordSum(bytes->view());
  return std::find(recorded.sums.begin(), recorded.sums.end(), sum) != recorded.sums.end();
}

// An editor that follows, with the setup install was given for it and
// the list its files hold.
struct Follower {
  Editor editor;
  std::vector<std::string> extensions;
  bool case_sensitive = false;
  std::optional<std::string> notepadpp_dir;
  HeldList held;
  std::vector<std::string> files;  // its whole files, as the record names them
};

// The editors the record proves install's: noted as installed, following,
// and holding at least one whole file with the bytes install wrote (the
// language server's entries hold no keywords, so an editor with only those
// has nothing to follow; one whose files the user took away is not brought
// back). False, with `err` set, when the record can't be read.
bool Followers(const UserFolders& folders, std::vector<Follower>* followers, std::string* err) {
  InstallRecord record(folders);
  if (!record.Open(false, err)) return false;
  for (const Editor editor : AllEditors()) {
    const std::string id = EditorName(editor);
    const auto installed = record.installed.find(id);
    if (installed == record.installed.end() || record.no_follow.count(id)) continue;
    Follower follower{
        editor, installed->second, record.case_sensitive.count(id) > 0, std::nullopt, {}, {}};
    if (follower.extensions.empty()) follower.extensions = {"bas"};
    if (const auto held = record.held.find(id); held != record.held.end()) {
      follower.held = held->second;
    }
    bool holds = false;
    for (const auto& [path, file] : record.files) {
      if (file.editor != id) continue;
      follower.files.push_back(path);
      holds = holds || StillInstalls(path, file);
      const auto folder_of = RowOf(editor).program_folder_of;
      if (const auto folder = folder_of ? folder_of(path) : std::nullopt) {
        follower.notepadpp_dir = folder;
      }
    }
    if (holds) followers->push_back(std::move(follower));
  }
  return true;
}

// The bytes of `paths` now (nullopt where none can be read).
std::vector<std::optional<std::string>> BytesOf(const std::vector<std::string>& paths) {
  std::vector<std::optional<std::string>> out;
  for (const std::string& path : paths) {
    const UniqueFd file = OpenRegularFile(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    std::optional<FileBytes> bytes =
        file.valid() ? ReadFileBytes(file.get(), false) : std::optional<FileBytes>();
    out.push_back(bytes ? std::optional<std::string>(bytes->view()) : std::nullopt);
  }
  return out;
}

std::string WhyFailed(const InstallReport& report) {
  if (report.failures.empty()) return "install failed";
  std::string why;
  for (const std::string& failure : report.failures) why += (why.empty() ? "" : "; ") + failure;
  return why;
}

// "3 keywords new: A, B, C" / "4 gone: A, B, C, ...".
std::string Names(size_t count, const std::vector<std::u16string>& names, const char* noun,
                  const char* what) {
  std::string text = std::to_string(count) + noun + what + ": ";
  for (size_t i = 0; i < names.size() && i < kNamesShown; ++i) {
    text += (i ? ", " : "") + ToUtf8(names[i]);
  }
  if (names.size() > kNamesShown) text += ", ...";
  return text;
}

}  // namespace

FollowResult FollowDownload(const SyntaxInput& after, const std::string& base_folder,
                            const UserFolders& folders) {
  FollowResult result;
  std::string err;
  std::vector<Follower> followers;
  if (!Followers(folders, &followers, &err)) {
    result.changed = true;
    result.failed.push_back({kAll, err});
    return result;
  }
  const std::string base = NormalBaseFolder(base_folder);
  const std::set<std::u16string> new_keywords = AllKeywords(after);
  bool counted = false;
  for (const Follower& follower : followers) {
    const std::string id = EditorName(follower.editor);
    const HeldList& held = follower.held;
    if (!held.base_folder.empty() && held.base_folder != base) {
      if (result.elsewhere.empty()) result.elsewhere_folder = ShownPath(folders, held.base_folder);
      result.elsewhere.push_back(id);
      continue;
    }
    if (held.commands == after.commands && held.functions == after.functions) continue;
    result.changed = true;
    if (!counted) {
      // Counted against what the editors hold: the list install wrote.
      counted = true;
      SyntaxInput before;
      before.commands = held.commands;
      before.functions = held.functions;
      const std::set<std::u16string> old_keywords = AllKeywords(before);
      std::set_difference(new_keywords.begin(), new_keywords.end(), old_keywords.begin(),
                          old_keywords.end(), std::back_inserter(result.added));
      std::set_difference(old_keywords.begin(), old_keywords.end(), new_keywords.begin(),
                          new_keywords.end(), std::back_inserter(result.removed));
    }
    EditorSetup setup;
    setup.folders = folders;
    setup.base_folder = base;
    setup.extensions = follower.extensions;
    setup.notepadpp_dir = follower.notepadpp_dir;
    setup.keywords = after;
    setup.keywords.extensions = setup.extensions;
    setup.keywords.case_sensitive = follower.case_sensitive;
    // No language server command: its set-up holds no keywords and stays
    // as install left it.
    // First a dry run, so that an editor with a file the user changed is
    // left whole without a file written.
    setup.dry_run = true;
    const InstallReport trial = InstallEditors({follower.editor}, setup);
    if (!trial.ok) {
      result.failed.push_back({id, WhyFailed(trial)});
      continue;
    }
    setup.dry_run = false;
    const std::vector<std::optional<std::string>> kept = BytesOf(follower.files);
    const InstallReport done = InstallEditors({follower.editor}, setup);
    if (done.ok) {
      result.updated.push_back(id);
      continue;
    }
    // A file could not be written: the ones that were go back to the list
    // the editor held, as install of it writes them.
    std::string why = WhyFailed(done);
    if (BytesOf(follower.files) != kept) {
      setup.keywords.version = held.version;
      setup.keywords.commands = held.commands;
      setup.keywords.functions = held.functions;
      setup.base_folder = held.base_folder;
      InstallEditors({follower.editor}, setup);
      if (BytesOf(follower.files) != kept) {
        why += "; its files could not all be put back to the old keywords";
      }
    }
    result.failed.push_back({id, why});
  }
  return result;
}

// The name people know an editor by ("Vim", "GtkSourceView editors"), for
// the id install's record gives it.
std::string PeopleName(const std::string& id) {
  const std::optional<Editor> editor = ParseEditor(id);
  return editor ? RowOf(*editor).display : id;
}

std::string FollowLine(const FollowResult& result) {
  std::string elsewhere;
  if (!result.elsewhere.empty()) {
    elsewhere = "editors left as they are: ";
    for (size_t i = 0; i < result.elsewhere.size(); ++i) {
      elsewhere += (i ? ", " : "") + PeopleName(result.elsewhere[i]);
    }
    elsewhere += " (installed from " + result.elsewhere_folder + ", not from this folder)";
  }
  if (!result.changed || (result.updated.empty() && result.failed.empty())) return elsewhere;
  // The record could not be read: no editor was looked at.
  if (result.updated.empty() && result.failed.size() == 1 && result.failed[0].editor == kAll) {
    return "editors not updated: " + result.failed[0].why;
  }
  std::string line = "editors updated: ";
  if (result.updated.empty()) line += "none";
  for (size_t i = 0; i < result.updated.size(); ++i) {
    line += (i ? ", " : "") + PeopleName(result.updated[i]);
  }
  std::string counts;
  if (!result.added.empty()) {
    counts = Names(result.added.size(), result.added,
                   result.added.size() == 1 ? " keyword" : " keywords", " new");
  }
  if (!result.removed.empty()) {
    const char* noun =
        !counts.empty() ? "" : (result.removed.size() == 1 ? " keyword" : " keywords");
    counts +=
        (counts.empty() ? "" : "; ") + Names(result.removed.size(), result.removed, noun, " gone");
  }
  if (counts.empty()) counts = "no keyword new or gone, the lists changed";
  line += " (" + counts + ")";
  if (!result.failed.empty()) {
    line += "; not updated: ";
    for (size_t i = 0; i < result.failed.size(); ++i) {
      line +=
          (i ? "; " : "") + PeopleName(result.failed[i].editor) + " (" + result.failed[i].why + ")";
    }
  }
  if (!elsewhere.empty()) line += "; " + elsewhere;
  return line;
}

}  // namespace qvx
