// A module of this build whose table has one empty entry, for the loading
// test: its size and version are right, so only the check of the entries
// can refuse it, and the empty one (the unpacking) would crash its caller.
#include "io/io_table.h"

namespace {

// Every entry but one points somewhere; none is called by a loader that
// refuses the table.
int StartNetwork() { return 0; }
void StopNetwork() {}
int FetchToFile(const char*, const char*, const QvxIoFetchOptions*, QvxIoFailure*,
                const QvxIoSink*) {
  return 0;
}
int CheckZipArchive(const char*, const QvxIoSink*) { return 0; }
int ReadArchiveSources(const char*, const char* const*, size_t, const QvxIoSourceOptions*,
                       void (*)(void*, size_t, const char*, size_t), void*, const QvxIoSink*) {
  return 0;
}
int WriteZip(const QvxIoZipMember*, size_t, int64_t, const QvxIoSink*, const QvxIoSink*) {
  return 0;
}

QvxIoTable MakeTable() {
  QvxIoTable table{};
  table.struct_size = sizeof(QvxIoTable);
  table.interface_version = QVX_IO_INTERFACE_VERSION;
  table.start_network = &StartNetwork;
  table.stop_network = &StopNetwork;
  table.fetch_to_file = &FetchToFile;
  table.check_zip_archive = &CheckZipArchive;
  table.extract_archive = nullptr;
  table.read_archive_sources = &ReadArchiveSources;
  table.write_zip = &WriteZip;
  return table;
}

const QvxIoTable kTable = MakeTable();

}  // namespace

// The getter has the loader's one getter type, const void* (void).
extern "C" __attribute__((visibility("default"))) const void* qvx_io_table() { return &kTable; }
