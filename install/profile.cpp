#include "install/profile.h"

#include <algorithm>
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
constexpr size_t appSize(size_t nameLength) { return keysOffset(nameLength) + sizeof(HLST); }

// The keys of a section are indexed while it holds more than this many; a
// lookup in a smaller section walks its list, which takes no longer than a
// probe of the index and spares indexing the keys of many small sections.
constexpr ULONG kWalkedKeys = 8;

// A key entry is its name, cut to 63 characters, and its zero, with the
// value's text directly behind them.
char* keyValue(PVOID keyEntry) {
  char* name = static_cast<char*>(keyEntry);
  return name + std::strlen(name) + 1;
}

HLST AppList = nullptr;
// The memory of AppList and of every key list: opening a section's key list
// costs no allocation of its own, and closing the profile frees them all at once.
HLSTPOOL Pool = nullptr;

// Lookups go through an index beside the lists, so that reading a file and
// finding each of its names take time in proportion to its size. It holds
// the first entry of each name in list order: the one the lookup rule finds.
// Sections are indexed under a null owner, the keys of a section that holds
// more than kWalkedKeys under their section's entry.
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

size_t appNameLength(PVOID app) { return std::strlen(static_cast<char*>(app)); }

HLST keysOf(PVOID app) {
  HLST keys;
  std::memcpy(&keys, static_cast<char*>(app) + keysOffset(appNameLength(app)), sizeof keys);
  return keys;
}

bool keysIndexed(PVOID app) { return LstQueryCount(keysOf(app)) > kWalkedKeys; }

PVOID findApp(PCSZ name) { return name ? Index.find(nullptr, name) : nullptr; }

PVOID findKey(PVOID app, PCSZ name) {
  if (!name) return nullptr;
  return keysIndexed(app) ? Index.find(app, name)
                          : LstEnumerate(keysOf(app), CmpStr, const_cast<char*>(name));
}

// Before an entry leaves its list: the next one of its name, if any, becomes
// the one found, and what was noted about the entry goes.
void unindexEntry(HLST list, PVOID owner, PVOID entry) {
  std::erase_if(Flaws, [&](const Flaw& f) { return f.key == entry || (!owner && f.app == entry); });
  if (owner && !keysIndexed(owner)) return;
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
        if (candidate == s->leaving || CmpStr(candidate, s->leaving) != 0) return 1;
        s->next = candidate;
        return 0;
      },
      &search);
  Index.remove(owner, entry, search.next);
}

LONG indexKey(PVOID key, PVOID app) { return Index.add(app, key) ? 1 : 0; }

// Indexes a key just added: in a section that has just grown past
// kWalkedKeys, all of its keys in list order, so that the first of each name
// stays the one found. False when memory ran out; the caller then takes the
// key out again, and the section's keys are walked as before.
bool indexNewKey(PVOID app, HLST keys, PVOID key, size_t nameLength) {
  ULONG count = LstQueryCount(keys);
  if (count <= kWalkedKeys) return true;
  if (count > kWalkedKeys + 1) return Index.add(app, key, nameLength);
  if (LstEnumerate(keys, indexKey, app) != nullptr) {
    Index.forget(app);
    return false;
  }
  return true;
}

void noteFlaw(PVOID app, PVOID key, SHORT kind, ULONG line, const char* name, size_t length) {
  try {
    Flaws.push_back({app, key, kind, line, std::string(name, length)});
  } catch (const std::bad_alloc&) {
    // Without room to note it, the flaw goes unreported; reading has already run out of memory.
  }
}

// Most characters are past the blank, so that one comparison rules them out.
bool isBlank(char c) { return (unsigned char)c <= ' ' && (c == ' ' || c == '\t'); }

// Copies text into a buffer of the given size, cut to size - 1 characters.
void copyCut(char* buffer, USHORT size, const char* text) {
  if (!buffer || size == 0) return;
  size_t length = strnlen(text, size - 1);
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
}

// Copies a short text, as most names and values are, without a call.
inline void copyText(char* to, const char* from, size_t length) {
  if (length >= 8 && length <= 16) {
    std::memcpy(to, from, 8);
    std::memcpy(to + length - 8, from + length - 8, 8);
  } else if (length > 16 && length <= 32) {
    std::memcpy(to, from, 16);
    std::memcpy(to + length - 16, from + length - 16, 16);
  } else {
    std::memcpy(to, from, length);
  }
}

