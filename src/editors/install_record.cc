#include "editors/install_record.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "base/error_text.h"
#include "base/replace_file.h"
#include "base/temporary_files.h"
#include "base/text_codec.h"
#include "editors/editor_install.h"
#include "editors/editor_table.h"
#include "editors/formats/completion_files.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;

// The errno a record or lock that is no regular file stands for.
constexpr int EFTYPE_NOT_REGULAR = EINVAL;

constexpr char kHeader[] =
    ": what install wrote, so that uninstall takes out exactly that; do not edit";

// A field of a record line: blanks, control bytes, "%", "=" and every byte
// outside ASCII as %XX, so a path with a line break or bytes that are not
// UTF-8 keeps its place; "=" alone is the empty field.
std::string Escape(std::string_view field) {
  if (field.empty()) return "=";
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : field) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F || c == '%' || c == '=') {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> Unescape(std::string_view field) {
  if (field == "=") return std::string();
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '%') {
      out += field[i];
      continue;
    }
    if (i + 2 >= field.size()) return std::nullopt;
    int value = 0;
    for (size_t k = 1; k <= 2; ++k) {
      const char h = field[i + k];
      const int digit = h >= '0' && h <= '9' ? h - '0' : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
      if (digit < 0) return std::nullopt;
      value = value * 16 + digit;
    }
    out += char(value);
    i += 2;
  }
  return out;
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  while (!line.empty()) {
    const size_t end = std::min(line.size(), line.find(' '));
    if (end > 0) fields.push_back(line.substr(0, end));
    line.remove_prefix(std::min(line.size(), end + 1));
  }
  return fields;
}

std::string Normal(const std::string& path) { return fs::path(path).lexically_normal().string(); }

// The folders from `folder` up to (not including) `home` that do not exist.
std::vector<std::string> Missing(const std::string& folder, const std::string& home) {
  std::vector<std::string> missing;
  for (fs::path p = folder; p.string().size() > home.size(); p = p.parent_path()) {
    struct stat info {};
    if (::lstat(p.c_str(), &info) == 0) break;
    missing.push_back(p.string());
  }
  std::reverse(missing.begin(), missing.end());
  return missing;
}

// Opens the record or its lock without waiting on a FIFO or a device, and
// keeps it only when it is a regular file: invalid, with errno set, when
// anything else stands there (ENOENT: nothing).
UniqueFd OpenPlainFile(const std::string& path, int flags) {
  UniqueFd file(::open(path.c_str(), flags | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666));
  if (!file.valid()) return file;
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return UniqueFd();
  if (!S_ISREG(info.st_mode)) {
    errno = EFTYPE_NOT_REGULAR;
    return UniqueFd();
  }
  const int status = ::fcntl(file.get(), F_GETFL);
  if (status >= 0) ::fcntl(file.get(), F_SETFL, status & ~O_NONBLOCK);
  return file;
}

// A keyword list's words as record fields.
std::string Words(const std::vector<std::u16string>& words) {
  std::string out;
  for (const std::u16string& word : words) out += " " + Escape(ToUtf8(word));
  return out;
}

}  // namespace

std::string RecordSum(std::string_view bytes) {
  return QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())),
                                  QCryptographicHash::Sha256)
      .toHex()
      .toStdString();
}

InstallRecord::InstallRecord(const UserFolders& folders)
    : user_(folders),
      path_(JoinPath(folders.data_home, "qvxkeywords/installed")),
      lock_path_(path_ + ".lock") {
  kept_ = Normal(path_).starts_with(folders.home + "/");
}

