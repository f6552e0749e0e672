// The tools including what is below them.
#include "hostio/command_line.h"
#include "lzss/format.h"
#include "os2/dos.h"
#include "tools/common/command_line.h"
