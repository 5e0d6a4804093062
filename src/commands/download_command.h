// The "Download" command as both front ends run it: fetch the source
// archive into the base folder and unpack it there (retrieval/), read the
// sources once (keywords/), and let the editors install set up follow the
// new list (editors/). It writes into no pane and prints nothing: the window
// and the command line each compose their own lines from the result.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "editors/follow_download.h"
#include "keywords/collect_keywords.h"
#include "retrieval/download_archive.h"
#include "settings/settings.h"

namespace qvx {

// What the front end shows while a Download runs, and how it stops one. All
// calls come on the caller's own thread, from inside RunDownloadCommand.
class DownloadProgress {
 public:
  virtual ~DownloadProgress() = default;
  // Where the transfer stands; false cancels it.
  virtual bool Transfer(const TransferProgress& progress) = 0;
  // The archive is fetched and in place; the unpacking begins.
  virtual void Fetched() = 0;
  // Entries unpacked so far; false cancels the unpacking.
  virtual bool Unpacked(std::uint64_t entries) = 0;
  // Asked once the sources are read, before the editors follow: false
  // leaves them as they are (the user asked to stop after the unpacking).
  // The follow itself, once begun, runs to its end.
  virtual bool MayFollow() { return true; }
};

struct DownloadCommandOptions {
  // The file-system name of the settings file in use, which no entry of
  // the archive may replace (empty: none).
  std::string settings_file;
  FetchOptions fetch;  // time limits and certificates (tests); no progress here
  bool follow = true;  // false: the editors are left as they are
};

// How the editors' follow ended.
enum class FollowOutcome {
  kNotRun,   // not asked, no list read, or no home to find the editors in
  kStopped,  // MayFollow said no: nothing was touched
  kDone,     // ran to its end; `follow` says what it did
};

struct DownloadCommandResult {
  DownloadResult download;  // the fetch and the unpacking, with the typed failure
  // After a good download: the sources below the base folder, read once.
  CollectedKeywords keywords;
  FollowOutcome follow_outcome = FollowOutcome::kNotRun;
  FollowResult follow;      // with kDone
  std::string follow_line;  // FollowLine of it; empty when there is nothing to say
};

// Runs the Download for the archive address and the folders of `settings`.
// A failed or cancelled fetch or unpacking ends it there: no source is read
// and no editor follows (the keyword list stays as it was). After a good one
// the three sources are read once into `keywords`, and, with
// `options.follow`, the editors install's record notes follow them.
DownloadCommandResult RunDownloadCommand(const Settings& settings,
                                         const DownloadCommandOptions& options,
                                         DownloadProgress& progress);

}  // namespace qvx
