// A lower room's public header including a higher room's.
#pragma once

#include "os2/win.h"
