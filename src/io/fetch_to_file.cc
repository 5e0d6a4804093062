#include "io/fetch_to_file.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>

#include "base/error_text.h"
#include "base/file_io.h"

namespace qvx::io {
namespace {

// Whether curl_global_init has succeeded in this run and not been undone.
bool network_started = false;

struct EasyCleanup {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;

// What the callbacks of one transfer share.
struct Transfer {
  CURL* handle = nullptr;
  int fd = -1;
  std::int64_t written = 0;
  int write_error = 0;  // errno of the write that fell short
  bool cancelled = false;
  const QvxIoFetchOptions* options = nullptr;
};

// libcurl hands the reply body to this piece by piece. Returning fewer bytes
// than given makes libcurl end the transfer with CURLE_WRITE_ERROR.
size_t WriteToFile(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  errno = 0;
  const size_t wanted = size * count;
  const size_t done = WriteAll(transfer.fd, data, wanted);
  if (done < wanted) transfer.write_error = errno;
  transfer.written += static_cast<std::int64_t>(done);
  return done;
}

// libcurl calls this on every piece received and about once a second while
// it waits, from the first connect on; non-zero ends the transfer.
int ReportProgress(void* user, curl_off_t download_total, curl_off_t, curl_off_t, curl_off_t) {
  auto& transfer = *static_cast<Transfer*>(user);
  QvxIoProgress progress{transfer.written, -1, 0};
  // Before the first byte of the final reply the length may still be that
  // of a redirect's body.
  if (transfer.written > 0 && download_total > 0) progress.total = download_total;
  curl_off_t rate = 0;
  if (curl_easy_getinfo(transfer.handle, CURLINFO_SPEED_DOWNLOAD_T, &rate) == CURLE_OK) {
    progress.bytes_per_second = static_cast<double>(rate);
  }
  if (transfer.options->on_progress(transfer.options->progress_context, &progress) != 0) return 0;
  transfer.cancelled = true;
  return 1;
}

// Only the web protocols: an address or a redirect must never make the
// transfer read local files (file://) or talk to anything else.
void LimitToWebProtocols(CURL* handle) {
#if LIBCURL_VERSION_NUM >= 0x075500  // 7.85.0
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS, long{CURLPROTO_HTTP | CURLPROTO_HTTPS});
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS, long{CURLPROTO_HTTP | CURLPROTO_HTTPS});
#endif
}

// A message as one line of plain words: control characters become spaces,
// trailing blanks go, and a capital that only starts a sentence is lowered.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.size() >= 2 && text[0] >= 'A' && text[0] <= 'Z' && text[1] >= 'a' && text[1] <= 'z') {
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  }
  return text;
}

// Why a transfer failed, in words a person reads without knowing libcurl.
struct Why {
  int cause;
  std::string line;
  long http_status = 0;
};

// The error status of the final reply, in words.
Why HttpFailure(long status) {
  const std::string code = " (HTTP " + std::to_string(status) + ")";
  if (status == 404 || status == 410) {
    return {QVX_IO_CAUSE_HTTP_STATUS, "the address was not found on the server" + code, status};
  }
  if (status >= 500) {
    return {QVX_IO_CAUSE_HTTP_STATUS, "the server could not answer" + code, status};
  }
  return {QVX_IO_CAUSE_HTTP_STATUS, "the server refused the download" + code, status};
}

// A write error of the file: a full disk or quota is a cause of its own.
Why FileFailure(const char* what, int error) {
  const int cause = error == ENOSPC || error == EDQUOT ? QVX_IO_CAUSE_DISK_FULL : QVX_IO_CAUSE_FILE;
  return {cause, std::string(what) + ErrnoText(error)};
}

