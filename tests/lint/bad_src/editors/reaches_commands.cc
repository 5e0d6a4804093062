// A folder of the floor below may not use the commands built on it.
#include "commands/editor_input.h"
