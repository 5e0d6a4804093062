// A module of this build whose table has one empty entry, for the loading
// test: its size and version are right, so only the check of the entries
// can refuse it, and the empty one (the unpacking) would crash its caller.
#include "io/io_table.h"

namespace {

int Refused() { return 0; }

QvxIoTable MakeTable() {
  QvxIoTable table{};
  table.struct_size = sizeof(QvxIoTable);
  table.interface_version = QVX_IO_INTERFACE_VERSION;
  // Every entry but one points somewhere; none is called by a loader that
  // refuses the table.
  table.start_network = &Refused;
  table.stop_network = reinterpret_cast<void (*)()>(&Refused);
  table.fetch_to_file = reinterpret_cast<decltype(table.fetch_to_file)>(&Refused);
  table.check_zip_archive = reinterpret_cast<decltype(table.check_zip_archive)>(&Refused);
  table.extract_archive = nullptr;
  table.read_archive_sources = reinterpret_cast<decltype(table.read_archive_sources)>(&Refused);
  table.write_zip = reinterpret_cast<decltype(table.write_zip)>(&Refused);
  return table;
}

const QvxIoTable kTable = MakeTable();

}  // namespace

// The getter has the loader's one getter type, const void* (void).
extern "C" __attribute__((visibility("default"))) const void* qvx_io_table() { return &kTable; }
