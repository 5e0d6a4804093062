#include "retrieval/download_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "base/error_text.h"
#include "base/file_io.h"
#include "base/native_path.h"
#include "base/temporary_files.h"
#include "base/text_codec.h"
#include "retrieval/check_zip_archive.h"
#include "retrieval/download_lock.h"

namespace qvx {

namespace {

// The transfer's temporary file beside the archive.
constexpr char kDownloadFilePattern[] = ".QVXmaster.zip-XXXXXX";
// The file writer's temporary files (base/replace_file.h).
constexpr char kReplacementPattern[] = ".qvx-XXXXXX";

// A new, empty file for the transfer in `folder` (a native path ending with
// "/", or empty), with the permissions a new file gets. Its name, or empty
// with `err` set when it can't be made.
std::string NewDownloadFile(const std::string& folder, std::string* err) {
  std::string name = folder + kDownloadFilePattern;
  UniqueFd file(::mkostemp(name.data(), O_CLOEXEC));
  if (!file.valid()) {
    *err = "cannot create the archive file: " + ErrnoText(errno);
    return {};
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(file.get(), 0666 & ~mask);
  return name;
}

// Fetches the archive into a temporary file beside `archive` and renames it
// over `archive` only when the transfer succeeded and the file is a whole
// ZIP archive. On any failure the temporary file is gone and `archive` is
// as it was.
bool FetchArchive(const Settings& settings, const std::string& folder, const std::string& archive,
                  const FetchOptions& fetch, std::string* err) {
  const std::string temporary = NewDownloadFile(folder, err);
  if (temporary.empty()) return false;
  // FetchToFile deletes the file when the transfer fails.
  if (!FetchToFile(settings.ArchiveUrl, FromUtf8(temporary), fetch, err)) return false;
  if (!CheckZipArchive(temporary, err)) {
    ::unlink(temporary.c_str());
    return false;
  }
  if (std::rename(temporary.c_str(), archive.c_str()) != 0) {
    *err = "cannot replace the archive file: " + ErrnoText(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::u16string PassedOverLine(const std::vector<PassedOverEntry>& entries) {
  constexpr size_t kNamesShown = 3;
  std::string line = std::to_string(entries.size()) +
                     (entries.size() == 1 ? " entry passed over: " : " entries passed over: ");
  for (size_t i = 0; i < entries.size() && i < kNamesShown; ++i) {
    if (i > 0) line += ", ";
    line += "'" + entries[i].name + "' (" + entries[i].reason + ")";
  }
  if (entries.size() > kNamesShown) {
    line += " and " + std::to_string(entries.size() - kNamesShown) + " more";
  }
  return FromUtf8(line);
}

std::u16string NamesPassedOverLine(std::uint64_t count) {
  return FromUtf8(std::to_string(count)) +
         (count == 1 ? u" entry passed over: its name can't be read"
                     : u" entries passed over: their names can't be read");
}

bool DownloadArchive(const Settings& settings, OutputPane& pane, std::u16string& archive_path,
                     const FetchOptions& fetch, const ExtractOptions& extract, std::string* err) {
  std::string ignored;
  std::string& why = err != nullptr ? *err : ignored;
  pane.SetText(kDownloadStarting);
  pane.AppendLine(kDownloadStarted);
  // The network and archive code is loaded here, at the first download.
  if (!StartNetwork(&why)) {
    pane.AppendLine(kDownloadFailed);
    pane.AppendLine(FromUtf8(why));
    return false;
  }
  archive_path = settings.BaseFolder + kArchiveFileName;
  // The base folder as the file system names it: "" stays the working
  // directory, and a folder without its final separator keeps the archive's
  // name joined to its own, as the archive path does.
  const std::string archive_name = NativePath(archive_path);
  if (archive_name.empty()) {
    // A NUL in the folder's name: the name would be cut where it stands.
    why = "cannot create the archive file: the folder's name holds a NUL";
    pane.AppendLine(kDownloadFailed);
    pane.AppendLine(FromUtf8(why));
    return false;
  }
  const std::string folder =
      archive_name.substr(0, archive_name.size() - ToUtf8(kArchiveFileName).size());

  // Held until the unpacking is over: one download per base folder.
  const DownloadLock lock(folder);
  if (!lock.Held()) {
    why = lock.Reason();
  } else {
    // Leftovers of a download or unpacking that was killed: no other run
    // writes here while the lock is held.
    RemoveTemporaryFiles(folder, kDownloadFilePattern);
    RemoveTemporaryFiles(folder, kReplacementPattern);
  }
  if (lock.Held() && FetchArchive(settings, folder, archive_name, fetch, &why)) {
    pane.AppendLine(kDownloadOk);
    // No entry may write the lock file or a transfer's temporary file, in
    // this folder or below it.
    ExtractOptions unpack = extract;
    unpack.kept_names.push_back(kDownloadLockName);
    unpack.kept_names.push_back(kDownloadFilePattern);
    if (ExtractArchive(archive_path, settings.BaseFolder, unpack, &why)) return true;
    // Cancelled, or stopped part-way: the files not yet replaced keep their
    // old content, and no refresh follows.
    pane.AppendLine(why == "cancelled" ? std::u16string(kExtractionStopped) : FromUtf8(why));
    if (why == "cancelled") why = ToUtf8(kExtractionStopped);
    return false;
  }
  pane.AppendLine(kDownloadFailed);
  pane.AppendLine(FromUtf8(why));
  return false;
}

}  // namespace qvx
