// The one place where host errno values become OS/2 return codes.
#pragma once

#include "os2/dos.h"

namespace os2::dos {

// OS/2 code for a failed host call; ENOENT means a missing file here, callers
// that know a directory is missing pass ERROR_PATH_NOT_FOUND themselves.
APIRET apiretFromErrno(int error);

// errno value for an OS/2 code, for the C runtime's calls that report through errno.
int errnoFromApiret(APIRET rc);

}  // namespace os2::dos
