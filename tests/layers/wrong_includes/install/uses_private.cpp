// Code above the platform reaching a room's private header.
#include "os2/dos/errors.h"
