// The network and archive functions of retrieval/, done by the program's
// module (io/) through its table: each call loads the module on first use,
// turns its arguments into the table's plain C ones and its callbacks into
// the table's function pointers.
#include <optional>
#include <string>
#include <vector>

#include "base/load_module.h"
#include "base/native_path.h"
#include "base/text_codec.h"
#include "io/io_table.h"
#include "retrieval/check_zip_archive.h"
#include "retrieval/extract_archive.h"
#include "retrieval/fetch_to_file.h"
#include "retrieval/read_archive_sources.h"

namespace qvx {
namespace {

// A sink that keeps what it is given in a string; none when there is no
// string to keep it in.
struct StringSink {
  // The string is emptied here and the sink appends, so after the call it holds what the module
  // said in this call and nothing older.
  explicit StringSink(std::string* text) : text(text) {
    if (text != nullptr) text->clear();
  }
  // The pointer leads into this object, so the StringSink has to outlive the call that gets it.
  // Null tells the module that nobody wants the text.
  const QvxIoSink* get() const { return text != nullptr ? &sink : nullptr; }

  // Declared before `sink`, whose initializer reads it: members are initialized in the order of
  // their declaration.
  std::string* text;
  // A lambda without captures converts to a plain function pointer, so the string travels as the
  // context. The explicit size keeps any NUL in the data.
  QvxIoSink sink{[](void* context, const char* data, size_t size) {
                   static_cast<std::string*>(context)->append(data, size);
                 },
                 text};
};

// The table, or null with `err` set.
const QvxIoTable* Table(std::string* err) { return LoadIoTable(err); }

// The table, or null with `err` set and `failure` saying so.
const QvxIoTable* Table(IoFailure* failure, std::string* err) {
  const QvxIoTable* io = LoadIoTable(err);
  if (io == nullptr && failure != nullptr) *failure = {FailureCause::kModule, 0};
  return io;
}

// The module's causes are the first ones of FailureCause, in its order.
static_assert(static_cast<int>(FailureCause::kOther) == QVX_IO_CAUSE_OTHER &&
              static_cast<int>(FailureCause::kCancelled) == QVX_IO_CAUSE_CANCELLED &&
              static_cast<int>(FailureCause::kBadAddress) == QVX_IO_CAUSE_BAD_ADDRESS &&
              static_cast<int>(FailureCause::kCannotResolve) == QVX_IO_CAUSE_CANNOT_RESOLVE &&
              static_cast<int>(FailureCause::kCannotConnect) == QVX_IO_CAUSE_CANNOT_CONNECT &&
              static_cast<int>(FailureCause::kNoAnswer) == QVX_IO_CAUSE_NO_ANSWER &&
              static_cast<int>(FailureCause::kConnectionLost) == QVX_IO_CAUSE_CONNECTION_LOST &&
              static_cast<int>(FailureCause::kTls) == QVX_IO_CAUSE_TLS &&
              static_cast<int>(FailureCause::kHttpStatus) == QVX_IO_CAUSE_HTTP_STATUS &&
              static_cast<int>(FailureCause::kDiskFull) == QVX_IO_CAUSE_DISK_FULL &&
              static_cast<int>(FailureCause::kFile) == QVX_IO_CAUSE_FILE &&
              static_cast<int>(FailureCause::kNotZip) == QVX_IO_CAUSE_NOT_ZIP);

// A cause from the module; one it does not know (a newer module's) is
// kOther.
IoFailure FromModule(const QvxIoFailure& failure) {
  // The cast below is sound for this range alone, which the assertions above tie to the enum. A
  // higher number could otherwise pass for a cause the module does not have, such as kModule.
  if (failure.cause < QVX_IO_CAUSE_OTHER || failure.cause > QVX_IO_CAUSE_NOT_ZIP) return {};
  return {static_cast<FailureCause>(failure.cause), failure.http_status};
}

}  // namespace

bool StartNetwork(std::string* err) {
  const QvxIoTable* io = Table(err);
  if (io == nullptr) return false;
  // The table's functions answer nonzero for success. This one takes no sink, so the reason is
  // worded here.
  if (io->start_network() != 0) return true;
  if (err != nullptr) *err = "the network layer could not be started";
  return false;
}

void StopNetworkIfStarted() {
  // Asked first because Table() would load the module, at program end, just to stop a network that
  // never ran.
  if (!ModuleLoaded(QVX_IO_MODULE_FILE)) return;
  if (const QvxIoTable* io = Table(nullptr)) io->stop_network();
}

bool FetchToFile(std::u16string_view url, std::u16string_view path, const FetchOptions& options,
                 IoFailure* failure, std::string* err) {
  const QvxIoTable* io = Table(failure, err);
  if (io == nullptr) return false;
  // The struct borrows the characters of `options.ca_file`, so `options` must stay unchanged until
  // the transfer returns. The two nulls stand for no progress callback.
  QvxIoFetchOptions fetch{options.ca_file.c_str(), options.stall_seconds,
                          options.connect_timeout_seconds, nullptr, nullptr};
  // Calling an empty std::function throws, so the pointer is set just when there is something to
  // call.
  if (options.on_progress) {
    fetch.on_progress = [](void* context, const QvxIoProgress* progress) {
      const auto& on_progress =
          *static_cast<const std::function<bool(const TransferProgress&)>*>(context);
      return on_progress({progress->received, progress->total, progress->bytes_per_second}) ? 1 : 0;
    };
    // The cast drops const merely to fit the table's untyped context; the lambda puts it back
    // before the call.
    fetch.progress_context =
        const_cast<std::function<bool(const TransferProgress&)>*>(&options.on_progress);
  }
  const StringSink why(err);
  // Starts as "other", so a failure for which the module fills in no cause still reads as kOther.
  QvxIoFailure cause{QVX_IO_CAUSE_OTHER, 0};
  // The converted address and path are temporaries that live to the end of this full expression,
  // which covers the whole transfer. On success `failure` is left as it was.
  if (io->fetch_to_file(ToUtf8(url).c_str(), NativePath(path).c_str(), &fetch, &cause, why.get()) !=
      0) {
    return true;
  }
  if (failure != nullptr) *failure = FromModule(cause);
  return false;
}

// Reports no typed cause, just the line in `err`. `name` goes to the module as it is, without the
// NativePath conversion the stored paths get.
bool CheckZipArchive(const std::string& name, std::string* err) {
  const QvxIoTable* io = Table(err);
  if (io == nullptr) return false;
  const StringSink why(err);
  return io->check_zip_archive(name.c_str(), why.get()) != 0;
}

bool ExtractArchive(std::u16string_view archive_path, std::u16string_view base_folder,
                    const ExtractOptions& options, IoFailure* failure, std::string* err) {
  // Reset before the first early return, so a module that can't be loaded or a refused folder
  // leaves zeros and not the counts of an earlier run.
  if (options.counts != nullptr) *options.counts = {};
  const QvxIoTable* io = Table(failure, err);
  if (io == nullptr) return false;
  // A folder whose name holds a NUL names nothing; cut there, it would name
  // another folder.
  if (base_folder.find(u'\0') != std::u16string_view::npos) {
    if (failure != nullptr) *failure = {FailureCause::kFile, 0};
    if (err != nullptr) *err = "the base folder's name holds a NUL";
    return false;
  }
  QvxIoExtractCounts counts{};
  QvxIoExtractOptions extract{};
  extract.settings_file = options.settings_file.c_str();
  extract.counts = &counts;
  // Holds pointers into the strings of `options.kept_names`, not copies; both must last until
  // extract_archive returns.
  std::vector<const char*> kept;
  kept.reserve(options.kept_names.size());
  for (const std::string& name : options.kept_names) kept.push_back(name.c_str());
  extract.kept_names = kept.data();
  extract.kept_count = kept.size();
  std::vector<PassedOverEntry> passed_over;
  // Name and reason are copied into strings at once, so nothing here depends on how long the
  // module keeps its buffers.
  extract.on_passed_over = [](void* context, const char* name, const char* reason) {
    static_cast<std::vector<PassedOverEntry>*>(context)->push_back({name, reason});
  };
  extract.passed_over_context = &passed_over;
  if (options.on_entry) {
    extract.on_entry = [](void* context, std::uint64_t done) {
      return (*static_cast<const std::function<bool(std::uint64_t)>*>(context))(done) ? 1 : 0;
    };
    extract.entry_context = const_cast<std::function<bool(std::uint64_t)>*>(&options.on_entry);
  }
  const StringSink why(err);
  QvxIoFailure cause{QVX_IO_CAUSE_OTHER, 0};
  // Kept in a variable because the counts are handed over on either outcome: an extraction
  // cancelled after 3 entries still reports what it did.
  const bool ok =
      io->extract_archive(NativePath(archive_path).c_str(), NativePath(base_folder).c_str(),
                          &extract, &cause, why.get()) != 0;
  if (!ok && failure != nullptr) *failure = FromModule(cause);
  if (options.counts != nullptr) {
    *options.counts = {counts.entries, counts.written, counts.unreadable_names,
                       std::move(passed_over)};
  }
  return ok;
}

bool ReadArchiveSources(std::u16string_view archive_path, const std::vector<std::u16string>& names,
                        const ArchiveSourceOptions& options,
                        std::vector<std::optional<std::string>>* found, std::string* err) {
  const QvxIoTable* io = Table(err);
  if (io == nullptr) return false;
  // A name that holds a NUL matches no entry; cut there, it could match one.
  std::vector<std::string> texts;
  std::vector<const char*> pointers;
  // Needed for correctness, not just speed: `pointers` keeps addresses into these strings, and a
  // growing vector would move them. A short string usually stores its characters inside the
  // object, so its address would go stale.
  texts.reserve(names.size());
  for (const std::u16string& name : names) {
    // A name with a NUL becomes an empty one instead of being dropped, so positions still agree:
    // with three names of which the second holds a NUL, the third is still index 2 in `pointers`
    // and in `files`.
    texts.push_back(name.find(u'\0') == std::u16string::npos ? ToUtf8(name) : std::string());
    pointers.push_back(texts.back().c_str());
  }
  const QvxIoSourceOptions source{options.max_bytes, options.any_top_folder ? 1 : 0};
  // One slot per name, in the order of `names`. A slot the module never fills stays nullopt, which
  // differs from an entry that was found with no data.
  std::vector<std::optional<std::string>> files(names.size());
  const StringSink why(err);
  const bool ok = io->read_archive_sources(
                      NativePath(archive_path).c_str(), pointers.data(), pointers.size(), &source,
                      [](void* context, size_t index, const char* data, size_t size) {
                        auto& files =
                            *static_cast<std::vector<std::optional<std::string>>*>(context);
                        // The bytes are copied while the callback runs; an index past the last
                        // name is ignored, and a second delivery for the same index replaces the
                        // first.
                        if (index < files.size()) files[index] = std::string(data, size);
                      },
                      &files, why.get()) != 0;
  // The caller's vector is replaced on success alone; after a failure it keeps its old content,
  // and files already read are dropped.
  if (ok) *found = std::move(files);
  return ok;
}

}  // namespace qvx
