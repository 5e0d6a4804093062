/* The program's module, libqvxkeywords-io.so: all the code that needs
 * libcurl or libarchive, loaded on its first use so that both programs start
 * without those libraries and the thirty they bring in.
 *
 * This header is the module's whole face. The module hands out one table of
 * functions; only plain C types cross it (C strings, byte buffers, function
 * pointers with a context pointer), so a module of another build or compiler
 * can be told apart and refused instead of being called wrongly. The table
 * starts with its own size and an interface version, which the loader checks
 * (base/load_module.h) before anything else is read from it. A change to any
 * function or struct below raises QVX_IO_INTERFACE_VERSION.
 *
 * Paths are UTF-8 file-system names ("/" separates; an empty name names
 * nothing). Every function that can fail returns 1 when done and 0 on
 * failure, and then passes one plain lower-case line to `err` when given. */
#ifndef QVX_IO_IO_TABLE_H_
#define QVX_IO_IO_TABLE_H_

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QVX_IO_MODULE_FILE "libqvxkeywords-io.so"
#define QVX_IO_TABLE_SYMBOL "qvx_io_table"
#define QVX_IO_INTERFACE_VERSION 2u

/* Receives bytes: a failure line, a file's data, an archive being written.
 * `put` may be called several times; the pieces follow each other. */
typedef struct QvxIoSink {
  void (*put)(void* context, const char* data, size_t size);
  void* context;
} QvxIoSink;

/* Why a fetch or an unpacking failed, as far as a caller acts on it: each
 * cause asks for another next step. The failure line says the same in
 * words; no caller reads that line to learn the cause. */
enum {
  QVX_IO_CAUSE_OTHER = 0,       /* anything below does not fit */
  QVX_IO_CAUSE_CANCELLED,       /* the progress callback stopped it */
  QVX_IO_CAUSE_BAD_ADDRESS,     /* not a web address (http, https) libcurl can use */
  QVX_IO_CAUSE_CANNOT_RESOLVE,  /* the server's name is not known */
  QVX_IO_CAUSE_CANNOT_CONNECT,  /* the server refused the connection or can't be reached */
  QVX_IO_CAUSE_NO_ANSWER,       /* no connection, or no data, within the time limits */
  QVX_IO_CAUSE_CONNECTION_LOST, /* the reply broke off */
  QVX_IO_CAUSE_TLS,             /* the secure connection: handshake or certificate */
  QVX_IO_CAUSE_HTTP_STATUS,     /* the server answered with an error status */
  QVX_IO_CAUSE_DISK_FULL,       /* no space left, or over the disk quota */
  QVX_IO_CAUSE_FILE,            /* a file could not be made or written (not for room) */
  QVX_IO_CAUSE_NOT_ZIP,         /* the file is no ZIP archive, or a damaged one */
};

/* The cause of a failure, filled in by a call that fails. */
typedef struct QvxIoFailure {
  int cause;        /* one of QVX_IO_CAUSE_* */
  long http_status; /* the status with QVX_IO_CAUSE_HTTP_STATUS, else 0 */
} QvxIoFailure;

/* Where a transfer stands. */
typedef struct QvxIoProgress {
  int64_t received;        /* bytes of the reply body stored so far */
  int64_t total;           /* the body's announced length; -1: unknown */
  double bytes_per_second; /* average rate of the transfer so far */
} QvxIoProgress;

typedef struct QvxIoFetchOptions {
  const char* ca_file;          /* extra trusted certificates (PEM); NULL or "": the system's */
  long stall_seconds;           /* abort below 1 byte/s for this long */
  long connect_timeout_seconds; /* connecting and the TLS handshake together */
  /* Called on every piece of the body and at least once a second meanwhile;
   * returning 0 cancels the transfer at once. NULL: no progress. */
  int (*on_progress)(void* context, const QvxIoProgress* progress);
  void* progress_context;
} QvxIoFetchOptions;

typedef struct QvxIoExtractCounts {
  uint64_t entries;          /* entries handled: written, made or passed over */
  uint64_t written;          /* files written and folders made */
  uint64_t unreadable_names; /* passed over: the header's name can't be read */
} QvxIoExtractCounts;

