/*
 * Carries out the editors' plans: writes, updates and takes out whole files and entries within
 * shared files, and keeps a record that tells install's own text from the user's. A run opens the
 * record, handles one editor after another and then settles the record; an install ends with a
 * summary. A write first compares what stands at the path with the record, saves the coming state
 * there, replaces the file and then saves the settled state. A mismatch with the record leaves the
 * file alone unless --force is given, and a dry run reports what would change.
 */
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
#include <set>

#include "base/error_text.h"
#include "base/file_io.h"
#include "base/replace_file.h"
#include "base/temporary_files.h"
#include "base/text_codec.h"
#include "editors/formats/completion_files.h"
#include "editors/install_record.h"
#include "editors/install_summary.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;

// What stands at a path. A link (a dotfile kept in a repository of the
// user's, as stow links it) is followed to its final target, which is read
// and written in its place, so the link stays; a target outside the home
// folder is not used.
struct OnDisk {
  std::string at;  // where the file is read and written: the path, or its link's target
  bool exists = false;
  bool regular = false;
  // Set before the target itself is examined, so it can be true while exists is false.
  // InstallEntry then does not count the file as one that install created.
  bool link = false;
  bool writable = true;              // false: write-protected, the user's choice to keep it
  std::optional<std::string> bytes;  // set for a regular file that could be read
  std::string why;                   // why it can't be used, when it can't
};

