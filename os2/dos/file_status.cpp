/*
 * Converts a host file's status into the dates, sizes and attribute bits that OS/2 records hold.
 * queryFileStatus makes the host call and hands the result to fileStatusFrom, which can also be
 * given a status taken elsewhere; copyTo then moves the fields into a FILESTATUS3. Values outside
 * the range of the OS/2 fields are clamped, not wrapped.
 */
#include "os2/dos/file_status.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>

#include "os2/dos/errors.h"

namespace os2::dos {

namespace {

// A file of 5 GiB reports 0xFFFFFFFF; a plain cast would make it 1 GiB.
ULONG saturate(unsigned long long value) { return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : ULONG(value); }

}  // namespace

void toOs2Time(long long seconds, FDATE& date, FTIME& time) {
  time_t when = time_t(seconds);
  struct tm local {};
  localtime_r(&when, &local);
  int year = local.tm_year + 1900;
  if (year < 1980) {
    date = {1, 1, 0};
    time = {0, 0, 0};
    return;
  }
  // The year is stored as an offset from 1980 up to 127, so times after 2107 become its last
  // representable moment, 23:59:58 on 31 December.
  if (year > 1980 + 127) {
    date = {31, 12, 127};
    time = {29, 59, 23};
    return;
  }
  date.day = USHORT(local.tm_mday);
  date.month = USHORT(local.tm_mon + 1);
  date.year = USHORT(year - 1980);
  // Seconds are kept in steps of two and rounded down: 37 is stored as 18, which reads back as 36.
  time.twosecs = USHORT(local.tm_sec / 2);
  time.minutes = USHORT(local.tm_min);
  time.hours = USHORT(local.tm_hour);
}

APIRET queryFileStatus(const std::string& hostPath, FileStatus& out) {
  struct statx info {};
  if (statx(AT_FDCWD, hostPath.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
    return apiretFromErrno(errno);
  fileStatusFrom(info, out);
  return NO_ERROR;
}

void fileStatusFrom(const struct statx& info, FileStatus& out) {
  out = FileStatus{};
  // Not every file system records a creation time; the last write stands in for it then.
  long long created = (info.stx_mask & STATX_BTIME) ? info.stx_btime.tv_sec : info.stx_mtime.tv_sec;
  toOs2Time(created, out.creationDate, out.creationTime);
  toOs2Time(info.stx_atime.tv_sec, out.accessDate, out.accessTime);
  toOs2Time(info.stx_mtime.tv_sec, out.writeDate, out.writeTime);
  bool directory = S_ISDIR(info.stx_mode);
  // Directories keep the zero sizes set by the reset above.
  if (!directory) {
    out.size = saturate(info.stx_size);
    // stx_blocks counts 512-byte units whatever the file system's block size, so a sparse file may
    // show less allocated than its size.
    out.allocated = saturate(info.stx_blocks * 512ull);
  }
  out.attributes = directory ? FILE_DIRECTORY : FILE_ARCHIVED;
  if ((info.stx_mode & 0222) == 0) out.attributes |= FILE_READONLY;
}

void copyTo(const FileStatus& status, FILESTATUS3& out) {
  out.fdateCreation = status.creationDate;
  out.ftimeCreation = status.creationTime;
  out.fdateLastAccess = status.accessDate;
  out.ftimeLastAccess = status.accessTime;
  out.fdateLastWrite = status.writeDate;
  out.ftimeLastWrite = status.writeTime;
  out.cbFile = status.size;
  out.cbFileAlloc = status.allocated;
  out.attrFile = status.attributes;
}

}  // namespace os2::dos
