#include "editors/editor_install.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "base/error_text.h"
#include "base/file_io.h"
#include "base/replace_file.h"
#include "base/text_codec.h"
#include "editors/formats/completion_files.h"
#include "editors/install_record.h"
#include "editors/install_summary.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;

// What stands at a path.
struct OnDisk {
  bool exists = false;
  bool regular = false;
  std::optional<std::string> bytes;  // set for a regular file that could be read
};

OnDisk Look(const std::string& path) {
  OnDisk found;
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return found;
  found.exists = true;
  found.regular = S_ISREG(info.st_mode);
  if (!found.regular) return found;
  const UniqueFd file = OpenRegularFile(path, O_RDONLY | O_NOFOLLOW);
  if (!file.valid()) return found;
  if (std::optional<FileBytes> bytes = ReadFileBytes(file.get(), false)) {
    found.bytes = std::string(bytes->view());
  }
  return found;
}

bool Holds(const std::vector<std::string>& sums, const std::string& sum) {
  return std::find(sums.begin(), sums.end(), sum) != sums.end();
}

// The temporary files the one writer leaves when it is killed
// (".qvx-XXXXXX") in `folder`: removed.
void RemoveLeftovers(const std::string& folder) {
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.size() == 11 && name.starts_with(".qvx-") && entry.is_regular_file(ignored)) {
      fs::remove(entry.path(), ignored);
    }
  }
}

class Session {
 public:
  Session(const EditorSetup& setup, InstallReport& report)
      : setup_(setup), report_(report), record_(setup.folders) {
    const char* at = std::getenv("QVXKEYWORDS_TEST_KILL_AT");
    steps_left_ = at ? std::strtol(at, nullptr, 10) : 0;
  }

  bool Begin(bool removing) {
    std::string err;
    if (!record_.Open(!setup_.dry_run && !removing, &err)) {
      report_.lines.push_back("cannot keep the record of what install wrote: " + err);
      report_.ok = false;
      return false;
    }
    return true;
  }

  std::string Shown(const std::string& path) const { return ShownPath(setup_.folders, path); }

  void Say(Editor editor, const std::string& text) {
    report_.lines.push_back(std::string(EditorName(editor)) + ": " + text);
  }

  void Fail(Editor editor, const std::string& text) {
    Say(editor, text);
    report_.failures.push_back(text);
    report_.ok = false;
    editor_failed_ = true;
  }

  bool InsideHome(Editor editor, const std::string& path) {
    const std::string normal = fs::path(path).lexically_normal().string();
    if (normal.starts_with(setup_.folders.home + "/")) return true;
    Fail(editor, "left out " + Shown(path) + ": it is not a place inside the home folder");
    return false;
  }

  void Install(Editor editor) {
    editor_failed_ = false;
    taken_.clear();
    const EditorPlan plan = RowOf(editor).plan(setup_, false);
    for (const PlannedFile& file : plan.files) {
      if (!InsideHome(editor, file.path)) continue;
      if (file.entry) {
        InstallEntry(editor, file.path, *file.entry);
      } else {
        InstallFile(editor, file);
      }
    }
    for (const std::string& path : plan.stale) RemoveFile(editor, path, /*quiet=*/true);
    for (const std::string& note : plan.notes) Say(editor, note);
    if (!setup_.dry_run) {
      const std::string id = EditorName(editor);
      record_.installed[id] = setup_.extensions;
      if (setup_.follow) {
        record_.no_follow.erase(id);
      } else {
        record_.no_follow.insert(id);
      }
      if (setup_.keywords.case_sensitive) {
        record_.case_sensitive.insert(id);
      } else {
        record_.case_sensitive.erase(id);
      }
      Save();
    }
    if (const auto hook = RowOf(editor).after_install) hook(Hooks(editor));
    served_.push_back({editor, editor_failed_, taken_});
  }

