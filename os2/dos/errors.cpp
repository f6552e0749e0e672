/*
 * Translates between host errno values and OS/2 return codes with two independent switches.
 * Several errno values share one OS/2 code, so a round trip may not give back the first value:
 * EPERM becomes ERROR_ACCESS_DENIED, which becomes EACCES. Values without a case fall to
 * ERROR_GEN_FAILURE in one direction and EINVAL in the other.
 */
#include "os2/dos/errors.h"

#include <cerrno>

namespace os2::dos {

APIRET apiretFromErrno(int error) {
  switch (error) {
    case 0:
      return NO_ERROR;
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP:
      return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EROFS:
    // DosCreateDir gives this code for a name that exists, so a mkdir that loses a race for the
    // name reports the same.
    case EEXIST:
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case ENODEV:
      return ERROR_INVALID_DRIVE;
    case ENXIO:
      return ERROR_OPEN_FAILED;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case EBUSY:
    case ETXTBSY:
      return ERROR_SHARING_VIOLATION;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case EINTR:
      return ERROR_INTERRUPT;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ERROR_DISK_FULL;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EIO:
    case ENOMEDIUM:
      return ERROR_NOT_READY;
    default:
      return ERROR_GEN_FAILURE;
  }
}

int errnoFromApiret(APIRET rc) {
  switch (rc) {
    case NO_ERROR:
      return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    // Not the inverse of the switch above: EIO and ENOMEDIUM become ERROR_NOT_READY, but that code
    // comes back as ENOENT.
    case ERROR_NOT_READY:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
      return EACCES;
    case ERROR_INVALID_DRIVE:
      return ENODEV;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
      return ENOMEM;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_OPEN_FAILED:
      return ENXIO;
    default:
      return EINVAL;
  }
}

}  // namespace os2::dos
