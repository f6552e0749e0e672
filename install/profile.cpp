#include "install/profile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "install/profile_index.h"
#include "install/profile_pieces.h"
#include "os2/crt.h"
#include "pmlib/source/list.h"

namespace {

constexpr size_t kNameField = 64;  // a name and its zero
constexpr size_t kNameMax = kNameField - 1;
constexpr size_t kPiece = ProfilePieces::kPiece;  // a line is read in pieces of up to 255 characters
constexpr SHORT kNoMemory = 8;
constexpr SHORT kReadError = 32;
constexpr SHORT kMissing = -1;

// Both kinds of entry begin with their name, cut to 63 characters, and its
// zero, so an entry address is also the address of its name text. A section
// entry has the handle of its key list behind the name, at the next multiple
// of the handle's alignment.
constexpr size_t keysOffset(size_t nameLength) {
  return (nameLength + 1 + alignof(HLST) - 1) / alignof(HLST) * alignof(HLST);
}

// A key entry is its name, cut to 63 characters, and its zero, with the
// value's text directly behind them.
char* keyValue(PVOID keyEntry) {
  char* name = static_cast<char*>(keyEntry);
  return name + std::strlen(name) + 1;
}

HLST AppList = nullptr;

// Lookups go through an index beside the lists, so that reading a file and
// finding each of its names take time in proportion to its size. It holds
// the first entry of each name in list order: the one the lookup rule finds.
// Sections are indexed under a null owner, keys under their section's entry.
NameIndex Index;

// A name of the file that the engine could not take as written: one cut to
// 63 characters, or a section or key that began inside a line longer than a
// piece. Kept in file order, so a caller can refuse a file whose names it
// must take whole.
struct Flaw {
  PVOID app;  // the section it is in, or that it names
  PVOID key;  // the key it names; null for a section name
  SHORT kind;
  ULONG line;
  std::string name;  // as read
};

std::vector<Flaw> Flaws;

// List callback: 0 on a match, so LstEnumerate stops at the first entry of
// that name. Only the first 63 characters of the wanted name count, as only
// those are stored.
LONG CmpStr(PVOID entry, PVOID wanted) {
  return sameProfileName(static_cast<const char*>(entry), static_cast<const char*>(wanted)) ? 0 : 1;
}

PVOID lookUp(PVOID owner, PCSZ name) { return name ? Index.find(owner, name) : nullptr; }

bool indexEntry(PVOID owner, PVOID entry) { return Index.add(owner, entry); }

// Before an entry leaves its list: the next one of its name, if any, becomes
// the one found, and what was noted about the entry goes.
void unindexEntry(HLST list, PVOID owner, PVOID entry) {
  std::erase_if(Flaws, [&](const Flaw& f) { return f.key == entry || (!owner && f.app == entry); });
  if (Index.find(owner, static_cast<const char*>(entry)) != entry) return;
  // The rare update of a duplicate name walks the list once, as lookups once did.
  struct Search {
    PVOID leaving;
    PVOID next;
  } search{entry, nullptr};
  LstEnumerate(
      list,
      [](PVOID candidate, PVOID user) -> LONG {
        auto* s = static_cast<Search*>(user);
        if (candidate == s->leaving || CmpStr(candidate, s->leaving) != 0)
          return 1;
        s->next = candidate;
        return 0;
      },
      &search);
  Index.remove(owner, entry, search.next);
}

void noteFlaw(PVOID app, PVOID key, SHORT kind, ULONG line, const char* name) {
  try {
    Flaws.push_back({app, key, kind, line, name});
  } catch (const std::bad_alloc&) {
    // Without room to note it, the flaw goes unreported; reading has already run out of memory.
  }
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

char* KillWhiteSpace(char* text) {
  size_t lead = 0;
  while (isBlank(text[lead])) ++lead;
  if (lead) std::memmove(text, text + lead, std::strlen(text + lead) + 1);
  for (size_t end = std::strlen(text); end > 0 && isBlank(text[end - 1]); --end) text[end - 1] = '\0';
  return text;
}

// Copies text into a buffer of the given size, cut to size - 1 characters.
void copyCut(char* buffer, USHORT size, const char* text) {
  if (!buffer || size == 0) return;
  size_t length = strnlen(text, size - 1);
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
}

PVOID findApp(PCSZ name) { return lookUp(nullptr, name); }
HLST keysOf(PVOID app) {
  HLST keys;
  std::memcpy(&keys, static_cast<char*>(app) + keysOffset(std::strlen(static_cast<char*>(app))), sizeof keys);
  return keys;
}
PVOID findKey(PVOID app, PCSZ name) { return lookUp(app, name); }

// Adds a key entry at the end of the section's key list; the key entry's
// temporary block (on the stack for the values a line can hold) is freed as
// soon as the list holds its copy. Null when memory ran out, and then nothing
// is left behind.
PVOID addKey(PVOID app, PCSZ name, PCSZ value) {
  size_t nameLength = strnlen(name, kNameMax);
  size_t size = nameLength + 1 + std::strlen(value) + 1;
  char local[kNameField + kPiece];
  std::unique_ptr<char, decltype(&std::free)> large(nullptr, &std::free);
  if (size > sizeof local) {
    large.reset(static_cast<char*>(std::malloc(size)));
    if (!large) return nullptr;
  }
  char* block = large ? large.get() : local;
  std::memcpy(block, name, nameLength);
  block[nameLength] = '\0';
  std::strcpy(block + nameLength + 1, value);
  PVOID entry = LstAddEntry(keysOf(app), block, ULONG(size));
  large.reset();
  if (entry && !indexEntry(app, entry)) {
    LstRemoveEntry(keysOf(app), entry);
    return nullptr;
  }
  return entry;
}

void removeKey(PVOID app, PVOID key) {
  unindexEntry(keysOf(app), app, key);
  LstRemoveEntry(keysOf(app), key);
}

// Adds a section with an empty key list at the end of AppList; null when
// memory ran out, and then nothing is left behind.
PVOID addApp(PCSZ name) {
  size_t nameLength = strnlen(name, kNameMax);
  char app[keysOffset(kNameMax) + sizeof(HLST)] = {};
  std::memcpy(app, name, nameLength);
  HLST keys;
  if (LstOpen(&keys) != 0) return nullptr;
  std::memcpy(app + keysOffset(nameLength), &keys, sizeof keys);
  PVOID entry = LstAddEntry(AppList, app, ULONG(keysOffset(nameLength) + sizeof keys));
  if (entry && !indexEntry(nullptr, entry)) {
    LstRemoveEntry(AppList, entry);
    entry = nullptr;
  }
  if (!entry) LstClose(keys);
  return entry;
}

LONG unindexKey(PVOID key, PVOID app) {
  Index.remove(app, key, nullptr);
  return 1;
}

void removeApp(PVOID app) {
  LstEnumerate(keysOf(app), unindexKey, app);
  unindexEntry(AppList, nullptr, app);
  LstClose(keysOf(app));
  LstRemoveEntry(AppList, app);
}

LONG closeKeys(PVOID app, PVOID) {
  LstClose(keysOf(app));
  return 1;
}

void releaseProfile() {
  Index.clear();
  Flaws.clear();
  LstEnumerate(AppList, closeKeys, nullptr);
  LstClose(AppList);
  AppList = nullptr;
}

// Where a piece of a line goes while the file is read.
struct ReadState {
  PVOID app = nullptr;     // the current section
  ULONG line = 1;          // the number of the line the piece belongs to
  bool inLine = false;     // the piece continues a line longer than a piece
};

// Notes the ways a name read from the file is not taken as written.
void noteName(const ReadState& state, PVOID app, PVOID key, const char* name) {
  if (state.inLine) noteFlaw(app, key, PROFILE_NAME_SPLIT, state.line, name);
  if (std::strlen(name) > kNameMax) noteFlaw(app, key, PROFILE_NAME_CUT, state.line, name);
}

// One piece of a line, already cut at its line feed. A section header makes
// its section the current one. 0, or 8 when a section or key could not be
// stored.
SHORT readLine(char* line, ReadState& state) {
  if (line[0] == '\0' || line[0] == ' ') return 0;
  if (line[0] == '[') {
    char* name = line + 1;
    if (char* close = std::strchr(name, ']')) *close = '\0';
    PVOID app = addApp(name);
    if (!app) return kNoMemory;
    state.app = app;
    noteName(state, app, nullptr, name);
    return 0;
  }
  char* equals = std::strchr(line, '=');
  // Key lines in front of the first header have no section and are passed over.
  if (!equals || !state.app) return 0;
  *equals = '\0';
  KillWhiteSpace(line);
  PVOID key = addKey(state.app, line, KillWhiteSpace(equals + 1));
  if (!key) return kNoMemory;
  noteName(state, state.app, key, line);
  return 0;
}

LONG SaveKey(PVOID key, PVOID file) {
  std::fprintf(static_cast<FILE*>(file), "%s=%s\n", static_cast<char*>(key), keyValue(key));
  return 1;
}

LONG SaveApp(PVOID app, PVOID file) {
  std::fprintf(static_cast<FILE*>(file), "\n[%s]\n", static_cast<char*>(app));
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
  const std::unique_ptr<FILE, decltype(&std::fclose)> stream(os2::fopen(fileName, "r"), &std::fclose);
  if (!stream) return 0;
  FILE* file = stream.get();
  // Room in the index for a name every 16 bytes of the file, as short lines
  // go; a file of shorter ones grows it as it is read.
  if (std::fseek(file, 0, SEEK_END) == 0) {
    long size = std::ftell(file);
    if (size > 0) Index.reserve(size_t(size) / 16);
  }
  std::rewind(file);
  ProfilePieces pieces;
  if (!pieces.open(file)) return kNoMemory;
  char line[kPiece];
  ReadState state;
  SHORT result = 0;
  while (result == 0 && pieces.next(line)) {
    char* end = std::strchr(line, '\n');
    if (end) *end = '\0';
    result = readLine(line, state);
    state.inLine = !end;
    if (end) state.line++;
  }
  if (result == 0 && std::ferror(file)) result = kReadError;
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
  PVOID entry = findKey(app, key);
  if (!entry) return kMissing;
  copyCut(buffer, size, keyValue(entry));
  return 0;
}

SHORT WritePrivateProfileString(PCSZ section, PCSZ key, PCSZ value) {
  if (!AppList || !section) return kMissing;
  PVOID app = findApp(section);
  if (!app) {
    if (!key || !value) return kMissing;
    PVOID added = addApp(section);
    if (!added) return kNoMemory;
    if (!addKey(added, key, value)) {
      removeApp(added);
      return kNoMemory;
    }
    return 0;
  }
  if (!key) {
    removeApp(app);
    return 0;
  }
  PVOID entry = findKey(app, key);
  if (!entry) {
    if (!value) return kMissing;
    return addKey(app, key, value) ? 0 : kNoMemory;
  }
  if (!value) {
    removeKey(app, entry);
    return 0;
  }
  if (std::strlen(value) <= std::strlen(keyValue(entry))) {
    std::strcpy(keyValue(entry), value);
    return 0;
  }
  // A longer value needs a new entry, which goes to the end of the section.
  // The old one goes only once the new one is stored.
  if (!addKey(app, key, value)) return kNoMemory;
  removeKey(app, entry);
  return 0;
}

SHORT queryProfileSize(PCSZ section, PULONG size) {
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

SHORT queryProfileFlaw(PCSZ section, PCSZ key, PCH buffer, USHORT size, PULONG line) {
  copyCut(buffer, size, "");
  if (line) *line = 0;
  PVOID app = section ? findApp(section) : nullptr;
  PVOID entry = app && key ? findKey(app, key) : nullptr;
  if (section && (!app || (key && !entry))) return 0;
  for (const Flaw& flaw : Flaws) {
    bool match = !section ? flaw.key == nullptr : key ? flaw.key == entry : flaw.app == app && flaw.key;
    if (!match) continue;
    copyCut(buffer, size, flaw.name.c_str());
    if (line) *line = flaw.line;
    return flaw.kind;
  }
  return 0;
}
