// A lower room reaching into a room above it.
#include "os2/pm/window.h"