std::string NormalBaseFolder(const std::string& folder) {
  std::error_code ignored;
  std::string normal = (folder.empty() ? fs::current_path(ignored) : fs::absolute(folder, ignored))
                           .lexically_normal()
                           .string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

bool InstallRecord::Open(bool make, std::string* err) {
  if (!kept_) return true;
  const std::string folder = fs::path(path_).parent_path().string();
  auto undo_made = [this] {
    // A record never written leaves nothing of its own behind.
    if (made_.empty()) return;
    ::unlink(lock_path_.c_str());
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) ::rmdir(it->c_str());
    made_.clear();
  };
  for (;;) {
    made_.clear();
    if (make) {
      for (const std::string& missing : Missing(folder, user_.home)) {
        if (::mkdir(missing.c_str(), 0777) != 0 && errno != EEXIST) {
          if (err != nullptr) *err = "cannot make the folder " + missing + ": " + ErrnoText(errno);
          undo_made();
          return false;
        }
        made_.push_back(missing);
      }
    } else if (!IsFolder(folder)) {
      return true;  // no record: nothing install wrote
    } else if (::access(path_.c_str(), F_OK) != 0 && errno == ENOENT &&
               ::access(lock_path_.c_str(), F_OK) != 0 && errno == ENOENT) {
      return true;  // neither record nor lock: nothing to hold
    }
    bool created = false;
    UniqueFd lock = OpenPlainFile(lock_path_, O_RDWR);
    if (!lock.valid() && errno == ENOENT) {
      lock = OpenPlainFile(lock_path_, O_RDWR | O_CREAT | O_EXCL);
      created = lock.valid();
      if (!lock.valid() && errno == EEXIST) continue;
    }
    if (!lock.valid()) {
      const int error = errno;
      if (err != nullptr) {
        *err = "cannot open " + ShownPath(user_, lock_path_) + ": " +
               (error == EFTYPE_NOT_REGULAR ? std::string("it is not a regular file")
                                            : ErrnoText(error));
      }
      undo_made();
      return false;
    }
    int locked;
    do {
      locked = ::flock(lock.get(), LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
      if (err != nullptr) {
        *err = "cannot lock " + ShownPath(user_, lock_path_) + ": " + ErrnoText(errno);
      }
      undo_made();
      return false;
    }
    // An uninstall that held the lock before may have removed it: the lock
    // counts only while it is the file at its name.
    struct stat held {
    }, named{};
    if (::fstat(lock.get(), &held) != 0 || ::lstat(lock_path_.c_str(), &named) != 0 ||
        held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
      continue;
    }
    lock_ = std::move(lock);
    if (!Read(err)) {
      // Refused: nothing is changed, not even a lock left behind.
      if (created) ::unlink(lock_path_.c_str());
      lock_.Reset();
      undo_made();
      return false;
    }
    if (made_.empty()) return true;
    folders.insert(made_.begin(), made_.end());
    if (Save(err)) return true;
    lock_.Reset();
    undo_made();
    folders.clear();
    return false;
  }
}

bool InstallRecord::Peek(std::string* err) {
  if (!kept_) return true;
  return Read(err);
}

bool InstallRecord::Read(std::string* err) {
  const std::string shown = "the record " + ShownPath(user_, path_);
  const UniqueFd file = OpenPlainFile(path_, O_RDONLY);
  if (!file.valid()) {
    if (errno == ENOENT) return true;
    if (err != nullptr) {
      *err = shown + " cannot be read: " +
             (errno == EFTYPE_NOT_REGULAR ? std::string("it is not a regular file")
                                          : ErrnoText(errno));
    }
    return false;
  }
  bool complete = true;
  errno = 0;
  const std::optional<FileBytes> bytes = ReadFileBytes(file.get(), false, &complete);
  if (!bytes || !complete) {
    if (err != nullptr) *err = shown + " cannot be read: " + ErrnoText(errno != 0 ? errno : EIO);
    return false;
  }
  existed_ = true;
  auto damaged = [&](size_t line, const std::string& why) {
    if (err != nullptr) {
      *err = shown + " is " + why + " (line " + std::to_string(line) +
             "): nothing was changed; put back a whole record or remove it";
    }
    return false;
  };
  const std::string_view all = bytes->view();
  // The last line, "end LINES SUM", proves every line before it whole.
  if (all.empty() || all.back() != '\n') return damaged(1, "cut short");
  const size_t last = all.rfind('\n', all.size() - 2);
  const size_t end_at = last == std::string_view::npos ? 0 : last + 1;
  const std::string_view before = all.substr(0, end_at);
  const std::vector<std::string_view> end_fields =
      Fields(all.substr(end_at, all.size() - 1 - end_at));
  const size_t line_count = size_t(std::count(before.begin(), before.end(), '\n'));
  if (!before.starts_with(kEditorFileStamp) || before.find('\n') == std::string_view::npos ||
      before.substr(0, before.find('\n')).find(kHeader) == std::string_view::npos) {
    if (err != nullptr) {
      *err = shown + " is not a record of this program's: nothing was changed";
    }
    return false;
  }
  if (end_fields.size() != 3 || end_fields[0] != "end" ||
      end_fields[1] != std::to_string(line_count) || end_fields[2] != RecordSum(before)) {
    return damaged(line_count + 1, "cut short or changed");
  }
  std::string_view rest = before;
  size_t number = 0;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    if (++number == 1) continue;
    const std::vector<std::string_view> fields = Fields(line);
    if (fields.empty()) return damaged(number, "damaged");
    std::vector<std::string> values;
    for (size_t i = 1; i < fields.size(); ++i) {
      std::optional<std::string> value = Unescape(fields[i]);
      if (!value) return damaged(number, "damaged");
      values.push_back(std::move(*value));
    }
    // Every line is checked as install checks what it writes: places inside
    // the home, editors by their names, extensions that can name files.
    const std::string_view kind = fields[0];
    auto inside = [this](const std::string& path) {
      return Normal(path).starts_with(user_.home + "/");
    };
    auto editor = [](const std::string& name) { return ParseEditor(name).has_value(); };
    auto number_field = [](const std::string& text, size_t* out) {
      if (text.empty() || text.size() > 19 ||
          text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
      }
      *out = std::strtoull(text.c_str(), nullptr, 10);
      return true;
    };
    if (kind == "folder" && values.size() == 1 && inside(values[0])) {
      folders.insert(values[0]);
    } else if (kind == "file" && values.size() >= 3 && values.size() <= 4 && editor(values[0]) &&
               inside(values[1])) {
      RecordedFile& recorded = files[values[1]];
      recorded.editor = values[0];
      recorded.sums.assign(values.begin() + 2, values.end());
    } else if (kind == "entry" && values.size() >= 4 && editor(values[0]) && inside(values[1]) &&
               (values[2] == "0" || values[2] == "1")) {
      size_t count = 0;
      if (!number_field(values[3], &count) || values.size() != 4 + 3 * count) {
        return damaged(number, "damaged");
      }
      EntryState state;
      state.created = values[2] == "1";
      for (size_t i = 0; i < count; ++i) {
        size_t at = 0;
        if (!number_field(values[4 + 3 * i], &at) || values[6 + 3 * i].empty()) {
          return damaged(number, "damaged");
        }
        if (!state.splices.empty() &&
            at < state.splices.back().at + state.splices.back().removed.size()) {
          return damaged(number, "damaged");
        }
        state.splices.push_back({at, values[5 + 3 * i], values[6 + 3 * i]});
      }
      RecordedEntry& recorded = entries[values[1]];
      if (!recorded.editor.empty() && recorded.editor != values[0]) {
        return damaged(number, "damaged");
      }
      recorded.editor = values[0];
      if (recorded.states.size() >= 2) return damaged(number, "damaged");
      recorded.states.push_back(std::move(state));
    } else if (kind == "nofollow" && values.size() == 1 && editor(values[0])) {
      no_follow.insert(values[0]);
    } else if (kind == "case" && values.size() == 1 && editor(values[0])) {
      case_sensitive.insert(values[0]);
    } else if (kind == "installed" && !values.empty() && editor(values[0]) &&
               std::all_of(values.begin() + 1, values.end(), IsValidExtension)) {
      installed[values[0]].assign(values.begin() + 1, values.end());
    } else if (kind == "base" && values.size() == 2 && editor(values[0]) &&
               values[1].starts_with('/') && NormalBaseFolder(values[1]) == values[1]) {
      held[values[0]].base_folder = values[1];
    } else if (kind == "version" && values.size() == 2 && editor(values[0])) {
      held[values[0]].version = FromUtf8(values[1]);
    } else if ((kind == "commands" || kind == "functions") && !values.empty() &&
               editor(values[0])) {
      auto& words = kind == "commands" ? held[values[0]].commands : held[values[0]].functions;
      for (size_t i = 1; i < values.size(); ++i) words.push_back(FromUtf8(values[i]));
    } else {
      return damaged(number, "damaged");
    }
  }
  return true;
}

