// A sub-folder that reaches up into its own folder and into a front end;
// its own part, the layers below and Qt Core are fine here.
#include "editors/syntax_file.h"
#include "shell/main_window.h"
#include "editors/syntax/patterns.h"
#include "base/text_codec.h"
#include <QString>
