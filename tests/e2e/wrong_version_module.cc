// A module of another build, for the loading test: it exports the table's
// getter, but its table says another interface version. The loader must
// refuse it before calling anything in it; every entry here would crash.
#include "io/io_table.h"

namespace {

QvxIoTable MakeTable() {
  QvxIoTable table{};
  table.struct_size = sizeof(QvxIoTable);
  table.interface_version = QVX_IO_INTERFACE_VERSION + 1;
  return table;
}

const QvxIoTable kTable = MakeTable();

}  // namespace

// The getter has the loader's one getter type, const void* (void), so that
// the call through it is a call of the function as defined.
extern "C" __attribute__((visibility("default"))) const void* qvx_io_table() { return &kTable; }
