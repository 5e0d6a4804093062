// A lower layer that reaches up, and Qt below the front ends.
#include "keywords/scan_text.h"
#include <QString>
