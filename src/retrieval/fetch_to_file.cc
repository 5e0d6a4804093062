#include "retrieval/fetch_to_file.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "base/file_io.h"
#include "base/native_path.h"
#include "base/text_codec.h"

namespace qvx {
namespace {

// Whether curl_global_init has succeeded in this run and not been undone.
bool network_started = false;

struct EasyCleanup {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;

// libcurl hands the reply body to this piece by piece. Returning fewer bytes
// than given makes libcurl end the transfer with CURLE_WRITE_ERROR.
size_t WriteToFile(char* data, size_t size, size_t count, void* user) {
  const int fd = *static_cast<int*>(user);
  return WriteAll(fd, data, size * count);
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

bool FetchToFile(std::u16string_view url, std::u16string_view path, const FetchOptions& options) {
  EasyHandle handle(curl_easy_init());
  if (!handle) return false;

  const std::string address = ToUtf8(url);
  const std::string name = NativePath(path);

  // The file exists (empty) before anything goes over the wire; when it
  // can't be made, no request is sent and whatever was there stays.
  UniqueFd file(::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!file.valid()) return false;
  int fd = file.get();

  CURL* h = handle.get();
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_URL, address.c_str());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteToFile);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &fd);
  // An error page is not the archive; a redirect loop must end; a server
  // that stops sending must not freeze the window, which has no cancel.
  curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 30L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, options.stall_seconds);
  LimitToWebProtocols(h);
  if (!options.ca_file.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, options.ca_file.c_str());

  bool ok = curl_easy_perform(h) == CURLE_OK;
  // A file whose close fails may not hold what was received.
  if (!file.Close()) ok = false;
  if (!ok) ::unlink(name.c_str());
  return ok;
}

}  // namespace qvx
