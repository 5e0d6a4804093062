// What install wrote, kept in one record per user
// ($XDG_DATA_HOME/qvxkeywords/installed) so that ownership is proven by
// content: the checksum of each whole file, the exact text of each entry in
// a file of the user's, the folders install made, and each editor's choices.
// The record is written after every step under an exclusive lock held for
// the whole command, so a killed install leaves a record that uninstall can
// finish from, and two installs at once wait for each other. Its last line
// counts the lines before it and holds their checksum: a record cut short,
// changed by hand or of another program is refused whole, and nothing that
// depends on it is touched.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "editors/install_plan.h"

namespace qvx {

// One state an entry may be in: during a change the record holds the old
// and the new, since a kill may come before or after the file is replaced.
struct EntryState {
  bool created = false;         // install made the file: it goes when nothing else is left
  std::vector<Splice> splices;  // none: the file holds no entry of install's
};

struct RecordedFile {
  std::string editor;
  // The checksums the file may have as install wrote it (two during a change).
  std::vector<std::string> sums;
};

// The keyword list an editor's files were last written from, and the base
// folder it came from.
struct HeldList {
  std::string base_folder;  // absolute, without a final "/"; empty: not known
  std::u16string version;
  std::vector<std::u16string> commands, functions;
};

struct RecordedEntry {
  std::string editor;
  std::vector<EntryState> states;  // one, or two during a change
};

class InstallRecord {
 public:
  // The record of `folders`: its path; nothing read yet.
  explicit InstallRecord(const UserFolders& folders);
  InstallRecord(const InstallRecord&) = delete;
  InstallRecord& operator=(const InstallRecord&) = delete;

  // Takes the lock (waiting for another install to end) and reads the
  // record. `make`: the record's folder is made when missing (install),
  // noting the folders it took; otherwise a missing record is an empty one.
  // A record outside the home folder is neither locked nor written. False,
  // with `err` set, when the lock or the record can't be had, or the record
  // is not whole (then nothing was changed).
  bool Open(bool make, std::string* err);

  // Reads the record without taking the lock, for a look at what it notes
  // (the record is only ever replaced whole). A missing record is an empty
  // one. False, with `err` set, as Open().
  bool Peek(std::string* err);

  // Writes the record now. False, with `err` set, when it could not be
  // written; the old record then stays.
  bool Save(std::string* err);

  // Once the record notes no file, entry or editor: the folders install
  // made go where they are empty, and the record with its lock and folders
  // when nothing else is left to note. Otherwise the same as Save().
  bool Tidy(std::string* err);

  const std::string& path() const { return path_; }
  bool kept() const { return kept_; }
  // Whether a record stood at its place when it was opened.
  bool existed() const { return existed_; }
  // Whether Tidy() removed the record.
  bool removed() const { return removed_; }

  std::set<std::string> folders;  // the folders install made
  std::map<std::string, RecordedFile> files;
  std::map<std::string, RecordedEntry> entries;
  std::set<std::string> no_follow;       // editors left out of following a download
  std::set<std::string> case_sensitive;  // editors given keywords that match in their case only
  // The editors installed, with the extensions they were given.
  std::map<std::string, std::vector<std::string>> installed;
  // Each installed editor's keyword list and the folder it was read from.
  std::map<std::string, HeldList> held;

 private:
  bool Read(std::string* err);

  UserFolders user_;
  std::string path_;
  std::string lock_path_;
  bool kept_ = false;  // inside the home, so written
  bool existed_ = false;
  bool removed_ = false;
  bool swept_ = false;             // the record's folder was swept of leftovers
  std::vector<std::string> made_;  // the folders Open() made for the record
  UniqueFd lock_;
};

// The checksum (SHA-256, in hex) the record keeps for `bytes`.
std::string RecordSum(std::string_view bytes);

// The base folder the record notes for the installed editors, when they
// all name the same one; nullopt otherwise, or when there is no whole
// record.
std::optional<std::string> RecordedBaseFolder(const UserFolders& folders);

// A base folder as the record notes it: absolute (from the working
// directory), without "." or ".." parts or a final "/".
std::string NormalBaseFolder(const std::string& folder);

}  // namespace qvx
