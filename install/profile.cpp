#include "install/profile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "os2/crt.h"
#include "pmlib/source/list.h"

namespace {

constexpr size_t kNameField = 64;  // a name and its zero
constexpr size_t kNameMax = kNameField - 1;
constexpr int kPiece = 256;  // a line is read in pieces of up to 255 characters
constexpr SHORT kNoMemory = 8;
constexpr SHORT kReadError = 32;
constexpr SHORT kMissing = -1;

// Both kinds of entry begin with their name, so an entry address is also the
// address of its name text.
struct AppEntry {
  char name[kNameField];
  HLST keys;
};

// A key entry is its name field with the value's text directly behind it.
char* keyValue(PVOID keyEntry) { return static_cast<char*>(keyEntry) + kNameField; }

HLST AppList = nullptr;

// The first name of the file that did not fit its field, as read; empty when
// every name fit.
char CutName[kPiece];

// Names are stored cut to 63 characters; the first one cut is remembered so
// that a caller can refuse a file whose names it must take whole.
void noteCut(const char* name) {
  if (CutName[0] == '\0' && std::strlen(name) > kNameMax) std::snprintf(CutName, sizeof CutName, "%s", name);
}

char foldLetter(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// List callback: 0 on a match, so LstEnumerate stops at the first entry of
// that name. Only the first 63 characters of the wanted name count, as only
// those are stored.
LONG CmpStr(PVOID entry, PVOID wanted) {
  const char* name = static_cast<const char*>(entry);
  const char* want = static_cast<const char*>(wanted);
  for (size_t i = 0; i < kNameMax; ++i) {
    if (foldLetter(name[i]) != foldLetter(want[i])) return 1;
    if (name[i] == '\0') return 0;
  }
  return 0;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

char* KillWhiteSpace(char* text) {
  size_t lead = 0;
  while (isBlank(text[lead])) ++lead;
  if (lead) std::memmove(text, text + lead, std::strlen(text + lead) + 1);
  for (size_t end = std::strlen(text); end > 0 && isBlank(text[end - 1]); --end) text[end - 1] = '\0';
  return text;
}

// Copies a name into a zero-filled name field, cut to 63 characters.
void setName(char* field, const char* name) {
  std::memset(field, 0, kNameField);
  std::strncpy(field, name, kNameMax);
}

// Copies text into a buffer of the given size, cut to size - 1 characters.
void copyCut(char* buffer, USHORT size, const char* text) {
  if (!buffer || size == 0) return;
  size_t length = strnlen(text, size - 1);
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
}

PVOID findApp(PCSZ name) { return name ? LstEnumerate(AppList, CmpStr, const_cast<char*>(name)) : nullptr; }
HLST keysOf(PVOID app) { return static_cast<AppEntry*>(app)->keys; }

// Adds a key entry at the end of the key list; the key entry's temporary
// block is freed as soon as the list holds its copy. Null when memory ran out.
PVOID addKey(HLST keys, PCSZ name, PCSZ value) {
  size_t size = kNameField + std::strlen(value) + 1;
  auto* block = static_cast<char*>(std::malloc(size));
  if (!block) return nullptr;
  setName(block, name);
  std::strcpy(block + kNameField, value);
  PVOID entry = LstAddEntry(keys, block, ULONG(size));
  std::free(block);
  return entry;
}

// Adds a section with an empty key list at the end of AppList; null when
// memory ran out, and then nothing is left behind.
AppEntry* addApp(PCSZ name) {
  AppEntry app;
  setName(app.name, name);
  if (LstOpen(&app.keys) != 0) return nullptr;
  auto* entry = static_cast<AppEntry*>(LstAddEntry(AppList, &app, sizeof app));
  if (!entry) LstClose(app.keys);
  return entry;
}

LONG closeKeys(PVOID app, PVOID) {
  LstClose(keysOf(app));
  return 1;
}

void releaseProfile() {
  CutName[0] = '\0';
  LstEnumerate(AppList, closeKeys, nullptr);
  LstClose(AppList);
  AppList = nullptr;
}

// One piece of a line, already cut at its line feed. A section header makes
// its key list the current one. 0, or 8 when a section or key could not be
// stored.
SHORT readLine(char* line, HLST& keys) {
  if (line[0] == '\0' || line[0] == ' ') return 0;
  if (line[0] == '[') {
    char* name = line + 1;
    if (char* close = std::strchr(name, ']')) *close = '\0';
    noteCut(name);
    AppEntry* app = addApp(name);
    if (!app) return kNoMemory;
    keys = app->keys;
    return 0;
  }
  char* equals = std::strchr(line, '=');
  // Key lines in front of the first header have no section and are passed over.
  if (!equals || !keys) return 0;
  *equals = '\0';
  noteCut(KillWhiteSpace(line));
  return addKey(keys, line, KillWhiteSpace(equals + 1)) ? 0 : kNoMemory;
}

LONG SaveKey(PVOID key, PVOID file) {
  std::fprintf(static_cast<FILE*>(file), "%s=%s\n", static_cast<char*>(key), keyValue(key));
  return 1;
}

LONG SaveApp(PVOID app, PVOID file) {
  std::fprintf(static_cast<FILE*>(file), "\n[%s]\n", static_cast<AppEntry*>(app)->name);
  LstEnumerate(keysOf(app), SaveKey, file);
  return 1;
}

// List callbacks for name lists, used by every listing operation: one adds
// the size of an entry's name and its zero to a total, the other copies the
// name and its zero to a write position and moves the position on.
LONG GetReqBufLen(PVOID entry, PVOID total) {
  *static_cast<ULONG*>(total) += ULONG(std::strlen(static_cast<char*>(entry)) + 1);
  return 1;
}

LONG BuildASCIIZBuf(PVOID entry, PVOID position) {
  char*& at = *static_cast<char**>(position);
  size_t size = std::strlen(static_cast<char*>(entry)) + 1;
  std::memcpy(at, entry, size);
  at += size;
  return 1;
}

ULONG nameListSize(HLST list) {
  ULONG total = 0;
  LstEnumerate(list, GetReqBufLen, &total);
  return total + 1;
}

void writeNameList(HLST list, char* buffer) {
  char* at = buffer;
  LstEnumerate(list, BuildASCIIZBuf, &at);
  *at = '\0';
}

// The name list of a list into the caller's buffer, when it fits.
SHORT getNameList(HLST list, PCH buffer, USHORT size) {
  if (!buffer || nameListSize(list) > size) return kMissing;
  writeNameList(list, buffer);
  return 0;
}

SHORT allocNameList(HLST list, PCH* buffer, PULONG size) {
  *size = nameListSize(list);
  *buffer = static_cast<PCH>(std::malloc(*size));
  if (!*buffer) return kNoMemory;
  writeNameList(list, *buffer);
  return 0;
}

}  // namespace

SHORT OpenProfile(PCSZ fileName) {
  if (!fileName || !*fileName) return kMissing;
  releaseProfile();
  if (LstOpen(&AppList) != 0) return kNoMemory;
  FILE* file = os2::fopen(fileName, "r");
  if (!file) return 0;
  char line[kPiece];
  HLST keys = nullptr;
  SHORT result = 0;
  while (result == 0 && std::fgets(line, sizeof line, file)) {
    if (char* end = std::strchr(line, '\n')) *end = '\0';
    result = readLine(line, keys);
  }
  if (result == 0 && std::ferror(file)) result = kReadError;
  std::fclose(file);
  return result;
}

SHORT CloseProfile(PCSZ) {
  releaseProfile();
  return 0;
}

SHORT SaveProfile(PCSZ fileName) {
  // Written beside the file and put in its place only when whole; a link there is replaced.
  FILE* file = fileName ? os2::openReplacement(fileName, "w") : nullptr;
  if (!file) return 1;
  LstEnumerate(AppList, SaveApp, file);
  if (std::ferror(file)) {
    std::fclose(file);  // drops what was written
    return 1;
  }
  return os2::commitReplacement(file) != 0 ? 1 : 0;
}

SHORT GetPrivateProfileString(PCSZ section, PCSZ key, PCSZ defaultText, PCH buffer, USHORT size) {
  copyCut(buffer, size, defaultText ? defaultText : "");
  if (!section) return getNameList(AppList, buffer, size);
  PVOID app = findApp(section);
  if (!app) return kMissing;
  if (!key) return getNameList(keysOf(app), buffer, size);
  PVOID entry = LstEnumerate(keysOf(app), CmpStr, const_cast<char*>(key));
  if (!entry) return kMissing;
  copyCut(buffer, size, keyValue(entry));
  return 0;
}

SHORT WritePrivateProfileString(PCSZ section, PCSZ key, PCSZ value) {
  if (!AppList || !section) return kMissing;
  PVOID app = findApp(section);
  if (!app) {
    if (!key || !value) return kMissing;
    AppEntry* added = addApp(section);
    if (!added) return kNoMemory;
    if (!addKey(added->keys, key, value)) {
      LstClose(added->keys);
      LstRemoveEntry(AppList, added);
      return kNoMemory;
    }
    return 0;
  }
  HLST keys = keysOf(app);
  if (!key) {
    LstClose(keys);
    LstRemoveEntry(AppList, app);
    return 0;
  }
  PVOID entry = LstEnumerate(keys, CmpStr, const_cast<char*>(key));
  if (!entry) {
    if (!value) return kMissing;
    return addKey(keys, key, value) ? 0 : kNoMemory;
  }
  if (!value) {
    LstRemoveEntry(keys, entry);
    return 0;
  }
  if (std::strlen(value) <= std::strlen(keyValue(entry))) {
    std::strcpy(keyValue(entry), value);
    return 0;
  }
  // A longer value needs a new entry, which goes to the end of the section.
  // The old one goes only once the new one is stored.
  if (!addKey(keys, key, value)) return kNoMemory;
  LstRemoveEntry(keys, entry);
  return 0;
}

SHORT QueryProfileSize(PCSZ section, PULONG size) {
  HLST list = AppList;
  if (section) {
    PVOID app = findApp(section);
    if (!app) return kMissing;
    list = keysOf(app);
  }
  *size = nameListSize(list);
  return 0;
}

SHORT QueryProfileApps(PCH* buffer, PULONG size) {
  *buffer = nullptr;
  *size = 0;
  return allocNameList(AppList, buffer, size);
}

SHORT QueryProfileKeys(PCSZ section, PCH* buffer, PULONG size) {
  *buffer = nullptr;
  *size = 0;
  PVOID app = findApp(section);
  if (!app) return kMissing;
  return allocNameList(keysOf(app), buffer, size);
}

SHORT QueryProfileCutName(PCH buffer, USHORT size) {
  copyCut(buffer, size, CutName);
  return CutName[0] ? 1 : 0;
}