Why FailureOf(CURLcode code, const Transfer& transfer, const char* message) {
  switch (code) {
    case CURLE_ABORTED_BY_CALLBACK:
      if (transfer.cancelled) return {QVX_IO_CAUSE_CANCELLED, "cancelled"};
      break;
    case CURLE_HTTP_RETURNED_ERROR: {
      long status = 0;
      curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
      return HttpFailure(status);
    }
    case CURLE_WRITE_ERROR:
      if (transfer.write_error != 0) {
        return FileFailure("cannot write the archive file: ", transfer.write_error);
      }
      break;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return {QVX_IO_CAUSE_BAD_ADDRESS, "the address is not a web address (http or https)"};
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return {QVX_IO_CAUSE_CANNOT_RESOLVE, "the server's name was not found"};
    case CURLE_COULDNT_CONNECT:
      return {QVX_IO_CAUSE_CANNOT_CONNECT, "the server could not be reached"};
    case CURLE_OPERATION_TIMEDOUT:
      return {QVX_IO_CAUSE_NO_ANSWER,
              transfer.written > 0 ? "the server stopped sending" : "the server did not answer"};
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
      return {QVX_IO_CAUSE_CONNECTION_LOST, "the connection broke off"};
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
      return {QVX_IO_CAUSE_TLS, "the server's certificate was not accepted"};
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED:
      return {QVX_IO_CAUSE_TLS, "the secure connection could not be made"};
    case CURLE_TOO_MANY_REDIRECTS:
      return {QVX_IO_CAUSE_OTHER, "the server redirected more than 30 times"};
    default:
      break;
  }
  std::string text = OneLine(message);
  return {QVX_IO_CAUSE_OTHER, text.empty() ? OneLine(curl_easy_strerror(code)) : text};
}

}  // namespace

bool StartNetwork() {
  if (!network_started) network_started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return network_started;
}

void StopNetwork() {
  if (!network_started) return;
  curl_global_cleanup();
  network_started = false;
}

bool FetchToFile(const char* url, const std::string& name, const QvxIoFetchOptions& options,
                 QvxIoFailure* failure, std::string* err) {
  const auto fail = [failure, err](Why why) {
    if (failure != nullptr) *failure = {why.cause, why.http_status};
    if (err != nullptr) *err = std::move(why.line);
    return false;
  };
  EasyHandle handle(curl_easy_init());
  if (!handle) return fail({QVX_IO_CAUSE_OTHER, "the network layer could not be started"});

  // The file exists (empty) before anything goes over the wire; when it
  // can't be made, no request is sent and whatever was there stays.
  UniqueFd file(::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!file.valid()) return fail(FileFailure("cannot create the archive file: ", errno));

  Transfer transfer;
  transfer.handle = handle.get();
  transfer.fd = file.get();
  transfer.options = &options;
  char message[CURL_ERROR_SIZE] = {};

  CURL* h = handle.get();
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_URL, url);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteToFile);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, message);
  // libcurl's largest receive buffer: a fast transfer then takes a fraction
  // of the reads, polls and file writes that the default 16 KiB costs.
  curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 512L * 1024);
  // An error page is not the archive; a redirect loop must end; neither a
  // server that stops sending nor one that never completes the connection or
  // the TLS handshake may hold the window for longer than a minute.
  curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 30L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, options.stall_seconds);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, options.connect_timeout_seconds);
  LimitToWebProtocols(h);
  if (options.ca_file != nullptr && *options.ca_file != '\0') {
    curl_easy_setopt(h, CURLOPT_CAINFO, options.ca_file);
  }
  if (options.on_progress != nullptr) {
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &ReportProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  }

  const CURLcode code = curl_easy_perform(h);
  std::optional<Why> why;
  if (code != CURLE_OK) why = FailureOf(code, transfer, message);
  // A file whose close fails may not hold what was received.
  if (!file.Close() && !why) why = FileFailure("cannot write the archive file: ", errno);
  if (!why) return true;
  ::unlink(name.c_str());
  return fail(std::move(*why));
}

}  // namespace qvx::io
