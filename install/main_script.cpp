// Reading the installation script: the settings and the file sections.
#include <strings.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "install/main.h"
#include "install/misc.h"
#include "install/profile.h"

namespace {

constexpr char kSettings[] = "SETTINGS";
// A list of names the profile engine allocated for its caller.
using NameList = std::unique_ptr<CHAR, decltype(&std::free)>;
// Large enough for any value the profile engine keeps, so a value too long for
// its field is seen whole and refused instead of being cut.
constexpr USHORT kWideValueSize = 1024;

// Records the first reason why the script cannot be installed.
VOID refuseScript(PCSZ format, ...) {
  if (ScriptError[0] != '\0') return;
  va_list args;
  va_start(args, format);
  vsnprintf(ScriptError, sizeof ScriptError, format, args);
  va_end(args);
}

BOOL isPathSeparator(CHAR c) { return c == '\\' || c == '/'; }

// FALSE for a name that would leave the directory it is joined to: a drive, a
// leading separator, or a ".." component.
BOOL staysInside(PCSZ name) {
  if (strchr(name, ':') != nullptr || isPathSeparator(name[0])) return FALSE;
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
BOOL takeName(PSZ field, size_t size, PCSZ name, PCSZ section, BOOL written) {
  if (strlen(name) >= size) {
    refuseScript("The entry '%s' in section [%s] of setup.ini is too long.", name, section);
    return FALSE;
  }
  if (written && !staysInside(name)) {
    refuseScript(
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
// not at all. A line cut at a zero byte counts among the section names: what
// it held is not known.
VOID refuseFlaw(PCSZ section, PCSZ key) {
  CHAR name[256];
  ULONG line = 0;
  SHORT kind = queryProfileFlaw(section, key, name, sizeof name, &line);
  if (kind == PROFILE_NAME_CUT) refuseScript("The name '%s' in setup.ini is too long.", name);
  if (kind == PROFILE_NAME_SPLIT) refuseScript("Line %u of setup.ini is longer than 255 characters.", line);
  if (kind == PROFILE_LINE_ZERO) refuseScript("Line %u of setup.ini holds a zero byte.", line);
}

// A value of the script into a VALUE_SIZE buffer; a longer one is refused.
SHORT readValue(PCSZ section, PCSZ key, PCSZ defaultText, PSZ value) {
  refuseFlaw(section, key);
  CHAR wide[kWideValueSize];
  SHORT rc = GetPrivateProfileString(section, key, defaultText, wide, sizeof wide);
  if (strlen(wide) >= VALUE_SIZE) {
    refuseScript("The value of '%s' in section [%s] of setup.ini is too long.", key, section);
    wide[VALUE_SIZE - 1] = '\0';
  }
  strcpy(value, wide);
  return rc;
}

}  // namespace

BOOL nameListSound(PCSZ names, ULONG size, PCSZ section) {
  // A reader of a name list stops at an empty name: whatever follows it would
  // be left out of an installation reported as complete.
  for (PCSZ name = names; name < names + size - 1; name += strlen(name) + 1) {
    if (*name != '\0') continue;
    if (section)
      refuseScript("A key in section [%s] of setup.ini has no name.", section);
    else
      refuseScript("The section [] of setup.ini has no name.");
    return FALSE;
  }
  refuseFlaw(section, nullptr);
  return ScriptError[0] == '\0';
}

ULONG scanDecimal(PCSZ text) {
  while (isspace((unsigned char)*text)) text++;
  BOOL negative = *text == '-';
  if (*text == '-' || *text == '+') text++;
  ULONG value = 0;
  for (; isdigit((unsigned char)*text); text++) value = value * 10 + (ULONG)(*text - '0');
  return negative ? 0u - value : value;
}

LONG GetBooleanSetting(PCSZ key, PCSZ defaultText) {
  CHAR value[VALUE_SIZE];
  readValue(kSettings, key, defaultText, value);
  if (isdigit((unsigned char)value[0])) return scanDecimal(value) != 0;
  return strcasecmp(value, "TRUE") == 0;
}

VOID DoSettings(VOID) {
  CHAR value[VALUE_SIZE];
  if (readValue(kSettings, "RequiredSpace", "0", value) != -1) RequiredDiskSpace = scanDecimal(value);
  Copy = GetBooleanSetting("Copy", "TRUE");
  Debug = GetBooleanSetting("Debug", "FALSE");
  Compression = GetBooleanSetting("Compression", "TRUE");
}

VOID AddFilesToList(HLST list, PCSZ section) {
  PCH names = nullptr;
  ULONG size = 0;
  if (QueryProfileKeys(section, &names, &size) != 0) {
    if (size != 0) refuseScript("There is not enough memory to read section [%s] of setup.ini.", section);
    return;
  }
  const NameList keys(names, &std::free);
  FILEENTRY entry = {};
  if (!nameListSound(keys.get(), size, section)) return;
  if (strcasecmp(section, "BASE") != 0 &&
      !takeName(entry.SubDirectory, sizeof entry.SubDirectory, section, section, TRUE)) {
    return;
  }
  for (PCSZ key = keys.get(); *key != '\0'; key += strlen(key) + 1) {
    CHAR value[VALUE_SIZE];
    readValue(section, key, "", value);
    PCSZ source = value[0] != '\0' ? value : key;
    if (!takeName(entry.TargetName, sizeof entry.TargetName, key, section, TRUE) ||
        !takeName(entry.SourceName, sizeof entry.SourceName, source, section, FALSE)) {
      break;
    }
    CHAR sourcePath[2 * PATH_SIZE];
    strcpy(sourcePath, SourcePath);
    joinPath(sourcePath, entry.SourceName, sizeof sourcePath);
    entry.FileSize = (ULONG)GetFileSize(sourcePath);
    DebugMsg("For '%s', adding '%s', size %u to list\n", entry.SubDirectory, entry.TargetName,
             entry.FileSize);
    // A file left out of the list would be missing from an installation reported as complete.
    if (LstAddEntry(list, &entry, storedEntrySize(&entry)) == nullptr) {
      refuseScript("There is not enough memory to read section [%s] of setup.ini.", section);
      break;
    }
  }
}

VOID readScript(VOID) {
  PCH names = nullptr;
  ULONG size = 0;
  if (QueryProfileApps(&names, &size) != 0) {
    strcpy(ScriptError, "There is not enough memory to read setup.ini.");
    return;
  }
  const NameList sections(names, &std::free);
  if (!nameListSound(sections.get(), size, nullptr)) return;
  DoSettings();
  for (PCSZ name = sections.get(); *name != '\0'; name += strlen(name) + 1) {
    if (strcasecmp(name, "SETTINGS") != 0) AddFilesToList(FileList, name);
  }
}
