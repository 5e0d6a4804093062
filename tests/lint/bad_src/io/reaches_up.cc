// The module that reaches up; libarchive and libcurl are its own.
#include <archive.h>
#include <curl/curl.h>
#include "retrieval/download_archive.h"
#include "base/file_io.h"