  void Uninstall(Editor editor) {
    const EditorPlan plan = RowOf(editor).plan(setup_, true);
    if (const auto hook = RowOf(editor).before_uninstall) hook(Hooks(editor));
    std::vector<std::string> paths = plan.stale;
    for (const PlannedFile& file : plan.files) {
      if (!InsideHome(editor, file.path)) continue;
      paths.push_back(file.path);
      if (file.entry) {
        UninstallEntry(editor, file.path, *file.entry);
      } else {
        RemoveFile(editor, file.path, false);
      }
    }
    for (const std::string& path : plan.stale) RemoveFile(editor, path, true);
    if (setup_.dry_run) return;
    record_.installed.erase(EditorName(editor));
    record_.no_follow.erase(EditorName(editor));
    record_.case_sensitive.erase(EditorName(editor));
    for (const std::string& path : paths) {
      RemoveLeftovers(fs::path(path).parent_path().string());
      RemoveEmptyAround(path);
    }
    Save();
  }

  void Finish(bool removing) {
    if (!record_.kept()) return;
    const std::string shown = Shown(record_.path());
    if (setup_.dry_run) {
      report_.lines.push_back(std::string(removing ? "would update" : "would keep") +
                              " the record of what install wrote in " + shown);
      return;
    }
    RemoveLeftovers(fs::path(record_.path()).parent_path().string());
    std::string err;
    if (!record_.Tidy(&err)) {
      report_.lines.push_back("cannot keep the record of what install wrote: " + err);
      report_.ok = false;
    } else {
      const bool gone = ::access(record_.path().c_str(), F_OK) != 0;
      report_.lines.push_back(gone ? "removed the record of what install wrote, " + shown
                                   : "kept the record of what install wrote in " + shown);
    }
  }

 private:
  // Tests stop install or uninstall at its Nth step (a file replaced or
  // removed, the record written before it) with SIGKILL, to prove that every
  // point leaves a record uninstall can finish from.
  void StepDone() {
    if (steps_left_ > 0 && --steps_left_ == 0) ::raise(SIGKILL);
  }

  bool Save() {
    std::string err;
    if (setup_.dry_run || record_.Save(&err)) return true;
    report_.lines.push_back("cannot keep the record of what install wrote: " + err);
    report_.ok = false;
    return false;
  }

  // What the editor's row may do around install and uninstall.
  EditorHooks Hooks(Editor editor) {
    return {setup_, [this, editor](const std::string& line) { Say(editor, line); },
            [this, editor](const std::string& line) { Fail(editor, line); },
            [this](const std::string& path) { return Installed(path); }};
  }

  bool Installed(const std::string& path) {
    const auto recorded = record_.files.find(path);
    const OnDisk found = Look(path);
    return recorded != record_.files.end() && found.bytes &&
           Holds(recorded->second.sums, RecordSum(*found.bytes));
  }

