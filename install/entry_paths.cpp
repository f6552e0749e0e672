// The paths of a list entry: its target directory, its target and its source.
#include <cstring>

#include "install/main.h"

namespace {

// Joins into a path buffer; FALSE when the path does not fit.
BOOL joinFits(PSZ path, PCSZ base, PCSZ name) {
  size_t length = strlen(base);
  BOOL slash = length == 0 || base[length - 1] != '\\';
  if (length + (slash ? 1 : 0) + strlen(name) >= PATH_SIZE) return FALSE;
  strcpy(path, base);
  if (slash) strcat(path, "\\");
  strcat(path, name);
  return TRUE;
}

BOOL targetDirectory(PSZ directory, PCSZ installDirectory, PCSZ subDirectory) {
  if (subDirectory[0] == '\0') {
    if (strlen(installDirectory) >= PATH_SIZE) return FALSE;
    strcpy(directory, installDirectory);
    return TRUE;
  }
  // Joined with a backslash even when the installation directory ends with one.
  if (strlen(installDirectory) + 1 + strlen(subDirectory) >= PATH_SIZE) return FALSE;
  strcpy(directory, installDirectory);
  strcat(directory, "\\");
  strcat(directory, subDirectory);
  return TRUE;
}

}  // namespace

BOOL entryPaths(PFILEENTRY entry, PCSZ installDirectory, PSZ directory, PSZ target, PSZ source) {
  return targetDirectory(directory, installDirectory, entry->SubDirectory) &&
         joinFits(target, directory, entry->TargetName) && joinFits(source, SourcePath, entry->SourceName);
}
