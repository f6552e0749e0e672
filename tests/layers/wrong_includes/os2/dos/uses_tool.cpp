// The platform reaching into the tools above it.
#include "tools/common/command_line.h"
