// The encoder, which needs only the standard library and the format,
// reaching the platform's types.
#include "lzss/format.h"
#include "os2/os2def.h"
