// Host file status in OS/2 terms: dates, times, sizes, attributes.
#pragma once

#include <sys/stat.h>

#include <string>

#include "os2/dos.h"

namespace os2::dos {

// The fields shared by FILESTATUS3 and FILEFINDBUF3.
struct FileStatus {
  FDATE creationDate{}, accessDate{}, writeDate{};
  FTIME creationTime{}, accessTime{}, writeTime{};
  ULONG size = 0;       // saturates at 4 GiB - 1
  ULONG allocated = 0;  // likewise
  ULONG attributes = 0;
};

// Follows symbolic links. Returns the OS/2 code of a failure.
APIRET queryFileStatus(const std::string& hostPath, FileStatus& out);
// The same from a status taken already (with STATX_BASIC_STATS | STATX_BTIME).
void fileStatusFrom(const struct statx& info, FileStatus& out);

// Local time as OS/2 stores it; times before 1980 become 1 January 1980.
void toOs2Time(long long seconds, FDATE& date, FTIME& time);

void copyTo(const FileStatus& status, FILESTATUS3& out);

}  // namespace os2::dos
