// A room including its own headers, a dependency's and the public ones.
#include "os2/gpi/bitmap.h"
#include "os2/pm/window.h"
#include "os2/win.h"
