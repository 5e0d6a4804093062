// The commands stand above keywords, retrieval and editors and below the
// front ends, and have no Qt of their own.
#include "editors/follow_download.h"
#include "shell/main_window.h"
#include <QString>
