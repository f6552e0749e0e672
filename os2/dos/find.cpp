// DosFindFirst, DosFindNext and DosFindClose. A search takes its matches
// when it starts; the results are handed out from that list.
#include <dirent.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "hostio/unique_dir.h"
#include "os2/dos.h"
#include "os2/dos/cancel.h"
#include "os2/dos/file_status.h"
#include "os2/dos/pathmap.h"
#include "os2/dos/trace.h"
#include "os2/dos/wildcard.h"

namespace {

// Runs directory searches for the three DosFind calls. DosFindFirst maps the file specification to
// a host path, collects the matching names with their status, hands out the first of them and
// stores the search in one process-wide table under a handle. DosFindNext looks the handle up and
// goes on from the stored position through the same packing code, until DosFindClose drops the
// search. The table's mutex is held from the lookup to the return, so a search cannot be closed
// while another thread copies from it.
struct FoundEntry {
  std::string name;
  os2::dos::FileStatus status;
};

struct Search {
  std::vector<FoundEntry> entries;
  // Index of the first entry not yet handed out; when it equals entries.size() the search is used
  // up.
  size_t next = 0;
};

struct SearchTable {
  std::mutex lock;
  std::map<HDIR, Search> searches;
  HDIR next = 2;  // 1 is HDIR_SYSTEM
};

SearchTable& table() {
  static SearchTable& instance = *new SearchTable;  // never destroyed: threads may outlive static destructors
  return instance;
}

constexpr ULONG kAttributeBits = FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY | FILE_ARCHIVED;

// Low byte: attributes an entry may have (ordinary files always qualify);
// second byte: attributes it must have.
bool wanted(ULONG entryAttributes, ULONG requested) {
  ULONG may = requested & kAttributeBits;
  ULONG must = (requested >> 8) & kAttributeBits;
  // Read-only and archived are left out here, so having them does not exclude an entry. With
  // 0x1010 requested, may and must are both 0x10: a directory passes, an ordinary file fails the
  // must test, and a hidden directory (0x12) fails because 0x02 is not in may.
  ULONG special = entryAttributes & (FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY);
  return (special & ~may) == 0 && (entryAttributes & must) == must;
}

std::vector<FoundEntry> collect(const os2::dos::MappedPath& mapped, ULONG attributes) {
  // Cutting lastName off the end leaves the directory part, so dir + name below is a full host
  // path; this relies on hostPath ending in lastName.
  std::string dir = mapped.hostPath.substr(0, mapped.hostPath.size() - mapped.lastName.size());
  std::vector<std::string> names;
  if (!os2::dos::hasWildcards(mapped.lastName)) {
    if (mapped.exists) names.push_back(mapped.lastName);
  } else if (const hostio::UniqueDir stream(opendir(dir.c_str())); stream) {
    // A single backslash, as in C:\*.TXT, means a drive's root, where the host's . and .. entries
    // are left out.
    bool atRoot = mapped.fullName.find('\\') == mapped.fullName.rfind('\\');
    while (dirent* entry = readdir(stream.get())) {
      std::string name = entry->d_name;
      if (atRoot && (name == "." || name == "..")) continue;
      if (os2::dos::representableName(name) && os2::dos::matchesPattern(mapped.lastName, name))
        names.push_back(name);
    }
    // readdir promises no order; sorting makes the results repeatable.
    std::sort(names.begin(), names.end());
  }
  std::vector<FoundEntry> found;
  for (const std::string& name : names) {
    FoundEntry entry{name, {}};
    // A file can vanish between the listing and this query; its entry is then dropped and the
    // search goes on.
    if (os2::dos::queryFileStatus(dir + name, entry.status) != NO_ERROR) continue;
    if (wanted(entry.status.attributes, attributes)) found.push_back(entry);
  }
  return found;
}

// Writes as many entries as are asked for and fit; only the used part of
// each name field is written, and every entry starts on a 4-byte boundary.
APIRET fill(Search& search, PVOID buffer, ULONG size, PULONG count) {
  constexpr size_t kHeader = offsetof(FILEFINDBUF3, achName);
  char* bytes = static_cast<char*>(buffer);
  size_t offset = 0, previous = 0;
  ULONG written = 0;
  while (written < *count && search.next < search.entries.size()) {
    const FoundEntry& entry = search.entries[search.next];
    size_t needed = kHeader + entry.name.size() + 1;
    // The entry that does not fit is kept for the next call, because search.next moves only after
    // a copy.
    if (offset + needed > size) break;
    FILEFINDBUF3 record;
    // Zero marks the last entry in the buffer; if another record follows, the distance to it is
    // patched in below.
    record.oNextEntryOffset = 0;
    record.fdateCreation = entry.status.creationDate;
    record.ftimeCreation = entry.status.creationTime;
    record.fdateLastAccess = entry.status.accessDate;
    record.ftimeLastAccess = entry.status.accessTime;
    record.fdateLastWrite = entry.status.writeDate;
    record.ftimeLastWrite = entry.status.writeTime;
    record.cbFile = entry.status.size;
    record.cbFileAlloc = entry.status.allocated;
    record.attrFile = entry.status.attributes;
    record.cchName = UCHAR(entry.name.size());
    std::memcpy(record.achName, entry.name.c_str(), entry.name.size() + 1);
    std::memcpy(bytes + offset, &record, needed);
    if (written > 0) {
      ULONG link = ULONG(offset - previous);
      std::memcpy(bytes + previous, &link, sizeof link);
    }
    previous = offset;
    // Rounds up to a multiple of 4: a first record of 35 bytes puts the next at (35 + 3) & ~3 =
    // 36.
    offset = (offset + needed + 3) & ~size_t(3);
    ++written;
    ++search.next;
  }
  // Callers pass a nonzero count and a search with entries left, so this means that the next entry
  // alone is too big for the buffer.
  if (written == 0) return ERROR_BUFFER_OVERFLOW;
  *count = written;
  return NO_ERROR;
}

}  // namespace

