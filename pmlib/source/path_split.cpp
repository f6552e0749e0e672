#include "pmlib/source/path_split.h"

#include <cstring>

#include "os2/dos.h"

namespace pmlib {
namespace {

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDots(const char* text) { return std::strcmp(text, ".") == 0 || std::strcmp(text, "..") == 0; }

bool exists(PCSZ path) {
  FILESTATUS3 status;
  return DosQueryPathInfo(path, FIL_STANDARD, &status, sizeof status) == NO_ERROR;
}

// Resolves "." and ".." components in place, never above the root; the text
// begins with a backslash and keeps a trailing one.
void resolveDots(char* dir) {
  size_t length = std::strlen(dir);
  bool trailing = length > 1 && dir[length - 1] == '\\';
  size_t out = 0;
  for (char* at = dir; *at;) {
    while (*at == '\\') ++at;
    size_t part = std::strcspn(at, "\\");
    if (part == 0) break;
    bool dot = part == 1 && at[0] == '.';
    bool dotDot = part == 2 && at[0] == '.' && at[1] == '.';
    if (dotDot) {
      while (out > 0 && dir[out - 1] != '\\') --out;
      if (out > 0) --out;
    } else if (!dot) {
      dir[out++] = '\\';
      std::memmove(dir + out, at, part);
      out += part;
    }
    at += part;
  }
  if (out == 0 || trailing) dir[out++] = '\\';
  dir[out] = '\0';
}

bool hasDots(const char* dir) {
  for (const char* at = dir; *at;) {
    size_t part = std::strcspn(at, "\\");
    if ((part == 1 && at[0] == '.') || (part == 2 && at[0] == '.' && at[1] == '.')) return true;
    at += part;
    if (*at) ++at;
  }
  return false;
}

// The directory from the drive's root: the working text itself when it
// begins with a backslash, else behind the drive's current directory.
ULONG rootedDirectory(ULONG drive, const char* text, size_t length, char* dir, ULONG size) {
  if (text[0] == '\\') {
    if (length >= size) return ERROR_FILENAME_EXCED_RANGE;
    std::memcpy(dir, text, length);
    dir[length] = '\0';
    return NO_ERROR;
  }
  char current[CCHMAXPATH] = "";
  ULONG currentSize = sizeof current;
  if (DosQueryCurrentDir(drive, reinterpret_cast<PBYTE>(current), &currentSize) != NO_ERROR)
    current[0] = '\0';
  size_t currentLength = std::strlen(current);
  bool slash = currentLength && length;
  if (1 + currentLength + slash + length >= size) return ERROR_FILENAME_EXCED_RANGE;
  dir[0] = '\\';
  std::memcpy(dir + 1, current, currentLength);
  size_t used = 1 + currentLength;
  if (slash) dir[used++] = '\\';
  std::memcpy(dir + used, text, length);
  dir[used + length] = '\0';
  return NO_ERROR;
}

}  // namespace

ULONG splitPath(PCSZ path, ULONG& drive, char* directory, char* name, ULONG size) {
  if (!path) return ERROR_INVALID_PARAMETER;
  if (std::strlen(path) >= size) return ERROR_FILENAME_EXCED_RANGE;
  PathBuffer workBuffer = pathBuffer(size), dirBuffer = pathBuffer(size);
  if (!workBuffer || !dirBuffer) return ERROR_NOT_ENOUGH_MEMORY;
  char* work = workBuffer.get();
  char* dir = dirBuffer.get();
  // Forward slashes separate as backslashes do on this file system.
  std::strcpy(work, path);
  for (char* at = work; *at; ++at)
    if (*at == '/') *at = '\\';

  bool found = exists(path);
  ULONG number = 0;
  ULONG logical = 0;
  DosQueryCurrentDisk(&number, &logical);
  size_t lastStart = std::strlen(work);
  while (lastStart > 0 && work[lastStart - 1] != '\\' && work[lastStart - 1] != ':') --lastStart;
  char* text = work;
  if (isLetter(work[0]) && work[1] == ':') {
    number = ULONG((work[0] | 0x20) - 'a' + 1);
    text = work + 2;
  }
  // The last component of a path that exists is its name; "." and ".." are
  // never names, so such a path stays all directory.
  const char* last = work + lastStart;
  bool named = found && !isDots(last);
  size_t textLength = named ? size_t(last - text) : std::strlen(text);

  ULONG rc = rootedDirectory(number, text, textLength, dir, size);
  if (rc == NO_ERROR) {
    if (hasDots(dir)) resolveDots(dir);
    std::strcpy(directory, dir);
    if (name) std::strcpy(name, named ? last : "");
    drive = number;
  }
  return rc;
}

}  // namespace pmlib