  // Makes the folders missing on the way to `folder`, noting each in the
  // record before it is made.
  bool MakeFolders(const std::string& folder, std::string* err) {
    std::vector<std::string> missing;
    for (fs::path p = folder; p.string().size() > setup_.folders.home.size(); p = p.parent_path()) {
      struct stat info {};
      if (::lstat(p.c_str(), &info) == 0) break;
      missing.push_back(p.string());
    }
    if (missing.empty()) return true;
    record_.folders.insert(missing.begin(), missing.end());
    if (!Save()) return false;
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
      if (::mkdir(it->c_str(), 0777) != 0 && errno != EEXIST) {
        *err = "cannot make the folder " + Shown(*it) + ": " + ErrnoText(errno);
        return false;
      }
    }
    return true;
  }

  // Removes the noted folders that hold `path` and are empty now, deepest
  // first.
  void RemoveEmptyAround(const std::string& path) {
    std::vector<std::string> around;
    for (const std::string& folder : record_.folders) {
      if (path.starts_with(folder + "/")) around.push_back(folder);
    }
    std::sort(around.begin(), around.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& folder : around) {
      if (::rmdir(folder.c_str()) == 0 || errno == ENOENT) record_.folders.erase(folder);
    }
  }

  bool Replace(Editor editor, const std::string& path, const std::string& bytes) {
    std::string err;
    if (!MakeFolders(fs::path(path).parent_path().string(), &err) ||
        !ReplaceFile(path, bytes, &err)) {
      Fail(editor, "cannot write " + Shown(path) + ": " + err);
      return false;
    }
    StepDone();
    return true;
  }

  void InstallFile(Editor editor, const PlannedFile& file) {
    const std::string& path = file.path;
    const OnDisk found = Look(path);
    if (found.exists && !found.regular) {
      Fail(editor, "left " + Shown(path) + " alone: it is not a regular file");
      return;
    }
    if (found.exists && !found.bytes) {
      Fail(editor, "left " + Shown(path) + " alone: it cannot be read");
      return;
    }
    std::string err;
    const std::optional<std::string> bytes = file.bytes(&err);
    if (!bytes) {
      Fail(editor, "cannot make " + Shown(path) + ": " + err);
      return;
    }
    const std::string sum = RecordSum(*bytes);
    const auto recorded = record_.files.find(path);
    const bool noted = recorded != record_.files.end();
    bool ours = !found.exists;
    std::string why;
    if (found.exists) {
      const std::string current = RecordSum(*found.bytes);
      // A file of an earlier version's install, before the record, is
      // proven only by bytes equal to what install writes now.
      ours = noted ? Holds(recorded->second.sums, current)
                   : *found.bytes == *bytes && HoldsEditorFileStamp(*bytes);
      why =
          noted ? "it was changed after install wrote it" : "it was not written by qvxkeywords-cli";
    }
    if (!ours && !setup_.force) {
      Fail(editor, "left " + Shown(path) + " alone: " + why + " (--force replaces it)");
      return;
    }
    if (found.bytes && *found.bytes == *bytes) {
      if (!noted || recorded->second.sums != std::vector<std::string>{sum}) {
        record_.files[path] = {EditorName(editor), {sum}};
        Save();
      }
      Say(editor, "unchanged " + Shown(path));
      return;
    }
    const std::string done =
        ours ? "wrote " + Shown(path) : "replaced " + Shown(path) + ", as --force asks: " + why;
    if (setup_.dry_run) {
      Say(editor, "would " + std::string(ours ? "write " : "replace ") + Shown(path));
      return;
    }
    // The record allows the old bytes and the new until the file is
    // replaced, so a kill in between leaves a file uninstall knows.
    std::vector<std::string> sums{sum};
    if (ours && found.bytes) sums.push_back(RecordSum(*found.bytes));
    record_.files[path] = {EditorName(editor), sums};
    if (!Save()) return;
    StepDone();
    if (!Replace(editor, path, *bytes)) {
      if (noted) {
        record_.files[path] = recorded->second;
      } else {
        record_.files.erase(path);
      }
      Save();
      return;
    }
    record_.files[path] = {EditorName(editor), {sum}};
    Save();
    Say(editor, done);
  }

  void RemoveFile(Editor editor, const std::string& path, bool quiet) {
    const OnDisk found = Look(path);
    const auto recorded = record_.files.find(path);
    const bool noted = recorded != record_.files.end();
    if (!found.exists) {
      if (noted && !setup_.dry_run) {
        record_.files.erase(recorded);
        Save();
      }
      return;
    }
    const bool ours = noted && found.bytes && Holds(recorded->second.sums, RecordSum(*found.bytes));
    if (!ours && (quiet || !noted) && !setup_.force) {
      if (!quiet)
        Fail(editor, "left " + Shown(path) + " alone: it was not written by qvxkeywords-cli");
      return;
    }
    if (!ours && !setup_.force) {
      Fail(editor, "left " + Shown(path) +
                       " alone: it was changed after install wrote it (--force removes it)");
      return;
    }
    if (!ours && !found.regular) {
      Fail(editor, "left " + Shown(path) + " alone: it is not a regular file");
      return;
    }
    if (setup_.dry_run) {
      Say(editor, "would remove " + Shown(path));
      return;
    }
    if (::unlink(path.c_str()) != 0) {
      Fail(editor, "cannot remove " + Shown(path) + ": " + ErrnoText(errno));
      return;
    }
    StepDone();
    if (noted) record_.files.erase(path);
    Save();
    Say(editor, ours ? "removed " + Shown(path)
                     : "removed " + Shown(path) + ", as --force asks, though it was not install's");
  }

  // The file's text without install's entry, as the record proves it:
  // `state` receives the state found (an empty one when the record allows
  // the file to hold none). nullopt when the entry was changed.
  std::optional<std::string> WithoutEntry(const std::string& path, const std::string& current,
                                          EntryState* state) {
    const auto recorded = record_.entries.find(path);
    if (recorded == record_.entries.end()) {
      *state = {};
      return current;
    }
    for (const EntryState& candidate : recorded->second.states) {
      if (candidate.splices.empty()) continue;
      if (std::optional<std::string> undone = UndoSplices(current, candidate.splices)) {
        *state = candidate;
        return undone;
      }
    }
    for (const EntryState& candidate : recorded->second.states) {
      if (candidate.splices.empty()) {
        *state = candidate;
        return current;
      }
    }
    return std::nullopt;
  }

  void InstallEntry(Editor editor, const std::string& path, const SharedEntry& entry) {
    const OnDisk found = Look(path);
    if (found.exists && !found.bytes) {
      Fail(editor, "left " + Shown(path) + " alone: it is not a file this program can read");
      return;
    }
    std::optional<std::string> base = found.bytes;
    EntryState previous;
    bool created = !found.exists;
    std::string err;
    if (found.bytes) {
      std::optional<std::string> without = WithoutEntry(path, *found.bytes, &previous);
      if (!without && !setup_.force) {
        Fail(editor, "left " + Shown(path) + " alone: " + entry.what +
                         " in it was changed after install wrote it (--force replaces it)");
        return;
      }
      if (!without) {
        const auto splices = entry.take_out(*found.bytes, &err);
        if (!splices) {
          Fail(editor, "left " + Shown(path) + " alone: " + err);
          return;
        }
        without = ApplySplices(*found.bytes, *splices);
      }
      base = std::move(without);
      if (previous.created && base->empty()) {
        base.reset();
        created = true;
      }
    }
    bool forced = false;
    std::optional<std::vector<Splice>> splices = entry.add(base, false, &err);
    if (!splices && setup_.force) {
      splices = entry.add(base, true, &err);
      forced = splices.has_value();
    }
    if (!splices) {
      Fail(editor, "left " + Shown(path) + " alone: " + err +
                       (setup_.force ? "" : " (--force takes it over)"));
      return;
    }
    const EntryState next_state{created, *splices};
    const std::vector<TakenOver> taken =
        entry.taken_over ? entry.taken_over(*splices) : std::vector<TakenOver>{};
    const std::string next = ApplySplices(base.value_or(""), *splices);
    const std::string what = entry.what;
    if (found.bytes && *found.bytes == next) {
      auto& recorded = record_.entries[path];
      if (!setup_.dry_run && (recorded.states.size() != 1 ||
                              recorded.states.front().splices.size() != splices->size())) {
        recorded = {EditorName(editor), {next_state}};
        Save();
      }
      Say(editor, "unchanged " + Shown(path));
      taken_.insert(taken_.end(), taken.begin(), taken.end());
      return;
    }
    if (setup_.dry_run) {
      Say(editor,
          found.exists ? "would add " + what + " to " + Shown(path) : "would write " + Shown(path));
      taken_.insert(taken_.end(), taken.begin(), taken.end());
      return;
    }
    record_.entries[path] = {EditorName(editor), {next_state, previous}};
    if (!Save()) return;
    StepDone();
    if (!Replace(editor, path, next)) {
      record_.entries[path].states = {previous};
      if (previous.splices.empty()) record_.entries.erase(path);
      Save();
      return;
    }
    record_.entries[path].states = {next_state};
    Save();
    std::string done =
        found.exists ? "added " + what + " to " + Shown(path) : "wrote " + Shown(path);
    if (forced) done += ", taking over the user's own entry, as --force asks";
    Say(editor, done);
    taken_.insert(taken_.end(), taken.begin(), taken.end());
  }

  void UninstallEntry(Editor editor, const std::string& path, const SharedEntry& entry) {
    const auto recorded = record_.entries.find(path);
    if (recorded == record_.entries.end()) return;  // nothing of install's is proven there
    const OnDisk found = Look(path);
    if (!found.exists) {
      if (!setup_.dry_run) {
        record_.entries.erase(recorded);
        Save();
      }
      return;
    }
    if (!found.bytes) {
      Fail(editor, "left " + Shown(path) + " alone: it is not a file this program can read");
      return;
    }
    EntryState state;
    std::optional<std::string> without = WithoutEntry(path, *found.bytes, &state);
    bool forced = false;
    if (!without) {
      if (!setup_.force) {
        Fail(editor, "left " + Shown(path) + " alone: " + entry.what +
                         " in it was changed after install wrote it (--force removes it)");
        return;
      }
      std::string err;
      const auto splices = entry.take_out(*found.bytes, &err);
      if (!splices) {
        Fail(editor, "left " + Shown(path) + " alone: " + err);
        return;
      }
      without = ApplySplices(*found.bytes, *splices);
      forced = true;
      for (const EntryState& recorded_state : recorded->second.states) {
        state.created = state.created || recorded_state.created;
      }
    }
    if (*without == *found.bytes) {
      if (!setup_.dry_run) {
        record_.entries.erase(path);
        Save();
      }
      return;
    }
    const bool goes = state.created && without->empty();
    const std::string what = entry.what;
    if (setup_.dry_run) {
      Say(editor,
          goes ? "would remove " + Shown(path) : "would remove " + what + " from " + Shown(path));
      return;
    }
    // Until the file is back, the record allows it with the entry or
    // without.
    recorded->second.states = {state, EntryState{}};
    if (!Save()) return;
    StepDone();
    if (goes) {
      if (::unlink(path.c_str()) != 0) {
        Fail(editor, "cannot remove " + Shown(path) + ": " + ErrnoText(errno));
        return;
      }
    } else {
      std::string err;
      if (!ReplaceFile(path, *without, &err)) {
        Fail(editor, "cannot write " + Shown(path) + ": " + err);
        return;
      }
    }
    StepDone();
    record_.entries.erase(path);
    Save();
    std::string done = goes ? "removed " + Shown(path) : "removed " + what + " from " + Shown(path);
    if (forced) done += ", as --force asks, though it was changed";
    Say(editor, done);
  }

 public:
  // The closing summary, from the editors' rows.
  void Summary(const std::vector<Editor>& skipped) {
    for (std::string& line : InstallSummary(served_, skipped, setup_))
      report_.lines.push_back(std::move(line));
  }

 private:
  const EditorSetup& setup_;
  InstallReport& report_;
  InstallRecord record_;
  long steps_left_ = 0;
  bool editor_failed_ = false;    // of the editor being installed
  std::vector<TakenOver> taken_;  // by the editor being installed
  std::vector<ServedEditor> served_;
};

}  // namespace

