/*
 * Splits, joins, creates and selects paths made of a drive, a directory and a name. Splitting is
 * left to pmlib::splitPath, which works in temporary buffers of GetPathLength() bytes; joined
 * results are measured against that same length, terminating zero included, before they are
 * written. Callers' output buffers need that much room, since their sizes are not passed in.
 */
#include "pmlib/source/path.h"

#include <cstring>

#include "os2/dos.h"
#include "pmlib/source/misc.h"
#include "pmlib/source/path_split.h"

// Each output may be null. They are written only after the whole split succeeds, so a failure
// leaves them unchanged.
VOID SplitPath(PCSZ path, PULONG drive, PSZ directory, PSZ name) {
  ULONG size = GetPathLength();
  pmlib::PathBuffer dir = pmlib::pathBuffer(size), last = pmlib::pathBuffer(size);
  ULONG number = 0;
  if (dir && last && pmlib::splitPath(path, number, dir.get(), last.get(), size) == NO_ERROR) {
    if (drive) *drive = number;
    if (directory) std::strcpy(directory, dir.get());
    if (name) std::strcpy(name, last.get());
  }
}

namespace {

// Walks the directory's components from the root, creating each one that is
// missing; the growing path has room for size bytes.
ULONG createEach(ULONG drive, const char* dir, char* growing, size_t size) {
  // The drive number counts from 1 for A. Drive 3 with \A\B starts as C: and grows to C:\A, then
  // C:\A\B.
  size_t used = 2;
  growing[0] = char('@' + drive);
  growing[1] = ':';
  for (const char* at = dir; *at;) {
    if (*at == '\\') {
      ++at;  // a leading, trailing or doubled backslash
      continue;
    }
    size_t length = std::strcspn(at, "\\");
    // Counts the backslash and leaves a byte for the zero: with a size of 260 the longest path is
    // 259 characters.
    if (used + 1 + length >= size) return ERROR_FILENAME_EXCED_RANGE;
    growing[used++] = '\\';
    std::memcpy(growing + used, at, length);
    used += length;
    growing[used] = '\0';
    at += length;
    FILESTATUS3 status;
    if (DosQueryPathInfo(growing, FIL_STANDARD, &status, sizeof status) == NO_ERROR) continue;
    // The first failure ends the walk; directories created before it remain.
    if (ULONG rc = DosCreateDir(growing, nullptr)) return rc;
  }
  return NO_ERROR;
}

}  // namespace

ULONG CreatePath(PCSZ path) {
  ULONG size = GetPathLength();
  pmlib::PathBuffer dir = pmlib::pathBuffer(size), growing = pmlib::pathBuffer(size);
  ULONG drive = 0;
  ULONG rc =
      dir && growing ? pmlib::splitPath(path, drive, dir.get(), nullptr, size) : ERROR_NOT_ENOUGH_MEMORY;
  if (rc == NO_ERROR) rc = createEach(drive, dir.get(), growing.get(), size);
  return rc;
}

PSZ QualifyPath(PCSZ path, PSZ output) {
  if (!output) return output;
  ULONG size = GetPathLength();
  pmlib::PathBuffer dir = pmlib::pathBuffer(size), name = pmlib::pathBuffer(size);
  ULONG drive = 0;
  // Emptied first, so that any failure below yields the empty text. The path must therefore not
  // lie in the output buffer.
  output[0] = '\0';
  if (dir && name && pmlib::splitPath(path, drive, dir.get(), name.get(), size) == NO_ERROR) {
    size_t dirLength = std::strlen(dir.get());
    bool slash = dirLength == 0 || dir[dirLength - 1] != '\\';
    // For C:\DOS\X.TXT the sum is 2 + 4 + 1 + 5 = 12, the length without the zero.
    if (2 + dirLength + slash + std::strlen(name.get()) < size) {
      output[0] = char('@' + drive);
      output[1] = ':';
      std::strcpy(output + 2, dir.get());
      if (slash) std::strcat(output, "\\");
      std::strcat(output, name.get());
    }
  }
  return output;
}

namespace {

bool endsWithSeparator(const char* text) {
  size_t length = std::strlen(text);
  return length && (text[length - 1] == '\\' || text[length - 1] == '/');
}

}  // namespace

// A result longer than the longest path leaves the path as it was.
PSZ AppendPath(PSZ path, PCSZ component) {
  // An empty path gets no backslash, which would turn a relative component into one from the root.
  bool slash = *path && !endsWithSeparator(path);
  if (std::strlen(path) + slash + std::strlen(component) >= GetPathLength()) return path;
  if (slash) std::strcat(path, "\\");
  std::strcat(path, component);
  return path;
}

// A result longer than the longest path gives the empty text.
PSZ MergePath(ULONG drive, PCSZ directory, PCSZ name, PSZ output) {
  char prefix[3] = {char('@' + drive), ':', '\0'};
  if (!drive) prefix[0] = '\0';
  if (!directory) directory = "";
  // Without a directory the prefix decides: drive 3 and the name X give C:\X. With neither, the
  // name stands alone.
  bool slash = name && (*prefix || *directory) && !endsWithSeparator(*directory ? directory : prefix);
  size_t length = std::strlen(prefix) + std::strlen(directory) + slash + (name ? std::strlen(name) : 0);
  // The directory and name are copied after this, so neither may lie in the output buffer.
  output[0] = '\0';
  if (length >= GetPathLength()) return output;
  std::strcat(std::strcat(output, prefix), directory);
  if (slash) std::strcat(output, "\\");
  if (name) std::strcat(output, name);
  return output;
}

ULONG SetPath(PCSZ path) {
  ULONG current = 0;
  ULONG logical = 0;
  DosQueryCurrentDisk(&current, &logical);
  ULONG size = GetPathLength();
  pmlib::PathBuffer dir = pmlib::pathBuffer(size);
  ULONG drive = 0;
  ULONG rc = dir ? pmlib::splitPath(path, drive, dir.get(), nullptr, size) : ERROR_NOT_ENOUGH_MEMORY;
  // Returning here leaves the default drive alone when the path cannot be split.
  if (rc != NO_ERROR) return rc;
  // A drive that cannot be made default shows in the result of the next call.
  if (drive != current) DosSetDefaultDisk(drive);
  return DosSetCurrentDir(path);
}

BOOL IsDirectory(PCSZ spec) {
  FILEFINDBUF3 found;
  // Asks for a new search handle, which has to be closed after a successful find.
  HDIR search = HDIR_CREATE;
  ULONG count = 1;
  if (DosFindFirst(spec, &search, FILE_DIRECTORY, &found, sizeof found, &count, FIL_STANDARD) != NO_ERROR)
    return FALSE;
  DosFindClose(search);
  return TRUE;
}