// Gives three kinds of answer that callers tell apart: nothing there (exists false, why empty),
// something unusable (exists true, why set), or a file that was read (bytes set, why empty).
// InstallFile relies on this when it uses bytes after testing why alone.
OnDisk Look(const std::string& path, const std::string& home) {
  OnDisk found;
  found.at = path;
  if (const int error = FinalName(&found.at); error != 0) {
    found.exists = true;
    found.why = "its link can't be followed: " + ErrnoText(error);
    return found;
  }
  found.link = found.at != path;
  if (found.link) {
    // Normalised before the prefix test, because ".." would get past it: "/home/u/../v/x" starts
    // with "/home/u/" but names "/home/v/x".
    found.at = fs::path(found.at).lexically_normal().string();
    if (!found.at.starts_with(home + "/")) {
      found.exists = true;
      found.why = "it is a link to a place outside the home folder";
      return found;
    }
  }
  struct stat info {};
  if (::lstat(found.at.c_str(), &info) != 0) return found;
  found.exists = true;
  found.regular = S_ISREG(info.st_mode);
  if (!found.regular) {
    found.why = "it is not a regular file";
    return found;
  }
  // The mode bits are tested besides access(), because root passes access() even for a file of
  // mode 0444, which its owner meant to keep as it is.
  found.writable = (info.st_mode & 0222) != 0 && ::access(found.at.c_str(), W_OK) == 0;
  // Never waits on what was swapped in meanwhile (a FIFO, a device).
  const UniqueFd file = OpenRegularFile(found.at, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (!file.valid()) {
    found.why = "it cannot be read: " + ErrnoText(errno);
    return found;
  }
  // Cleared so that a read that stops short without setting errno is reported as EIO, not with an
  // error left over from an earlier call.
  errno = 0;
  bool complete = true;
  std::optional<FileBytes> bytes = ReadFileBytes(file.get(), false, &complete);
  if (bytes && complete) {
    found.bytes = std::string(bytes->view());
  } else {
    found.why = "it cannot be read: " + ErrnoText(errno != 0 ? errno : EIO);
  }
  return found;
}

bool Holds(const std::vector<std::string>& sums, const std::string& sum) {
  return std::find(sums.begin(), sums.end(), sum) != sums.end();
}

// One run over the chosen editors. Begin has to succeed before Install or Uninstall, Finish
// follows the last editor, and Summary uses what Install gathered in served_. The setup and the
// report are held by reference and must outlive the session.
class Session {
 public:
  Session(const EditorSetup& setup, InstallReport& report)
      : setup_(setup), report_(report), record_(setup.folders) {}

  bool Begin(bool removing) {
    std::string err;
    // The first argument is true only for an install that is not a dry run. When the record can't
    // be opened, the callers return the report at once and touch no editor.
    if (!record_.Open(!setup_.dry_run && !removing, &err)) {
      report_.lines.push_back("cannot use the record of what install wrote: " + err);
      report_.failures.push_back(report_.lines.back());
      report_.ok = false;
      return false;
    }
    return true;
  }

  const InstallRecord& record() const { return record_; }

  std::string Shown(const std::string& path) const { return ShownPath(setup_.folders, path); }

  void Say(Editor editor, const std::string& text) {
    report_.lines.push_back(std::string(EditorName(editor)) + ": " + text);
  }

  // The report's line carries the editor's name, the failure list the bare text. It also sets
  // editor_failed_, which decides whether Install may renew the held list, but it does not stop
  // the editor's other files.
  void Fail(Editor editor, const std::string& text) {
    Say(editor, text);
    report_.failures.push_back(text);
    report_.ok = false;
    editor_failed_ = true;
  }

  bool InsideHome(Editor editor, const std::string& path) {
    const std::string normal = fs::path(path).lexically_normal().string();
    // The slash after the home folder matters: without it "/home/user2/x" would pass for the home
    // "/home/u". The test goes by the text of the path; links are followed later, in Look.
    if (normal.starts_with(setup_.folders.home + "/")) return true;
    Fail(editor, "left out " + Shown(path) + ": it is not a place inside the home folder");
    return false;
  }

  // Writes the planned files before it removes the stale ones, so a run cut short between the two
  // leaves an old file beside the new one. A file that fails is reported and the next one is still
  // tried.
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
    // Quiet, because a plan may find stale files by their names alone, as Geany's does. One that
    // the record does not prove install's stays without a failure, unless --force is given.
    for (const std::string& path : plan.stale) RemoveFile(editor, path, /*quiet=*/true);
    for (const std::string& note : plan.notes) Say(editor, note);
    if (!setup_.follow && !setup_.lsp_command.empty() && UsesLanguageServer(editor)) {
      Say(editor,
          "--no-follow keeps its syntax files as they are, but its language server reads the "
          "keywords of " +
              Shown(setup_.base_folder.empty() ? std::string("the base folder")
                                               : setup_.base_folder) +
              " anew, so its completion follows a download there");
    }
    if (!setup_.dry_run) {
      const std::string id = EditorName(editor);
      // What the editor's files hold now: the list install wrote, from its
      // folder. An editor left partly written keeps the list noted before.
      if (!editor_failed_ || !record_.held.count(id)) {
        HeldList& held = record_.held[id];
        held.base_folder = setup_.base_folder;
        held.version = setup_.keywords.version;
        held.commands = setup_.keywords.commands;
        held.functions = setup_.keywords.functions;
      }
      // Noted even when one of the editor's files failed. Uninstall drops the note once no
      // recorded file or entry of the editor is left.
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
    // Runs after the record is saved and before served_ is filled, so a failure that the hook
    // reports is still passed on to the summary, though the held list above is already settled.
    if (const auto hook = RowOf(editor).after_install) hook(Hooks(editor));
    served_.push_back({editor, editor_failed_, taken_});
  }

  // Works from the plan made for removal and then from the record, for files the plan does not
  // name. The list of paths collects what was looked at, so that folders left empty around those
  // places can go at the end.
  void Uninstall(Editor editor) {
    const EditorPlan plan = RowOf(editor).plan(setup_, true);
    if (const auto hook = RowOf(editor).before_uninstall) hook(Hooks(editor));
    const std::string id = EditorName(editor);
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
    // Files the record proves the editor's that this plan does not name
    // (Notepad++'s program folder, named at install): found by the record.
    std::vector<std::string> recorded;
    // The paths are copied out first, because RemoveFile erases from record_.files and would
    // invalidate a walk over the map itself.
    for (const auto& [path, file] : record_.files) {
      if (file.editor == id && std::find(paths.begin(), paths.end(), path) == paths.end()) {
        recorded.push_back(path);
      }
    }
    for (const std::string& path : recorded) {
      paths.push_back(path);
      RemoveFile(editor, path, false);
    }
    if (setup_.dry_run) return;
    // A file the user changed, which uninstall left alone, is still in the record here. While one
    // such file or entry remains, the editor keeps its notes.
    const bool left = std::any_of(record_.files.begin(), record_.files.end(),
                                  [&](const auto& file) { return file.second.editor == id; }) ||
                      std::any_of(record_.entries.begin(), record_.entries.end(),
                                  [&](const auto& entry) { return entry.second.editor == id; });
    if (!left) {
      record_.installed.erase(id);
      record_.no_follow.erase(id);
      record_.case_sensitive.erase(id);
      record_.held.erase(id);
    }
    // Comes after the removals, since rmdir takes only an empty folder, and before Save, which
    // writes out the folder notes erased here.
    for (const std::string& path : paths) RemoveEmptyAround(path);
    Save();
  }

  void Finish(bool removing) {
    if (!record_.kept()) return;
    const std::string shown = Shown(record_.path());
    if (setup_.dry_run) {
      // A dry uninstall without an earlier record has nothing to update, so it says nothing about
      // one.
      if (record_.existed() || !removing) {
        report_.lines.push_back(std::string(removing ? "would update" : "would keep") +
                                " the record of what install wrote in " + shown);
      }
      return;
    }
    std::string err;
    if (!record_.Tidy(&err)) {
      report_.lines.push_back("cannot keep the record of what install wrote: " + err);
      report_.failures.push_back(report_.lines.back());
      report_.ok = false;
    } else if (record_.removed()) {
      report_.lines.push_back("removed the record of what install wrote, " + shown);
    } else if (::access(record_.path().c_str(), F_OK) == 0) {
      // Tidy can succeed with no record on disk, so the line is added only when the file is really
      // there.
      report_.lines.push_back("kept the record of what install wrote in " + shown);
    }
  }

 private:
  // A file replaced or removed, or the record written before it.
  void StepDone() {
    if (setup_.on_step) setup_.on_step();
  }

  // A record that can't be saved fails the editor at hand: what was not
  // recorded is not claimed as done.
  bool Save() {
    std::string err;
    // A dry run counts as saved. Callers can therefore change the record in memory as usual, and
    // nothing of it reaches the disk.
    if (setup_.dry_run || record_.Save(&err)) return true;
    report_.lines.push_back("cannot keep the record of what install wrote: " + err);
    report_.failures.push_back(report_.lines.back());
    report_.ok = false;
    editor_failed_ = true;
    return false;
  }

  // Whether the editor is set up to start the language server: its files
  // differ from those of a setup without one.
  bool UsesLanguageServer(Editor editor) const {
    // Plans the install twice, with and without the server's command, and compares the number of
    // files. Helix plans one file with a command and none without, so 1 != 0 makes it an editor
    // that uses the server.
    EditorSetup without = setup_;
    without.lsp_command.clear();
    const EditorPlan with_server = RowOf(editor).plan(setup_, false);
    const EditorPlan plain = RowOf(editor).plan(without, false);
    return with_server.files.size() != plain.files.size();
  }

  // The program's own temporary files that a killed run left in `folder`,
  // once per run and only in a folder it writes into.
  void Sweep(const std::string& folder) {
    if (!setup_.dry_run && swept_.insert(folder).second) RemoveTemporaryFiles(folder + "/");
  }

  // What the editor's row may do around install and uninstall.
  EditorHooks Hooks(Editor editor) {
    // The callbacks hold a pointer to this session, so a hook must not keep them beyond its end.
    // Lines and failures they report go to the editor the hooks were made for.
    return {setup_, [this, editor](const std::string& line) { Say(editor, line); },
            [this, editor](const std::string& line) { Fail(editor, line); },
            [this](const std::string& path) { return Installed(path); }};
  }

  // True while the file still holds bytes the record allows. A file that is missing, unreadable,
  // unrecorded or changed since gives false.
  bool Installed(const std::string& path) {
    const auto recorded = record_.files.find(path);
    const OnDisk found = Look(path, setup_.folders.home);
    return recorded != record_.files.end() && found.bytes &&
           Holds(recorded->second.sums, RecordSum(*found.bytes));
  }

  // Makes the folders missing on the way to `folder`, noting each in the
  // record before it is made.
  bool MakeFolders(const std::string& folder, std::string* err) {
    std::vector<std::string> missing;
    // Climbs from the folder until it meets something that exists or reaches the home folder,
    // which the length test detects. For the home "/home/u" and the folder
    // "/home/u/.config/geany/tags" with only ".config" present, it collects "tags" and then
    // "geany". The folder must lie inside the home folder for the length test to mean anything.
    for (fs::path p = folder; p.string().size() > setup_.folders.home.size(); p = p.parent_path()) {
      struct stat info {};
      if (::lstat(p.c_str(), &info) == 0) break;
      missing.push_back(p.string());
    }
    if (missing.empty()) return true;
    // A run killed before mkdir leaves a note without a folder. RemoveEmptyAround clears such a
    // note when rmdir answers ENOENT.
    record_.folders.insert(missing.begin(), missing.end());
    if (!Save()) return false;
    // The list was gathered deepest first, so it is walked backwards to make each parent before
    // its child. EEXIST is accepted, since another process may have made the folder meanwhile.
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
    // These folders all lie on the way to one path, so a longer name is a deeper folder. A parent
    // can be empty only after its child is gone.
    std::sort(around.begin(), around.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& folder : around) {
      // A leftover temporary file would keep the folder from being empty, so it goes before rmdir
      // is tried.
      Sweep(folder);
      // A folder that still holds something stays noted, and a later uninstall can try it again.
      if (::rmdir(folder.c_str()) == 0 || errno == ENOENT) record_.folders.erase(folder);
    }
  }

  // Writes `bytes` to `at`, where the file at `path` is read and written
  // (its link's target, or itself).
  bool Replace(Editor editor, const std::string& path, const std::string& at,
               const std::string& bytes) {
    std::string err;
    const std::string folder = fs::path(at).parent_path().string();
    if (!MakeFolders(folder, &err)) {
      Fail(editor, "cannot write " + Shown(path) + ": " + err);
      return false;
    }
    Sweep(folder);
    if (!ReplaceFile(at, bytes, &err)) {
      Fail(editor, "cannot write " + Shown(path) + ": " + err);
      return false;
    }
    StepDone();
    return true;
  }

  // Whether the file found at `path` can be changed; otherwise the editor
  // fails with why.
  bool Changeable(Editor editor, const std::string& path, const OnDisk& found) {
    if (!found.exists) return true;
    if (!found.why.empty()) {
      Fail(editor, "left " + Shown(path) + " alone: " + found.why);
      return false;
    }
    // --force is not consulted here: it overrides a mismatch with the record, not the user's write
    // protection.
    if (!found.writable) {
      Fail(editor, "left " + Shown(path) + " alone: it is write-protected");
      return false;
    }
    return true;
  }

  // An absent file, or one whose bytes the record allows, may be written; anything else needs
  // --force. Equal bytes end the method before the check for write protection, so a protected file
  // that is already up to date is no failure.
  void InstallFile(Editor editor, const PlannedFile& file) {
    const std::string& path = file.path;
    const OnDisk found = Look(path, setup_.folders.home);
    if (found.exists && !found.why.empty()) {
      Fail(editor, "left " + Shown(path) + " alone: " + found.why);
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
      Fail(editor, "left " + Shown(path) + " alone: " + why +
                       " (qvxkeywords-cli install --force replaces it)");
      return;
    }
    if (found.bytes && *found.bytes == *bytes) {
      // Settles the record when the file is already right: it notes a file not recorded before,
      // and cuts a list of two sums, left by a run killed after the replacement, down to the one
      // that holds.
      if (!noted || recorded->second.sums != std::vector<std::string>{sum}) {
        record_.files[path] = {EditorName(editor), {sum}};
        Save();
      }
      Say(editor, "unchanged " + Shown(path));
      return;
    }
    if (!Changeable(editor, path, found)) return;
    const std::string done =
        ours ? "wrote " + Shown(path) : "replaced " + Shown(path) + ", as --force asks: " + why;
    if (setup_.dry_run) {
      Say(editor, "would " + std::string(ours ? "write " : "replace ") + Shown(path));
      return;
    }
    // The record allows the old bytes and the new until the file is
    // replaced, so a kill in between leaves a file uninstall knows.
    std::vector<std::string> sums{sum};
    // When an update takes install's file from sum A to sum B, the record reads {B, A} until the
    // replacement and {B} afterwards. Bytes that --force replaces are left out, since they are the
    // user's and must not pass for install's if the run stops here.
    if (ours && found.bytes) sums.push_back(RecordSum(*found.bytes));
    const std::optional<RecordedFile> old =
        noted ? std::optional<RecordedFile>(recorded->second) : std::nullopt;
    record_.files[path] = {EditorName(editor), sums};
    if (!Save()) {
      // The file is untouched, so the record in memory goes back to what it said before. Otherwise
      // a later Save in this run would claim bytes that were not written.
      if (old) {
        record_.files[path] = *old;
      } else {
        record_.files.erase(path);
      }
      return;
    }
    StepDone();
    // Writes to found.at, the link's target where there is a link, while the record stays keyed by
    // the planned path.
    if (!Replace(editor, path, found.at, *bytes)) {
      if (old) {
        record_.files[path] = *old;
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

  // Removes a file whose bytes the record proves, or any that --force names. With quiet set, a
  // file that is not proven is passed over without a failure.
  void RemoveFile(Editor editor, const std::string& path, bool quiet) {
    const OnDisk found = Look(path, setup_.folders.home);
    const auto recorded = record_.files.find(path);
    const bool noted = recorded != record_.files.end();
    if (!found.exists) {
      // The user removed the file already, so only its note has to go.
      if (noted && !setup_.dry_run) {
        record_.files.erase(recorded);
        Save();
      }
      return;
    }
    const bool ours = noted && found.bytes && Holds(recorded->second.sums, RecordSum(*found.bytes));
    // Covers a file the record does not know and any unproven stale file. A recorded file that was
    // changed falls through to the next test, whose message offers --force.
    if (!ours && (quiet || !noted) && !setup_.force) {
      if (!quiet)
        Fail(editor, "left " + Shown(path) + " alone: it was not written by qvxkeywords-cli");
      return;
    }
    if (!ours && !setup_.force) {
      Fail(editor, "left " + Shown(path) +
                       " alone: it was changed after install wrote it (qvxkeywords-cli uninstall "
                       "--force removes it)");
      return;
    }
    if (!found.why.empty()) {
      Fail(editor, "left " + Shown(path) + " alone: " + found.why);
      return;
    }
    // Holds under --force too. Unlinking the path would take away the user's link and leave its
    // target behind.
    if (found.link) {
      Fail(editor, "left " + Shown(path) + " alone: it is a link the user made");
      return;
    }
    if (!Changeable(editor, path, found)) return;
    if (setup_.dry_run) {
      Say(editor, "would remove " + Shown(path));
      return;
    }
    if (::unlink(path.c_str()) != 0) {
      Fail(editor, "cannot remove " + Shown(path) + ": " + ErrnoText(errno));
      return;
    }
    Sweep(fs::path(path).parent_path().string());
    StepDone();
    // Erased only once unlink has succeeded. A run killed between the two leaves a note for a
    // missing file, which the branch for absent files above clears next time.
    if (noted) record_.files.erase(path);
    Save();
    Say(editor, ours ? "removed " + Shown(path)
                     : "removed " + Shown(path) + ", as --force asks, though it was not install's");
  }

  // The changes that take the entry, which the user changed since install
  // wrote it, out of `current` and give back what install took over from
  // the user there (the entry's own `give_back`, or any splice of the
  // newest recorded state whose inserted text is still found whole). With
  // `state`, the recorded state's `created` is kept there.
  std::optional<std::vector<Splice>> GiveBack(const std::string& path, const SharedEntry& entry,
                                              const std::string& current, EntryState* state,
                                              std::string* err) {
    std::vector<Splice> recorded;
    const auto found = record_.entries.find(path);
    if (found != record_.entries.end()) {
      // States are kept newest first, so the first one with splices is the one taken. The created
      // flag is joined over all of them: one state that made the file is enough.
      for (const EntryState& candidate : found->second.states) {
        if (state != nullptr) state->created = state->created || candidate.created;
        if (recorded.empty()) recorded = candidate.splices;
      }
    }
    // An entry with its own way of giving back decides alone; the search by inserted text below
    // serves the others.
    if (entry.give_back) return entry.give_back(current, recorded, err);
    std::optional<std::vector<Splice>> splices = entry.take_out(current, err);
    if (!splices) return splices;
    for (const Splice& took : recorded) {
      // A splice that replaced nothing but blanks took nothing over from the user, so there is
      // nothing to give back.
      if (took.removed.find_first_not_of(" \t\r\n") == std::string::npos) continue;
      const size_t at = current.find(took.inserted);
      // Text that occurs twice is skipped, since it can't be told which copy is install's. An
      // empty inserted text is skipped for the same reason, as it matches at 0 and again at 1 in a
      // file that is not empty.
      if (at == std::string::npos || current.find(took.inserted, at + 1) != std::string::npos) {
        continue;
      }
      // Keeps the splice only if its range shares no byte with one already chosen, so that no text
      // is replaced twice. Ranges are half open: inserted text at 10 with length 5 ends before 15,
      // and a removal that starts at 15 does not overlap it.
      const bool apart = std::none_of(splices->begin(), splices->end(), [&](const Splice& out) {
        return at < out.at + out.removed.size() && out.at < at + took.inserted.size();
      });
      if (apart) splices->push_back({at, took.inserted, took.removed});
    }
    // The splices given back were appended after those of take_out, so the list is put in the
    // order of the file again.
    std::sort(splices->begin(), splices->end(),
              [](const Splice& a, const Splice& b) { return a.at < b.at; });
    return splices;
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
    // States that hold an entry are tried first. If the state without one came first, a file that
    // still has the entry would be accepted as it is, and install would add to it a second time.
    for (const EntryState& candidate : recorded->second.states) {
      if (candidate.splices.empty()) continue;
      if (std::optional<std::string> undone = UndoSplices(current, candidate.splices)) {
        *state = candidate;
        return undone;
      }
    }
    // Reached when no recorded splice can be undone. A record left by a run killed before its
    // replacement may allow the file without an entry, and then the current text is already the
    // base.
    for (const EntryState& candidate : recorded->second.states) {
      if (candidate.splices.empty()) {
        *state = candidate;
        return current;
      }
    }
    return std::nullopt;
  }

  // Goes back to the text without install's entry, adds the entry to that afresh and compares the
  // result with the file. An update thus starts from the user's own text and not from the entry of
  // the last install.
  void InstallEntry(Editor editor, const std::string& path, const SharedEntry& entry) {
    const OnDisk found = Look(path, setup_.folders.home);
    if (found.exists && !found.bytes) {
      Fail(editor, "left " + Shown(path) + " alone: " + found.why);
      return;
    }
    std::optional<std::string> base = found.bytes;
    EntryState previous;
    // Lets uninstall remove the file once nothing else is in it. A link is the user's even when
    // its target is missing, so a file behind one is not counted as created.
    bool created = !found.exists && !found.link;
    std::string err;
    if (found.bytes) {
      std::optional<std::string> without = WithoutEntry(path, *found.bytes, &previous);
      if (!without && !setup_.force) {
        Fail(editor, "left " + Shown(path) + " alone: " + entry.what +
                         " in it was changed after install wrote it (qvxkeywords-cli install "
                         "--force replaces it)");
        return;
      }
      if (!without) {
        // Taken out as it is now, with what install took over put back,
        // so the take-over below keeps it for uninstall to give back.
        const auto splices = GiveBack(path, entry, *found.bytes, &previous, &err);
        if (!splices) {
          Fail(editor, "left " + Shown(path) + " alone: " + err);
          return;
        }
        without = ApplySplices(*found.bytes, *splices);
      }
      base = std::move(without);
      // The file holds nothing but what install once wrote, so it is treated as absent. The entry
      // is then added to the same nullopt as in the first install, and created stays true for
      // uninstall.
      if (previous.created && base->empty() && !found.link) {
        base.reset();
        created = true;
      }
    }
    bool forced = false;
    std::optional<std::vector<Splice>> splices = entry.add(base, false, &err);
    // Tried without force first, so that the closing message speaks of a take-over only when
    // adding the entry really needed one.
    if (!splices && setup_.force) {
      splices = entry.add(base, true, &err);
      forced = splices.has_value();
    }
    if (!splices) {
      Fail(editor, "left " + Shown(path) + " alone: " + err +
                       (setup_.force ? "" : " (qvxkeywords-cli install --force takes it over)"));
      return;
    }
    const EntryState next_state{created, *splices};
    const std::vector<TakenOver> taken =
        entry.taken_over ? entry.taken_over(*splices) : std::vector<TakenOver>{};
    const std::string next = ApplySplices(base.value_or(""), *splices);
    const std::string what = entry.what;
    // The entry was taken out and added again, and the same bytes came out, so the file is left as
    // it is and only the record may need settling.
    if (found.bytes && *found.bytes == next) {
      // Returns before the lookup below, which would put an empty entry for this path into the
      // record.
      if (setup_.dry_run && !record_.entries.count(path)) {
        Say(editor, "unchanged " + Shown(path));
        taken_.insert(taken_.end(), taken.begin(), taken.end());
        return;
      }
      auto& recorded = record_.entries[path];
      // Two states mean that an earlier run stopped before settling, and none means that the path
      // is new to the record. Both become the one state found now.
      if (!setup_.dry_run && (recorded.states.size() != 1 ||
                              recorded.states.front().splices.size() != splices->size())) {
        recorded = {EditorName(editor), {next_state}};
        Save();
      }
      Say(editor, "unchanged " + Shown(path));
      taken_.insert(taken_.end(), taken.begin(), taken.end());
      return;
    }
    if (!Changeable(editor, path, found)) return;
    if (setup_.dry_run) {
      Say(editor,
          found.exists ? "would add " + what + " to " + Shown(path) : "would write " + Shown(path));
      taken_.insert(taken_.end(), taken.begin(), taken.end());
      return;
    }
    const auto old = record_.entries.find(path);
    const std::optional<RecordedEntry> kept =
        old != record_.entries.end() ? std::optional<RecordedEntry>(old->second) : std::nullopt;
    // The new state goes first, the order that WithoutEntry and GiveBack read. If the run is
    // killed before the replacement, the file still matches the previous state.
    record_.entries[path] = {EditorName(editor), {next_state, previous}};
    if (!Save()) {
      if (kept) {
        record_.entries[path] = *kept;
      } else {
        record_.entries.erase(path);
      }
      return;
    }
    StepDone();
    if (!Replace(editor, path, found.at, next)) {
      // The file kept its old text, so the record returns to the state found there. One without
      // splices says that install has nothing in the file, and is dropped.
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

  // Takes out the recorded splices and leaves what the user added around them. The file itself
  // goes only when install created it, nothing else is left in it and it is not reached through a
  // link.
  void UninstallEntry(Editor editor, const std::string& path, const SharedEntry& entry) {
    const auto recorded = record_.entries.find(path);
    if (recorded == record_.entries.end()) return;  // nothing of install's is proven there
    const OnDisk found = Look(path, setup_.folders.home);
    if (!found.exists) {
      if (!setup_.dry_run) {
        record_.entries.erase(recorded);
        Save();
      }
      return;
    }
    if (!found.bytes) {
      Fail(editor, "left " + Shown(path) + " alone: " + found.why);
      return;
    }
    EntryState state;
    std::optional<std::string> without = WithoutEntry(path, *found.bytes, &state);
    bool forced = false;
    if (!without) {
      if (!setup_.force) {
        Fail(editor, "left " + Shown(path) + " alone: " + entry.what +
                         " in it was changed after install wrote it (qvxkeywords-cli uninstall "
                         "--force removes it)");
        return;
      }
      std::string err;
      const auto splices = GiveBack(path, entry, *found.bytes, nullptr, &err);
      if (!splices) {
        Fail(editor, "left " + Shown(path) + " alone: " + err);
        return;
      }
      without = ApplySplices(*found.bytes, *splices);
      forced = true;
      // No recorded state could be undone, so none was chosen. The created flag is therefore
      // gathered from all of them, to decide below whether the file may go.
      for (const EntryState& recorded_state : recorded->second.states) {
        state.created = state.created || recorded_state.created;
      }
    }
    // The record allowed the file to be without the entry and it is, as after a run killed once
    // the file was back. Only the note is left to clear.
    if (*without == *found.bytes) {
      if (!setup_.dry_run) {
        record_.entries.erase(path);
        Save();
      }
      return;
    }
    const bool goes = state.created && without->empty() && !found.link;
    const std::string what = entry.what;
    if (!Changeable(editor, path, found)) return;
    if (setup_.dry_run) {
      Say(editor,
          goes ? "would remove " + Shown(path) : "would remove " + what + " from " + Shown(path));
      return;
    }
    // Until the file is back, the record allows it with the entry or
    // without.
    recorded->second.states = {state, EntryState{}};
    // Without a saved record the file stays as it is; Save has already reported the failure.
    if (!Save()) return;
    StepDone();
    if (goes) {
      if (::unlink(path.c_str()) != 0) {
        Fail(editor, "cannot remove " + Shown(path) + ": " + ErrnoText(errno));
        return;
      }
      Sweep(fs::path(path).parent_path().string());
    } else {
      std::string err;
      Sweep(fs::path(found.at).parent_path().string());
      if (!ReplaceFile(found.at, *without, &err)) {
        Fail(editor, "cannot write " + Shown(path) + ": " + err);
        return;
      }
    }
    StepDone();
    // Erased only after the file is changed. When unlink or ReplaceFile fails, the method returns
    // earlier and the saved pair of states lets a later uninstall try again.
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
  std::set<std::string> swept_;   // the folders whose leftovers are gone
  bool editor_failed_ = false;    // of the editor being installed
  std::vector<TakenOver> taken_;  // by the editor being installed
  // Filled by Install alone, one item for each editor it handled, failed ones included.
  std::vector<ServedEditor> served_;
};

}  // namespace

// Shortens the home folder to "~" and writes control bytes as hex, so that a path can't break a
// line of the report: a newline in a name is shown as \x0a. Bytes from 0x80 up stay as they are in
// well-formed UTF-8 and are escaped otherwise. The result is for reading, not for opening the
// file.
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

// With an empty list, the editors found on this system are set up and the others are reported as
// skipped. An editor that is named is installed without the search for signs of it, so its files
// can be written before it is first started.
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

// An empty list stands for all editors, with no search for their signs, because files of install's
// may outlast the editor they were written for.
InstallReport UninstallEditors(const std::vector<Editor>& editors, const EditorSetup& setup) {
  InstallReport report;
  Session session(setup, report);
  if (!session.Begin(true)) return report;
  for (Editor editor : editors.empty() ? AllEditors() : editors) session.Uninstall(editor);
  session.Finish(true);
  return report;
}

}  // namespace qvx
