// The module's one exported function and the table behind it: each entry
// turns the plain C arguments into the module's own calls, and no exception
// leaves through it.
#include "io/io_table.h"

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "base/text_codec.h"
#include "io/check_zip_archive.h"
#include "io/extract_archive.h"
#include "io/fetch_to_file.h"
#include "io/read_archive_sources.h"
#include "io/write_zip.h"

namespace qvx::io {
namespace {

void Put(const QvxIoSink* sink, const std::string& bytes) {
  if (sink != nullptr && sink->put != nullptr) sink->put(sink->context, bytes.data(), bytes.size());
}

// Runs `call`, which returns whether it succeeded and sets `why` when not,
// and hands `why` to `err`. Whatever is thrown inside (memory running out
// while a name is converted) becomes a failure line here.
template <typename Call>
int Report(const QvxIoSink* err, Call call) {
  std::string why;
  bool ok = false;
  try {
    ok = call(&why);
  } catch (const std::exception& exception) {
    why = exception.what();
  } catch (...) {
    why = "unknown error";
  }
  if (!ok) Put(err, why.empty() ? std::string("unknown error") : why);
  return ok ? 1 : 0;
}

const char* Text(const char* text) { return text != nullptr ? text : ""; }

int StartNetworkEntry() { return StartNetwork() ? 1 : 0; }

void StopNetworkEntry() { StopNetwork(); }

int FetchToFileEntry(const char* url, const char* path, const QvxIoFetchOptions* options,
                     QvxIoFailure* failure, const QvxIoSink* err) {
  const QvxIoFetchOptions defaults{nullptr, 60, 60, nullptr, nullptr};
  if (failure != nullptr) *failure = {QVX_IO_CAUSE_OTHER, 0};
  return Report(err, [&](std::string* why) {
    return FetchToFile(Text(url), Text(path), options != nullptr ? *options : defaults, failure,
                       why);
  });
}

int CheckZipArchiveEntry(const char* path, const QvxIoSink* err) {
  return Report(err, [&](std::string* why) { return CheckZipArchive(Text(path), why); });
}

int ExtractArchiveEntry(const char* archive, const char* base_folder,
                        const QvxIoExtractOptions* options, QvxIoFailure* failure,
                        const QvxIoSink* err) {
  const QvxIoExtractOptions defaults{};
  if (failure != nullptr) *failure = {QVX_IO_CAUSE_OTHER, 0};
  return Report(err, [&](std::string* why) {
    return ExtractArchive(Text(archive), FromUtf8(Text(base_folder)),
                          options != nullptr ? *options : defaults, failure, why);
  });
}

int ReadArchiveSourcesEntry(const char* archive, const char* const* names, size_t count,
                            const QvxIoSourceOptions* options,
                            void (*found)(void* context, size_t index, const char* data,
                                          size_t size),
                            void* found_context, const QvxIoSink* err) {
  return Report(err, [&](std::string* why) {
    std::vector<std::u16string> wanted;
    wanted.reserve(count);
    for (size_t i = 0; i < count; ++i) wanted.push_back(FromUtf8(Text(names[i])));
    const QvxIoSourceOptions defaults{std::size_t{256} * 1024 * 1024, 0};
    std::vector<std::optional<std::string>> files;
    if (!ReadArchiveSources(Text(archive), wanted, options != nullptr ? *options : defaults, &files,
                            why)) {
      return false;
    }
    for (size_t i = 0; i < files.size(); ++i) {
      if (files[i] && found != nullptr) found(found_context, i, files[i]->data(), files[i]->size());
    }
    return true;
  });
}

int WriteZipEntry(const QvxIoZipMember* members, size_t count, int64_t mtime, const QvxIoSink* out,
                  const QvxIoSink* err) {
  return Report(err, [&](std::string* why) {
    std::string bytes;
    if (!WriteZip(members, count, mtime, &bytes, why)) return false;
    Put(out, bytes);
    return true;
  });
}

constexpr QvxIoTable kTable{
    sizeof(QvxIoTable),   QVX_IO_INTERFACE_VERSION, &StartNetworkEntry,
    &StopNetworkEntry,    &FetchToFileEntry,        &CheckZipArchiveEntry,
    &ExtractArchiveEntry, &ReadArchiveSourcesEntry, &WriteZipEntry,
};

}  // namespace
}  // namespace qvx::io

// The getter has the loader's one getter type, const void* (void), so that
// the call through it is a call of the function as defined.
extern "C" __attribute__((visibility("default"))) const void* qvx_io_table() {
  return &qvx::io::kTable;
}
