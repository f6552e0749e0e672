// A lower room including the window manager's public header for its error
// codes, which have a header of their own.
#include "os2/win.h"