APIRET DosFindFirst(PCSZ pszFileSpec, PHDIR phdir, ULONG flAttribute, PVOID pfindbuf, ULONG cbBuf,
                    PULONG pcFileNames, ULONG ulInfoLevel) {
  OS2_TRACE(dos, DosFindFirst, pszFileSpec, phdir, flAttribute, pfindbuf, cbBuf, pcFileNames, ulInfoLevel);
  os2::dos::cancelPoint();
  // Level 0 is taken as the standard level.
  if (ulInfoLevel != 0 && ulInfoLevel != FIL_STANDARD) return ERROR_INVALID_LEVEL;
  if (!phdir || !pfindbuf || !pcFileNames || *pcFileNames == 0) return ERROR_INVALID_PARAMETER;
  os2::dos::MappedPath mapped;
  APIRET rc = os2::dos::mapPath(pszFileSpec, mapped, os2::dos::Wildcards::kInLastComponent);
  if (rc != NO_ERROR) return rc;
  if (!mapped.parentExists) return ERROR_PATH_NOT_FOUND;

  SearchTable& t = table();
  std::lock_guard guard(t.lock);
  // The new number is used up only after success, so a failed search does not consume it.
  HDIR handle = *phdir == HDIR_CREATE ? t.next : *phdir;
  if (handle != HDIR_SYSTEM && *phdir != HDIR_CREATE && !t.searches.count(handle))
    return ERROR_INVALID_HANDLE;
  t.searches.erase(handle);  // a reused handle starts afresh
  Search search;
  search.entries = mapped.isRoot ? std::vector<FoundEntry>{} : collect(mapped, flAttribute);
  if (search.entries.empty()) return ERROR_NO_MORE_FILES;
  rc = fill(search, pfindbuf, cbBuf, pcFileNames);
  // A search that was restarted on this handle is already erased, so after a failure the handle
  // has none.
  if (rc != NO_ERROR) return rc;
  if (*phdir == HDIR_CREATE) ++t.next;
  t.searches[handle] = std::move(search);
  *phdir = handle;
  return NO_ERROR;
}

APIRET DosFindNext(HDIR hDir, PVOID pfindbuf, ULONG cbfindbuf, PULONG pcFilenames) {
  OS2_TRACE(dos, DosFindNext, hDir, pfindbuf, cbfindbuf, pcFilenames);
  os2::dos::cancelPoint();
  SearchTable& t = table();
  std::lock_guard guard(t.lock);
  auto found = t.searches.find(hDir);
  if (found == t.searches.end()) return ERROR_INVALID_HANDLE;
  if (!pfindbuf || !pcFilenames || *pcFilenames == 0) return ERROR_INVALID_PARAMETER;
  if (found->second.next >= found->second.entries.size()) {
    *pcFilenames = 0;
    return ERROR_NO_MORE_FILES;
  }
  return fill(found->second, pfindbuf, cbfindbuf, pcFilenames);
}

APIRET DosFindClose(HDIR hDir) {
  OS2_TRACE(dos, DosFindClose, hDir);
  os2::dos::cancelPoint();
  SearchTable& t = table();
  std::lock_guard guard(t.lock);
  return t.searches.erase(hDir) ? NO_ERROR : ERROR_INVALID_HANDLE;
}
