// The whole OS/2 platform interface.
#pragma once

#include "os2/crt.h"
#include "os2/dos.h"
#include "os2/gpi.h"
#include "os2/memory.h"
#include "os2/os2def.h"
#include "os2/res.h"
#include "os2/shl.h"
#include "os2/win.h"
#include "os2/wp.h"
