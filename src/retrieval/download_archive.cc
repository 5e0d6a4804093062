#include "retrieval/download_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "base/error_text.h"
#include "base/file_io.h"
#include "base/native_path.h"
#include "base/replace_file.h"
#include "base/temporary_files.h"
#include "base/text_codec.h"
#include "retrieval/check_zip_archive.h"
#include "retrieval/download_lock.h"

namespace qvx {

namespace {

// A new, empty file for the transfer in `folder` (a native path ending with
// "/", or empty), with the permissions a new file gets. Its name, or empty
// with `result` saying why when it can't be made.
std::string NewDownloadFile(const std::string& folder, DownloadResult& result) {
  std::string name, why;
  UniqueFd file;
  if (!MakeTemporaryFile(folder, &file, &name, &why)) {
    const int error = errno;
    result.failure.cause =
        error == ENOSPC || error == EDQUOT ? FailureCause::kDiskFull : FailureCause::kFile;
    result.reason = "cannot create the archive file: " + why;
    return {};
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(file.get(), 0666 & ~mask);
  return name;
}

// Fetches `url` into a temporary file beside `archive` and renames it over
// `archive` only when the transfer succeeded and the file is a whole ZIP
// archive. On any failure the temporary file is gone, `archive` is as it was,
// and `result` says where it failed and why.
bool FetchArchive(std::u16string_view url, const std::string& folder, const std::string& archive,
                  const FetchOptions& fetch, DownloadResult& result) {
  const std::string temporary = NewDownloadFile(folder, result);
  if (temporary.empty()) return false;
  result.step = DownloadStep::kTransfer;
  // FetchToFile deletes the file when the transfer fails.
  if (!FetchToFile(url, FromUtf8(temporary), fetch, &result.failure, &result.reason)) return false;
  if (!CheckZipArchive(temporary, &result.reason)) {
    result.failure.cause = FailureCause::kNotZip;
    ::unlink(temporary.c_str());
    return false;
  }
  if (std::rename(temporary.c_str(), archive.c_str()) != 0) {
    result.step = DownloadStep::kFolder;
    result.failure.cause = FailureCause::kFile;
    result.reason = "cannot replace the archive file: " + ErrnoText(errno);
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

DownloadResult DownloadArchive(const DownloadRequest& request) {
  DownloadResult result;
  result.step = DownloadStep::kFolder;
  result.archive_path = request.base_folder + kArchiveFileName;
  // The network and archive code is loaded here, at the first download.
  if (!StartNetwork(&result.reason)) {
    result.step = DownloadStep::kStart;
    result.failure.cause = FailureCause::kModule;
    return result;
  }
  // The base folder as the file system names it: "" stays the working
  // directory, and a folder without its final separator keeps the archive's
  // name joined to its own, as the archive path does.
  const std::string archive_name = NativePath(result.archive_path);
  if (archive_name.empty()) {
    // A NUL in the folder's name: the name would be cut where it stands.
    result.failure.cause = FailureCause::kFile;
    result.reason = "cannot create the archive file: the folder's name holds a NUL";
    return result;
  }
  const std::string folder =
      archive_name.substr(0, archive_name.size() - ToUtf8(kArchiveFileName).size());

  // Held until the unpacking is over: one download per base folder.
  const DownloadLock lock(folder);
  if (!lock.Held()) {
    result.failure.cause = lock.Cause();
    result.reason = lock.Reason();
    return result;
  }
  // Leftovers of a download or unpacking that was killed here: the
  // program's temporary files that no running process holds.
  RemoveTemporaryFiles(folder);
  if (!FetchArchive(request.url, folder, archive_name, request.fetch, result)) return result;
  if (request.on_fetched) request.on_fetched();

  result.step = DownloadStep::kUnpack;
  // No entry may write the lock file, in this folder or below it (nor,
  // anywhere, a file of the temporary name).
  ExtractOptions unpack;
  unpack.on_entry = request.on_entry;
  unpack.settings_file = request.settings_file;
  unpack.counts = &result.counts;
  unpack.kept_names.push_back(kDownloadLockName);
  // Cancelled, or stopped part-way: the files not yet replaced keep their
  // old content, and no refresh follows.
  if (!ExtractArchive(result.archive_path, request.base_folder, unpack, &result.failure,
                      &result.reason)) {
    return result;
  }
  result.step = DownloadStep::kDone;
  result.failure = {};
  result.reason.clear();
  return result;
}

}  // namespace qvx
