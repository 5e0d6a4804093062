#include "cli/lsp/run_language_server.h"

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>

#include "base/file_io.h"
#include "base/native_path.h"
#include "cli/lsp/language_server.h"
#include "cli/lsp/message_framing.h"
#include "cli/lsp/source_watch.h"
#include "commands/editor_input.h"
#include "keywords/collect_keywords.h"

namespace qvx {

namespace {

constexpr std::chrono::seconds kReadInterval{1};

KeywordIndex ReadKeywords(const Settings& settings, bool case_sensitive, KeywordReport& report) {
  CollectedKeywords collected = CollectKeywords(SourceLayoutOf(settings));
  std::u16string version = EditorVersion(collected.keywords);
  std::vector<IndexedKeyword> keywords;
  keywords.reserve(collected.keywords.size());
  for (FoundKeyword& found : collected.keywords) {
    if (found.category != KeywordCategory::kVersion) {
      keywords.push_back({std::move(found.keyword),
                          found.category == KeywordCategory::kFunction ? KeywordKind::kFunction
                                                                       : KeywordKind::kCommand,
                          found.file, found.line});
    }
  }
  report.folder = NativePath(settings.BaseFolder + settings.SubFolder);
  report.none_read = collected.sources_read == 0;
  report.warnings.clear();
  for (const std::u16string& path : collected.unread) {
    report.warnings.push_back("cannot read '" + NativePath(path) + "'");
  }
  // The server must go on serving, so it offers the first ones where `list`
  // would give none, and says so.
  if (collected.too_many) {
    report.warnings.push_back("more than 1,000,000 keywords below '" + report.folder +
                              "': only the first 1,000,000 are offered");
  }
  return KeywordIndex(std::move(keywords), std::move(version), case_sensitive);
}

}  // namespace

int RunLanguageServer(const Settings& settings, const LanguageServerOptions& options) {
  // A client that goes away makes writes fail, not the process end.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> files;
  for (const KeywordSource& source : KeywordSources(SourceLayoutOf(settings))) {
    files.push_back(NativePath(source.path));
  }
  SourceWatch watch(files);

  bool output_ok = true;
  // The sources are read once initialize is answered, so an editor's start
  // waits for the process alone; requests behind it wait for the list.
  const auto load = [&](KeywordReport* report) {
    return ReadKeywords(settings, options.case_sensitive, *report);
  };
  LanguageServer server(load, options.version, [&](std::string_view json) {
    if (!output_ok) return;
    const std::string framed = FrameMessage(json);
    output_ok = WriteAll(options.output, framed.data(), framed.size()) == framed.size();
  });
  // The sources are read again at most once a second, so a burst of
  // rewrites costs one re-read (and one log line) a second; the last change
  // of a burst is always read, when its second is over.
  UniqueFd timer(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC));
  std::chrono::steady_clock::time_point last_read{};
  bool read_waiting = false;
  const auto read_again = [&] {
    read_waiting = false;
    last_read = std::chrono::steady_clock::now();
    KeywordReport changed;
    KeywordIndex fresh = ReadKeywords(settings, options.case_sensitive, changed);
    server.ReplaceKeywords(std::move(fresh), changed);
  };
  MessageReader reader;
  std::string chunk(64 * 1024, '\0');
  for (;;) {
    pollfd fds[3] = {{options.input, POLLIN, 0}, {watch.fd(), POLLIN, 0}, {timer.get(), POLLIN, 0}};
    // Work that the answers so far did without is done once nothing waits.
    const int ready = ::poll(fds, 3, server.HasIdleWork() ? 0 : -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return 1;
    }
    if (ready == 0) {
      server.DoIdleWork();
      continue;
    }
    // A change on disk comes before input read in the same wake-up: the
    // change happened first.
    if ((fds[1].revents & POLLIN) && watch.TakeEvents() && server.keywords_loaded()) {
      const auto since = std::chrono::steady_clock::now() - last_read;
      if (since >= kReadInterval || timer.get() < 0) {
        read_again();
      } else if (!read_waiting) {
        read_waiting = true;
        const auto wait =
            std::chrono::duration_cast<std::chrono::nanoseconds>(kReadInterval - since);
        itimerspec when{};
        when.it_value.tv_sec = static_cast<time_t>(wait.count() / 1000000000);
        when.it_value.tv_nsec = static_cast<long>(wait.count() % 1000000000);
        if (timerfd_settime(timer.get(), 0, &when, nullptr) != 0) read_again();
      }
    }
    if (fds[2].revents & POLLIN) {
      std::uint64_t expired = 0;
      if (::read(timer.get(), &expired, sizeof expired) > 0 && read_waiting) read_again();
    }
    if (fds[0].revents == 0) continue;
    const ssize_t got = ::read(options.input, chunk.data(), chunk.size());
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) break;  // end of input, or input that can't be read
    reader.Feed(std::string_view(chunk.data(), static_cast<std::size_t>(got)));
    // The bodies read in one go are handled together (a cancellation among
    // them reaches the requests before it); a problem is logged in its place.
    std::vector<std::string> bodies;
    while (std::optional<Frame> frame = reader.Next()) {
      if (frame->kind == Frame::kMessage) {
        bodies.push_back(std::move(frame->text));
        continue;
      }
      server.Handle(bodies);
      bodies.clear();
      server.ReportBadInput(frame->text);
    }
    server.Handle(bodies);
    if (server.exit_status()) return output_ok ? *server.exit_status() : 1;
    if (!output_ok) return 1;
  }
  return server.shutdown_requested() && output_ok ? 0 : 1;
}

}  // namespace qvx