// Adds a key entry at the end of the section's key list, made where the
// list keeps it. Where the name and the value lie one behind the other,
// each with its zero, they are the entry's bytes already. Null when memory
// ran out, and then nothing is left behind.
PVOID addKey(PVOID app, HLST keys, const char* name, size_t nameLength, const char* value,
             size_t valueLength) {
  nameLength = std::min(nameLength, kNameMax);
  size_t size = nameLength + 1 + valueLength + 1;
  if (size > ULONG(-1)) return nullptr;
  char* entry = static_cast<char*>(LstAddRoom(keys, ULONG(size)));
  if (!entry) return nullptr;
  if (value == name + nameLength + 1 && name[nameLength] == '\0' && value[valueLength] == '\0') {
    copyText(entry, name, size);
  } else {
    copyText(entry, name, nameLength);
    entry[nameLength] = '\0';
    copyText(entry + nameLength + 1, value, valueLength);
    entry[size - 1] = '\0';
  }
  if (!indexNewKey(app, keys, entry, nameLength)) {
    LstRemoveEntry(keys, entry);
    return nullptr;
  }
  return entry;
}

PVOID addKey(PVOID app, PCSZ name, PCSZ value) {
  return addKey(app, keysOf(app), name, strnlen(name, kNameMax), value, std::strlen(value));
}

// A section that shrinks to kWalkedKeys is walked again, and its keys leave the index.
void removeKey(PVOID app, PVOID key) {
  HLST keys = keysOf(app);
  if (LstQueryCount(keys) == kWalkedKeys + 1) Index.forget(app);
  unindexEntry(keys, app, key);
  LstRemoveEntry(keys, key);
}

// Adds a section with an empty key list at the end of AppList, and gives
// the key list in *keysOut; null when memory ran out, and then nothing is
// left behind.
PVOID addApp(const char* name, size_t nameLength, HLST* keysOut = nullptr) {
  nameLength = std::min(nameLength, kNameMax);
  HLST keys;
  if (LstOpenInPool(&keys, Pool) != 0) return nullptr;
  char* entry = static_cast<char*>(LstAddRoom(AppList, ULONG(appSize(nameLength))));
  if (!entry) {
    LstClose(keys);
    return nullptr;
  }
  copyText(entry, name, nameLength);
  // The name's zero and the padding up to the handle, in one store that the
  // handle then partly covers.
  std::memset(entry + nameLength, 0, sizeof keys);
  std::memcpy(entry + keysOffset(nameLength), &keys, sizeof keys);
  if (!Index.add(nullptr, entry, nameLength)) {
    LstRemoveEntry(AppList, entry);
    LstClose(keys);
    return nullptr;
  }
  if (keysOut) *keysOut = keys;
  return entry;
}

PVOID addApp(PCSZ name) { return addApp(name, strnlen(name, kNameMax)); }

void removeApp(PVOID app) {
  if (keysIndexed(app)) Index.forget(app);
  unindexEntry(AppList, nullptr, app);
  LstClose(keysOf(app));
  LstRemoveEntry(AppList, app);
}

// Closing the pool closes AppList and every key list.
void releaseProfile() {
  Index.clear();
  Flaws.clear();
  LstClosePool(Pool);
  Pool = nullptr;
  AppList = nullptr;
}

// How much of the text shows the rate at which it holds names.
constexpr size_t kSample = 64 * 1024;

// Where a piece of a line goes while the file is read.
struct ReadState {
  PVOID app = nullptr;     // the current section
  HLST keys = nullptr;     // its key list
  ULONG line = 1;          // the number of the line the piece belongs to
  bool zeroNoted = false;  // a line with a zero byte has been noted (the first is enough)
  bool inLine = false;     // the piece continues a line longer than a piece
  size_t offset = 0;       // where the piece begins in the text
  size_t appOffset = 0;    // where the current section's header began
  // Whether the index has made room for the sections of the rest of the
  // text, whether it has for the keys of a section, whether the current
  // section has been looked at for that (below), and the offset at which
  // it is next to look.
  bool sectionsSized = false, keysSized = false, appLookedAt = false;
  size_t sizingAt = kSample;
};

// The names a table will hold by the end of a text of `size` bytes, when
// `names` came from its `sample` bytes up to `offset`: a little more than
// that rate gives for the rest of it.
size_t namesToCome(size_t names, size_t sample, size_t offset, size_t size) {
  if (size <= offset) return 0;
  return size_t(double(names) * double(size - offset) / double(sample) * 1.05) + 16;
}

// Once the first 64 KiB of the text are read, the index makes room for the
// sections of the rest of it at the rate met so far, so that their table
// need not grow step by step; likewise for the keys of the first section
// whose keys fill 64 KiB, which may well be all the text holds. The tables
// of other sections grow by doubling: made room for the rest of the text,
// many sections that each ended soon after would each have a table of the
// size of all of it. A text whose rest holds more names grows the tables as
// it is read.
void sizeIndexForRest(ReadState& state, size_t fileSize) {
  if (!state.sectionsSized && state.offset >= kSample) {
    state.sectionsSized = true;
    Index.reserve(nullptr, namesToCome(Index.count(nullptr), state.offset, state.offset, fileSize));
  }
  if (!state.keysSized && !state.appLookedAt && state.app && state.offset - state.appOffset >= kSample) {
    state.appLookedAt = true;
    if (keysIndexed(state.app)) {
      state.keysSized = true;
      Index.reserve(state.app, namesToCome(LstQueryCount(state.keys), state.offset - state.appOffset,
                                           state.offset, fileSize));
    }
  }
  bool keysDue = !state.keysSized && !state.appLookedAt && state.app;
  state.sizingAt =
      std::min(state.sectionsSized ? SIZE_MAX : kSample, keysDue ? state.appOffset + kSample : SIZE_MAX);
}