std::string ShownPath(const UserFolders& folders, const std::string& path) {
  std::string shown = path;
  if (path.starts_with(folders.home + "/")) shown = "~" + path.substr(folders.home.size());
  const bool utf8 = IsWellFormedUtf8(shown);
  std::string out;
  for (const char c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || (!utf8 && byte >= 0x80)) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

InstallReport InstallEditors(const std::vector<Editor>& editors, const EditorSetup& setup) {
  InstallReport report;
  Session session(setup, report);
  if (!session.Begin(false)) return report;
  std::vector<Editor> skipped;
  if (editors.empty()) {
    for (Editor editor : AllEditors()) {
      const std::string why = WhyNotFound(editor, setup);
      if (why.empty()) {
        session.Install(editor);
      } else {
        report.lines.push_back(std::string(EditorName(editor)) + ": skipped: " + why);
        skipped.push_back(editor);
      }
    }
  } else {
    for (Editor editor : editors) session.Install(editor);
  }
  session.Finish(false);
  session.Summary(skipped);
  return report;
}

InstallReport UninstallEditors(const std::vector<Editor>& editors, const EditorSetup& setup) {
  InstallReport report;
  Session session(setup, report);
  if (!session.Begin(true)) return report;
  for (Editor editor : editors.empty() ? AllEditors() : editors) session.Uninstall(editor);
  session.Finish(true);
  return report;
}

}  // namespace qvx