bool InstallRecord::Tidy(std::string* err) {
  if (!kept_ || !lock_.valid()) return true;
  const std::string folder = fs::path(path_).parent_path().string();
  if (!files.empty() || !entries.empty() || !installed.empty()) return Save(err);
  // Nothing of install's is left: the folders it made go where they are
  // empty; those that editors have since written into are theirs now. The
  // record and its lock go, and its own folder once it is empty.
  std::vector<std::string> order(folders.begin(), folders.end());
  std::sort(order.begin(), order.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (const std::string& made : order) {
    if ((folder + "/").starts_with(made + "/")) continue;
    ::rmdir(made.c_str());
  }
  if (::unlink(path_.c_str()) != 0 && errno != ENOENT) {
    if (err != nullptr) *err = "cannot remove " + path_ + ": " + ErrnoText(errno);
    return false;
  }
  removed_ = existed_;
  ::unlink(lock_path_.c_str());
  lock_.Reset();
  // The record's own folder goes once it is empty, also when a first
  // record write was killed before it noted the folder.
  RemoveTemporaryFiles(folder + "/");
  ::rmdir(folder.c_str());
  for (const std::string& made : order) {
    if ((folder + "/").starts_with(made + "/")) ::rmdir(made.c_str());
  }
  folders.clear();
  return true;
}

bool InstallRecord::Save(std::string* err) {
  // Without the lock there was no record to open (an uninstall with
  // nothing installed): nothing is written.
  if (!kept_ || !lock_.valid()) return true;
  std::string text = std::string(kEditorFileStamp) + kHeader + "\n";
  for (const std::string& made : folders) text += "folder " + Escape(made) + "\n";
  for (const auto& [path, file] : files) {
    text += "file " + Escape(file.editor) + " " + Escape(path);
    for (const std::string& sum : file.sums) text += " " + Escape(sum);
    text += "\n";
  }
  for (const auto& [path, entry] : entries) {
    for (const EntryState& state : entry.states) {
      text += "entry " + Escape(entry.editor) + " " + Escape(path) + " " +
              (state.created ? "1" : "0") + " " + std::to_string(state.splices.size());
      for (const Splice& splice : state.splices) {
        text += " " + std::to_string(splice.at) + " " + Escape(splice.removed) + " " +
                Escape(splice.inserted);
      }
      text += "\n";
    }
  }
  for (const std::string& editor : no_follow) text += "nofollow " + Escape(editor) + "\n";
  for (const std::string& editor : case_sensitive) text += "case " + Escape(editor) + "\n";
  for (const auto& [editor, extensions] : installed) {
    text += "installed " + Escape(editor);
    for (const std::string& extension : extensions) text += " " + Escape(extension);
    text += "\n";
  }
  for (const auto& [editor, list] : held) {
    if (!installed.count(editor)) continue;
    if (!list.base_folder.empty()) {
      text += "base " + Escape(editor) + " " + Escape(list.base_folder) + "\n";
    }
    text += "version " + Escape(editor) + " " + Escape(ToUtf8(list.version)) + "\n";
    text += "commands " + Escape(editor) + Words(list.commands) + "\n";
    text += "functions " + Escape(editor) + Words(list.functions) + "\n";
  }
  // The record's own leftovers of a killed run go once this run writes
  // into the folder.
  if (!swept_) {
    RemoveTemporaryFiles(fs::path(path_).parent_path().string() + "/");
    swept_ = true;
  }
  const size_t lines = size_t(std::count(text.begin(), text.end(), '\n'));
  text += "end " + std::to_string(lines) + " " + RecordSum(text) + "\n";
  std::string why;
  if (!ReplaceFile(path_, text, &why)) {
    if (err != nullptr) *err = "cannot write " + ShownPath(user_, path_) + ": " + why;
    return false;
  }
  return true;
}

std::optional<std::string> RecordedBaseFolder(const UserFolders& folders) {
  InstallRecord record(folders);
  if (!record.Peek(nullptr)) return std::nullopt;
  std::optional<std::string> base;
  for (const auto& [editor, extensions] : record.installed) {
    const auto held = record.held.find(editor);
    if (held == record.held.end() || held->second.base_folder.empty()) continue;
    if (base && *base != held->second.base_folder) return std::nullopt;
    base = held->second.base_folder;
  }
  return base;
}

}  // namespace qvx
