// The settings file while the program runs: a line-oriented file of
// "key = value" entries, comments and group headers, read at start and written
// back at the end. Entries under a group header are never read or changed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_io.h"

namespace qvx {

// One line of the settings file as it is held: blank lines are not held.
struct SettingsLine {
  enum class Kind { kEntry, kComment, kGroup };
  Kind kind;
  std::string key;    // entry key, comment text or group name; UTF-8 bytes
  std::string value;  // entry value; UTF-8 bytes
  bool operator==(const SettingsLine&) const = default;
};

// The lines of a settings file's bytes: UTF-8 after a UTF-8 byte-order mark
// (held as the bytes they are, valid or not), UTF-16 after a UTF-16 mark of
// either byte order (NUL characters left out), and without a mark UTF-8 when
// the bytes are well-formed UTF-8, ISO 8859-1 otherwise; any run of CR and LF ends a line; leading
// blanks are skipped; ";" starts a comment (one space after it dropped), "[" a group header (its
// name up to the first "]"), anything else is an entry (key up to the first "=" without trailing
// blanks, value after it without leading ones).
std::vector<SettingsLine> ParseSettingsText(std::string_view bytes);

// The bytes the file is written with: the byte-order mark and an empty line,
// then every line in its normal form followed by CR LF ("key = value",
// "; comment", "[group]"), with an empty line ahead of every group header
// but the first. Keys, values and comments go out as the bytes they are held
// as, so an entry that is not valid UTF-8 keeps its bytes. Parsing what this
// gives yields `lines` again.
std::string ComposeSettingsText(const std::vector<SettingsLine>& lines);

// The largest settings file read: a real one holds ten short lines, and one
// of hundreds of megabytes would only exhaust the memory.
inline constexpr std::size_t kMaxSettingsFileBytes = 1 << 20;
inline constexpr char kSettingsFileTooLarge[] = "larger than 1 MiB, so no settings file";

class SettingsFile {
 public:
  // How the file is locked: flock(2) unless a test passes another function of
  // its form (it returns 0 or sets errno and returns -1).
  using LockFunction = int (*)(int fd, int operation);
  explicit SettingsFile(LockFunction lock = nullptr);
  SettingsFile(const SettingsFile&) = delete;
  SettingsFile& operator=(const SettingsFile&) = delete;
  // Releases the file without writing it: only Close() writes, so a run
  // that does not reach its orderly end leaves the file as it was.
  ~SettingsFile();

  // Closes (and writes out) any file that is open, then opens `name` and reads
  // it. The file is held for reading and writing under an exclusive advisory
  // lock. When another process holds that lock (EWOULDBLOCK), the file is
  // read and never written back; when locking fails for another reason (a
  // file system without locks), the file is still written back at the end,
  // and LockError() tells why the lock is missing. Returns whether a file was
  // opened; when none could be, every lookup misses and Close() creates the
  // file under `name`.
  // A file larger than kMaxSettingsFileBytes is no settings file this
  // program wrote: it is neither read (every lookup misses) nor ever written.
  bool Open(const std::string& name);

  // The errno of a lock that failed for a reason other than another process
  // holding it, since the last Open(); 0 when there was none.
  int LockError() const { return lock_error_; }

  // Whether another process held the lock at the last Open(): the file was
  // read, and nothing this run writes is ever written back.
  bool HeldElsewhere() const { return held_elsewhere_; }

  // Closes (and writes out) any file that is open, then reads `name` without
  // holding it: no lock is taken, so a window that holds the file is neither
  // kept out nor waited for, and nothing is ever written back. Returns whether
  // a regular file could be read; when not, every lookup misses, and `err`,
  // when given, says why in one line (a file larger than
  // kMaxSettingsFileBytes is not read).
  bool OpenReadOnly(const std::string& name, std::string* err = nullptr);

  // The entry's value as a decimal number: leading blanks, an optional sign,
  // digits up to the first other character; no digits give 0; beyond the
  // 32-bit range the nearest limit. `fallback` when the key is not found.
  int32_t ReadNumber(std::u16string_view key, int32_t fallback) const;

  // The entry's value without leading and trailing blanks and tabs;
  // `fallback` when the key is not found.
  std::u16string ReadText(std::u16string_view key, std::u16string_view fallback) const;

  // Set the entry (first match, keys compared ignoring the case of A-Z) to
  // the value, taking the key's case from the call; a new entry goes after
  // the last line ahead of the first group header.
  void WriteNumber(std::u16string_view key, int32_t value);
  void WriteText(std::u16string_view key, std::u16string_view value);

  // Writes the file out when anything was written since Open() and it may be
  // written, then releases it. The file is rewritten in place (same inode, so
  // links and the lock stay valid) and never left damaged: when the new
  // content can't be written whole (disk full, file size limit, I/O error),
  // the file keeps its old bytes, and a file that had to be created is
  // removed again. Nor is it written when the new content would be larger
  // than kMaxSettingsFileBytes, which no reader would take. Returns false when the file should have
  // been written and wasn't, with `err`, when given, saying so in one line; true otherwise.
  bool Close(std::string* err = nullptr);

 private:
  using Kind = SettingsLine::Kind;

  // Index of the first entry before any group header whose key matches.
  std::ptrdiff_t Find(std::string_view key) const;
  void Write(std::u16string_view key, std::string value);
  // Writes `content` out; 0, or the errno of what failed.
  int WriteOut(const std::string& content);
  void Release();

  LockFunction lock_;
  int lock_error_ = 0;
  bool held_elsewhere_ = false;
  std::string name_;
  UniqueFd fd_;
  bool open_ = false;  // Open() ran and has not been closed since
  bool writable_ = false;
  bool changed_ = false;
  std::vector<SettingsLine> lines_;
};

// The pane's one line when the settings file could not be locked for a reason
// other than another instance holding it (`error` an errno value).
std::u16string SettingsLockWarning(int error);

}  // namespace qvx