typedef struct QvxIoExtractOptions {
  /* Called after each entry, and between the blocks of a large entry's data,
   * with the number of entries handled so far; 0 stops the unpacking. NULL:
   * never stopped. */
  int (*on_entry)(void* context, uint64_t entries_done);
  void* entry_context;
  /* Called for each entry passed over because its data can't be read or
   * would expand past the bound, or because its file is write-protected,
   * with the entry's name and the reason. NULL: not told. */
  void (*on_passed_over)(void* context, const char* name, const char* reason);
  void* passed_over_context;
  /* The settings file in use (NULL or "": none): never replaced. */
  const char* settings_file;
  /* File names (the last part of a path) that no entry may write anywhere in
   * the tree, matched exactly: the download's lock file. The program's
   * temporary files (base/temporary_files.h) are never written either. */
  const char* const* kept_names;
  size_t kept_count;
  /* When not NULL, receives the counts, also of an unpacking that stopped. */
  QvxIoExtractCounts* counts;
} QvxIoExtractOptions;

typedef struct QvxIoSourceOptions {
  size_t max_bytes;   /* an entry whose data grows beyond this is not taken */
  int any_top_folder; /* compare names without their first part */
} QvxIoSourceOptions;

typedef struct QvxIoZipMember {
  const char* name; /* the path inside the archive, UTF-8 */
  const char* data;
  size_t size;
} QvxIoZipMember;

typedef struct QvxIoTable {
  uint32_t struct_size;       /* sizeof(QvxIoTable) of the module's build */
  uint32_t interface_version; /* QVX_IO_INTERFACE_VERSION of the module's build */

  /* libcurl's global state, started once per run (a failed start is tried
   * again) and released at the program's end. */
  int (*start_network)(void);
  void (*stop_network)(void);

  /* What each of the next five does, and how it fails, is written once:
   * beside the C++ call the programs make of it (retrieval/fetch_to_file.h,
   * retrieval/check_zip_archive.h, retrieval/extract_archive.h,
   * retrieval/read_archive_sources.h), and write_zip's in io/write_zip.h,
   * since editors/ calls it through this table. `failure`, when not NULL,
   * gets the cause of a failure. */
  int (*fetch_to_file)(const char* url, const char* path, const QvxIoFetchOptions* options,
                       QvxIoFailure* failure, const QvxIoSink* err);

  int (*check_zip_archive)(const char* path, const QvxIoSink* err);

  /* `base_folder` is a name ending with "/", or "" for the working directory. */
  int (*extract_archive)(const char* archive, const char* base_folder,
                         const QvxIoExtractOptions* options, QvxIoFailure* failure,
                         const QvxIoSink* err);

  /* Each name with a readable entry is given to `found` with its index. */
  int (*read_archive_sources)(const char* archive, const char* const* names, size_t count,
                              const QvxIoSourceOptions* options,
                              void (*found)(void* context, size_t index, const char* data,
                                            size_t size),
                              void* found_context, const QvxIoSink* err);

  /* `mtime` in seconds since 1970; the archive is given to `out`. */
  int (*write_zip)(const QvxIoZipMember* members, size_t count, int64_t mtime, const QvxIoSink* out,
                   const QvxIoSink* err);
} QvxIoTable;

/* The module's one exported function. */
typedef const QvxIoTable* (*QvxIoTableGetter)(void);

#ifdef __cplusplus
}  // extern "C"

#include <string>

#include "base/load_module.h"

namespace qvx {

// The module's table, loading and checking the module on the first call;
// null, with *err set to "cannot load libqvxkeywords-io.so: REASON", when
// it is missing, cut short, of another build or interface version.
inline const QvxIoTable* LoadIoTable(std::string* err) {
  return LoadModuleTable<QvxIoTable>(QVX_IO_MODULE_FILE, QVX_IO_TABLE_SYMBOL,
                                     QVX_IO_INTERFACE_VERSION, err);
}

}  // namespace qvx
#endif

#endif  // QVX_IO_IO_TABLE_H_
