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
#include "editors/formats/completion_files.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;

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

bool InstallRecord::Open(bool make, std::string* err) {
  if (!kept_) return true;
  const std::string folder = fs::path(path_).parent_path().string();
  for (;;) {
    std::vector<std::string> made;
    if (make) {
      for (const std::string& missing : Missing(folder, user_.home)) {
        if (::mkdir(missing.c_str(), 0777) != 0 && errno != EEXIST) {
          if (err != nullptr) *err = "cannot make the folder " + missing + ": " + ErrnoText(errno);
          return false;
        }
        made.push_back(missing);
      }
    } else if (!IsFolder(folder)) {
      return true;  // no record: nothing install wrote
    }
    UniqueFd lock(::open(lock_path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!lock.valid()) {
      if (err != nullptr) *err = "cannot open " + lock_path_ + ": " + ErrnoText(errno);
      return false;
    }
    int locked;
    do {
      locked = ::flock(lock.get(), LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
      if (err != nullptr) *err = "cannot lock " + lock_path_ + ": " + ErrnoText(errno);
      return false;
    }
    // An uninstall that held the lock before may have removed it: the lock
    // counts only while it is the file at its name.
    struct stat held {
    }, named{};
    if (::fstat(lock.get(), &held) != 0 || ::stat(lock_path_.c_str(), &named) != 0 ||
        held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
      continue;
    }
    lock_ = std::move(lock);
    if (!Read(err)) return false;
    if (made.empty()) return true;
    folders.insert(made.begin(), made.end());
    return Save(err);
  }
}

bool InstallRecord::Read(std::string* err) {
  const UniqueFd file = OpenRegularFile(path_, O_RDONLY);
  if (!file.valid()) {
    if (errno == ENOENT) return true;
    if (err != nullptr) *err = "cannot read " + path_ + ": " + ErrnoText(errno);
    return false;
  }
  const std::optional<FileBytes> bytes = ReadFileBytes(file.get(), false);
  if (!bytes) {
    if (err != nullptr) *err = "cannot read " + path_;
    return false;
  }
  std::string_view rest = bytes->view();
  bool first = true;
  while (!rest.empty()) {
    const size_t end = std::min(rest.size(), rest.find('\n'));
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(rest.size(), end + 1));
    if (first) {
      first = false;
      if (line.find(kEditorFileStamp) == std::string_view::npos) {
        if (err != nullptr) *err = path_ + " is not a record of this program's";
        return false;
      }
      continue;
    }
    const std::vector<std::string_view> fields = Fields(line);
    if (fields.empty()) continue;
    std::vector<std::string> values;
    for (size_t i = 1; i < fields.size(); ++i) {
      std::optional<std::string> value = Unescape(fields[i]);
      if (!value) {
        values.clear();
        break;
      }
      values.push_back(std::move(*value));
    }
    // Lines that can't be read, or name places outside the home, are
    // passed over: they can't be install's.
    const std::string_view kind = fields[0];
    auto inside = [this](const std::string& path) {
      return Normal(path).starts_with(user_.home + "/");
    };
    if (kind == "folder" && values.size() == 1 && inside(values[0])) {
      folders.insert(values[0]);
    } else if (kind == "file" && values.size() >= 3 && inside(values[1])) {
      RecordedFile& recorded = files[values[1]];
      recorded.editor = values[0];
      recorded.sums.assign(values.begin() + 2, values.end());
    } else if (kind == "entry" && values.size() >= 4 && inside(values[1])) {
      const size_t count = std::strtoul(values[3].c_str(), nullptr, 10);
      if (values.size() != 4 + 3 * count) continue;
      EntryState state;
      state.created = values[2] == "1";
      for (size_t i = 0; i < count; ++i) {
        state.splices.push_back({std::strtoull(values[4 + 3 * i].c_str(), nullptr, 10),
                                 values[5 + 3 * i], values[6 + 3 * i]});
      }
      RecordedEntry& recorded = entries[values[1]];
      recorded.editor = values[0];
      recorded.states.push_back(std::move(state));
    } else if (kind == "nofollow" && values.size() == 1) {
      no_follow.insert(values[0]);
    } else if (kind == "case" && values.size() == 1) {
      case_sensitive.insert(values[0]);
    } else if (kind == "installed" && !values.empty()) {
      installed[values[0]].assign(values.begin() + 1, values.end());
    }
  }
  return true;
}

bool InstallRecord::Tidy(std::string* err) {
  if (!kept_ || !lock_.valid()) return true;
  const std::string folder = fs::path(path_).parent_path().string();
  if (files.empty() && entries.empty() && installed.empty()) {
    // Nothing of install's is left: the folders it made go once they are
    // empty, the record's own last, with the record.
    std::vector<std::string> order(folders.begin(), folders.end());
    std::sort(order.begin(), order.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& made : order) {
      if ((folder + "/").starts_with(made + "/")) continue;
      if (::rmdir(made.c_str()) == 0 || errno == ENOENT) folders.erase(made);
    }
    const bool only_own = std::all_of(folders.begin(), folders.end(), [&](const std::string& f) {
      return (folder + "/").starts_with(f + "/");
    });
    if (only_own) {
      if (::unlink(path_.c_str()) != 0 && errno != ENOENT) {
        if (err != nullptr) *err = "cannot remove " + path_ + ": " + ErrnoText(errno);
        return false;
      }
      ::unlink(lock_path_.c_str());
      for (const std::string& made : order) {
        if (folders.count(made) && (::rmdir(made.c_str()) == 0 || errno == ENOENT)) {
          folders.erase(made);
        }
      }
      return true;
    }
  }
  return Save(err);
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
  std::string why;
  if (!ReplaceFile(path_, text, &why)) {
    if (err != nullptr) *err = "cannot write " + path_ + ": " + why;
    return false;
  }
  return true;
}

}  // namespace qvx
