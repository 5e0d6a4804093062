// A layer above the module that reaches behind its table, and libcurl and
// libarchive outside it; the table itself is fine here.
#include "io/io_table.h"
#include "io/extract_archive.h"
#include <curl/curl.h>
#include <archive_entry.h>
