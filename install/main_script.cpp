// Reading the installation script: the settings and the file sections.
#include <strings.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "install/main.h"
#include "install/misc.h"
#include "install/profile.h"

namespace {

constexpr char kSettings[] = "SETTINGS";
// Large enough for any value the profile engine keeps, so a value too long for
// its field is seen whole and refused instead of being cut.
constexpr USHORT kWideValueSize = 1024;

// Records the first reason why the script cannot be installed.
VOID RefuseScript(PCSZ format, ...) {
  if (ScriptError[0] != '\0') return;
  va_list args;
  va_start(args, format);
  vsnprintf(ScriptError, sizeof ScriptError, format, args);
  va_end(args);
}

BOOL IsPathSeparator(CHAR c) { return c == '\\' || c == '/'; }

// FALSE for a name that would leave the directory it is joined to: a drive, a
// leading separator, or a ".." component.
BOOL StaysInside(PCSZ name) {
  if (strchr(name, ':') != nullptr || IsPathSeparator(name[0])) return FALSE;
  for (PCSZ part = name; *part != '\0';) {
    size_t length = strcspn(part, "\\/");
    if (length == 2 && part[0] == '.' && part[1] == '.') return FALSE;
    part += length;
    if (*part != '\0') part++;
  }
  return TRUE;
}

// Copies an entry of the script into a field, refusing one that does not fit, or,
// for the names of what is written, one that leads outside.
BOOL TakeName(PSZ field, size_t size, PCSZ name, PCSZ section, BOOL written) {
  if (strlen(name) >= size) {
    RefuseScript("The entry '%s' in section [%s] of setup.ini is too long.", name, section);
    return FALSE;
  }
  if (written && !StaysInside(name)) {
    RefuseScript(
        "The entry '%s' in section [%s] of setup.ini would install outside the installation directory.", name,
        section);
    return FALSE;
  }
  strcpy(field, name);
  return TRUE;
}

// Refuses a name that the profile engine did not take as written: among the
// section names (null section), the key names of a section (null key), or the
// name of one key. Such a name would install a file under another name, or
// not at all.
VOID RefuseFlaw(PCSZ section, PCSZ key) {
  CHAR name[256];
  ULONG line = 0;
  SHORT kind = QueryProfileFlaw(section, key, name, sizeof name, &line);
  if (kind == PROFILE_NAME_CUT) RefuseScript("The name '%s' in setup.ini is too long.", name);
  if (kind == PROFILE_NAME_SPLIT) RefuseScript("Line %u of setup.ini is longer than 255 characters.", line);
}

// A value of the script into a VALUE_SIZE buffer; a longer one is refused.
SHORT ReadValue(PCSZ section, PCSZ key, PCSZ defaultText, PSZ value) {
  RefuseFlaw(section, key);
  CHAR wide[kWideValueSize];
  SHORT rc = GetPrivateProfileString(section, key, defaultText, wide, sizeof wide);
  if (strlen(wide) >= VALUE_SIZE) {
    RefuseScript("The value of '%s' in section [%s] of setup.ini is too long.", key, section);
    wide[VALUE_SIZE - 1] = '\0';
  }
  strcpy(value, wide);
  return rc;
}

}  // namespace

BOOL NameListSound(PCSZ names, ULONG size, PCSZ section) {
  // A reader of a name list stops at an empty name: whatever follows it would
  // be left out of an installation reported as complete.
  for (PCSZ name = names; name < names + size - 1; name += strlen(name) + 1) {
    if (*name != '\0') continue;
    if (section)
      RefuseScript("A key in section [%s] of setup.ini has no name.", section);
    else
      RefuseScript("The section [] of setup.ini has no name.");
    return FALSE;
  }
  RefuseFlaw(section, nullptr);
  return ScriptError[0] == '\0';
}

ULONG ScanDecimal(PCSZ text) {
  while (isspace((unsigned char)*text)) text++;
  BOOL negative = *text == '-';
  if (*text == '-' || *text == '+') text++;
  ULONG value = 0;
  for (; isdigit((unsigned char)*text); text++) value = value * 10 + (ULONG)(*text - '0');
  return negative ? 0u - value : value;
}

LONG GetBooleanSetting(PCSZ key, PCSZ defaultText) {
  CHAR value[VALUE_SIZE];
  ReadValue(kSettings, key, defaultText, value);
  if (isdigit((unsigned char)value[0])) return ScanDecimal(value) != 0;
  return strcasecmp(value, "TRUE") == 0;
}

VOID DoSettings(VOID) {
  CHAR value[VALUE_SIZE];
  if (ReadValue(kSettings, "RequiredSpace", "0", value) != -1) RequiredDiskSpace = ScanDecimal(value);
  Copy = GetBooleanSetting("Copy", "TRUE");
  Debug = GetBooleanSetting("Debug", "FALSE");
  Compression = GetBooleanSetting("Compression", "TRUE");
}

VOID AddFilesToList(HLST list, PCSZ section) {
  PCH keys = nullptr;
  ULONG size = 0;
  if (QueryProfileKeys(section, &keys, &size) != 0) {
    if (size != 0) RefuseScript("There is not enough memory to read section [%s] of setup.ini.", section);
    return;
  }
  FILEENTRY entry = {};
  if (!NameListSound(keys, size, section)) {
    free(keys);
    return;
  }
  if (strcasecmp(section, "BASE") != 0 &&
      !TakeName(entry.SubDirectory, sizeof entry.SubDirectory, section, section, TRUE)) {
    free(keys);
    return;
  }
  for (PCSZ key = keys; *key != '\0'; key += strlen(key) + 1) {
    CHAR value[VALUE_SIZE];
    ReadValue(section, key, "", value);
    PCSZ source = value[0] != '\0' ? value : key;
    if (!TakeName(entry.TargetName, sizeof entry.TargetName, key, section, TRUE) ||
        !TakeName(entry.SourceName, sizeof entry.SourceName, source, section, FALSE)) {
      break;
    }
    CHAR sourcePath[2 * PATH_SIZE];
    strcpy(sourcePath, SourcePath);
    JoinPath(sourcePath, entry.SourceName, sizeof sourcePath);
    entry.FileSize = (ULONG)GetFileSize(sourcePath);
    DebugMsg("For '%s', adding '%s', size %u to list\n", entry.SubDirectory, entry.TargetName,
             entry.FileSize);
    // A file left out of the list would be missing from an installation reported as complete.
    if (LstAddEntry(list, &entry, sizeof entry) == nullptr) {
      RefuseScript("There is not enough memory to read section [%s] of setup.ini.", section);
      break;
    }
  }
  free(keys);
}

VOID ReadScript(VOID) {
  PCH sections = nullptr;
  ULONG size = 0;
  if (QueryProfileApps(&sections, &size) != 0) {
    strcpy(ScriptError, "There is not enough memory to read setup.ini.");
    return;
  }
  if (!NameListSound(sections, size, nullptr)) {
    free(sections);
    return;
  }
  DoSettings();
  for (PCSZ name = sections; *name != '\0'; name += strlen(name) + 1) {
    if (strcasecmp(name, "SETTINGS") != 0) AddFilesToList(FileList, name);
  }
  free(sections);
}