// Notes the ways a name read from the file is not taken as written.
void noteName(const ReadState& state, PVOID app, PVOID key, const char* name, size_t length) {
  if (state.inLine) noteFlaw(app, key, PROFILE_NAME_SPLIT, state.line, name, length);
  if (length > kNameMax) noteFlaw(app, key, PROFILE_NAME_CUT, state.line, name, length);
}

// Blanks and tabs off both ends of the text from `begin` to `end`.
inline void KillWhiteSpace(const char*& begin, const char*& end) {
  while (begin < end && isBlank(*begin)) ++begin;
  while (end > begin && isBlank(end[-1])) --end;
}

// One piece of a line, without its line feed: `length` characters, none of
// them a zero byte, in a buffer of `room` bytes that may be changed and has
// ProfilePieces::kSlack more that may be read behind them. A
// section header makes its section the current one. 0, or 8 when a section or
// key could not be stored.
SHORT readLine(char* line, size_t length, size_t room, ReadState& state) {
  if (length == 0 || line[0] == ' ') return 0;
  const char* end = line + length;
  if (line[0] == '[') {
    const char* name = line + 1;
    const char* close = ProfilePieces::find(name, size_t(end - name), ']');
    size_t nameLength = close ? size_t(close - name) : size_t(end - name);
    PVOID app = addApp(name, nameLength, &state.keys);
    if (!app) return kNoMemory;
    state.app = app;
    state.appOffset = state.offset;
    state.appLookedAt = false;
    if (!state.keysSized) state.sizingAt = std::min(state.sizingAt, state.offset + kSample);
    noteName(state, app, nullptr, name, nameLength);
    return 0;
  }
  char* equals = const_cast<char*>(ProfilePieces::find(line, length, '='));
  // Key lines in front of the first header have no section and are passed over.
  if (!equals || !state.app) return 0;
  const char *name = line, *nameEnd = equals, *value = equals + 1, *valueEnd = end;
  KillWhiteSpace(name, nameEnd);
  KillWhiteSpace(value, valueEnd);
  size_t nameLength = size_t(nameEnd - name);
  // Ended in place, a name that runs up to the "=" and a value behind it
  // need not be copied to make the entry.
  if (nameEnd == equals && value == equals + 1 && valueEnd < line + room) {
    *equals = '\0';
    line[valueEnd - line] = '\0';
  }
  PVOID key = addKey(state.app, state.keys, name, nameLength, value, size_t(valueEnd - value));
  if (!key) return kNoMemory;
  noteName(state, state.app, key, name, nameLength);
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
  if (LstOpenPool(&Pool) != 0) return kNoMemory;
  if (LstOpenInPool(&AppList, Pool) != 0) {
    releaseProfile();
    return kNoMemory;
  }
  const std::unique_ptr<FILE, decltype(&std::fclose)> stream(os2::fopen(fileName, "r"), &std::fclose);
  if (!stream) return 0;
  FILE* file = stream.get();
  size_t fileSize = 0;
  if (std::fseek(file, 0, SEEK_END) == 0) fileSize = size_t(std::max(std::ftell(file), 0L));
  std::rewind(file);
  ProfilePieces pieces;
  if (!pieces.open(file)) return kNoMemory;
  ProfilePieces::Piece piece;
  ReadState state;
  SHORT result = 0;
  while (result == 0 && pieces.next(piece)) {
    // The text of a piece ends at its line feed, or at a zero byte before it;
    // the line ends with the piece only when the line feed is part of the text.
    size_t length = piece.length;
    bool ended = false;
    if (piece.hasZero) {
      // The text ends at the zero, the line at its line feed still.
      length = strnlen(piece.text, length);
      ended = piece.text[piece.length - 1] == '\n';
      if (!state.zeroNoted) noteFlaw(nullptr, nullptr, PROFILE_LINE_ZERO, state.line, piece.text, length);
      state.zeroNoted = true;
    } else if (piece.text[length - 1] == '\n') {
      ended = true;
      length--;
    }
    result = readLine(piece.text, length, piece.length, state);
    state.inLine = !ended;
    if (ended) state.line++;
    state.offset += piece.length;
    if (state.offset >= state.sizingAt) sizeIndexForRest(state, fileSize);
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
