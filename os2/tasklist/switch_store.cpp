/*
 * Keeps switch entries as small text files in a directory that the processes of a prefix share;
 * nothing is cached between calls. A new entry first takes a number from allocateHandle, which
 * counts under a file lock, and then writeRecord formats the record and replaces its file whole.
 * Readers take no lock: they parse what they find and treat a missing or incomplete file as no
 * entry. liveRecords walks the directory and, on the way, clears out the entries and sockets that
 * dead processes left.
 */
#include "os2/tasklist/switch_store.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "hostio/regular_file.h"
#include "hostio/unique_dir.h"
#include "os2/dos/platform.h"
#include "os2/storage/store_file.h"
#include "os2/storage/text_fields.h"

namespace os2::tasklist {

using os2::storage::decodeField;
using os2::storage::encodeField;
using os2::storage::FileLock;
using os2::storage::replaceFile;
constexpr auto kThisBootOnly = os2::storage::Durability::kThisBootOnly;

namespace {

constexpr std::string_view kEntrySuffix = ".entry";
constexpr std::string_view kSocketSuffix = ".sock";

bool endsWith(const std::string& name, std::string_view suffix) {
  // Strictly longer, so a file named just ".entry" or ".sock", with nothing before the suffix,
  // does not match.
  return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A socket "<pid>-<start>.sock" outlives its process when that process
// ended without stopping its listener.
void removeDeadSocket(const std::string& dir, const std::string& name) {
  ProcessIdentity owner;
  char* end = nullptr;
  // For "412-98765.sock" this reads 412 and stops at the '-', the next call reads 98765, and
  // ".sock" must be all that is left. A name of another form is left alone.
  owner.pid = static_cast<pid_t>(std::strtol(name.c_str(), &end, 10));
  if (*end != '-') return;
  owner.startTime = std::strtoull(end + 1, &end, 10);
  if (std::string_view(end) == kSocketSuffix && !isAlive(owner)) unlink((dir + "/" + name).c_str());
}

bool makeDirectory(const std::string& path) { return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST; }

std::string entryPath(const std::string& dir, HSWITCH handle) {
  return dir + "/" + std::to_string(handle) + std::string(kEntrySuffix);
}

std::string format(const SwitchRecord& r) {
  const SWCNTRL& c = r.control;
  std::ostringstream out;
  // The keys must stay those that parse() looks for. The title is the one free text, and
  // encodeField keeps a line break in it from starting a key line of its own.
  out << "handle=" << r.handle << "\nownerPid=" << r.owner.pid << "\nownerStart=" << r.owner.startTime
      << "\nhwnd=" << c.hwnd << "\nhwndIcon=" << c.hwndIcon << "\nhprog=" << c.hprog
      << "\nidProcess=" << c.idProcess << "\nidSession=" << c.idSession << "\nvisibility=" << c.uchVisibility
      << "\njump=" << c.fbJump << "\nprogType=" << c.bProgType
      << "\ntitle=" << encodeField(std::string_view(c.szSwtitle, strnlen(c.szSwtitle, sizeof c.szSwtitle)))
      << "\n";
  return out.str();
}

bool parse(const std::string& text, SwitchRecord* r) {
  *r = SwitchRecord{};
  SWCNTRL& c = r->control;
  const std::pair<const char*, ULONG*> numbers[] = {
      {"handle", &r->handle},           {"hwnd", &c.hwnd},
      {"hwndIcon", &c.hwndIcon},        {"hprog", &c.hprog},
      {"idProcess", &c.idProcess},      {"idSession", &c.idSession},
      {"visibility", &c.uchVisibility}, {"jump", &c.fbJump},
      {"progType", &c.bProgType}};
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // Only the first '=' separates, so a title such as "a=b" comes back whole.
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "ownerPid") r->owner.pid = static_cast<pid_t>(std::strtol(value.c_str(), nullptr, 10));
    if (key == "ownerStart") r->owner.startTime = std::strtoull(value.c_str(), nullptr, 10);
    // Copies at most one byte less than the array; the last byte is still zero from the reset
    // above, which ends a title that was cut.
    if (key == "title") std::strncpy(c.szSwtitle, decodeField(value).c_str(), sizeof c.szSwtitle - 1);
    for (const auto& [name, field] : numbers)
      if (key == name) *field = static_cast<ULONG>(std::strtoul(value.c_str(), nullptr, 10));
  }
  // Only the handle and the owner are required; any other key that is missing leaves its field at
  // zero.
  return r->handle != NULLHANDLE && r->owner.pid > 0;
}

}  // namespace

std::string storeDirectory() {
  const std::string run = os2::dos::prefixPath() + "/run";
  const std::string dir = run + "/tasklist";
  // Mostly there already: one mkdir tells, and run/ is made only when it is not.
  if (makeDirectory(dir)) return dir;
  // ENOENT means that run/ is missing; any other error would not go away by making it. errno is
  // still that of the first mkdir here, so no call may come between.
  if (errno != ENOENT || !makeDirectory(run) || !makeDirectory(dir)) return {};
  return dir;
}

bool storeUsable() {
  const std::string dir = storeDirectory();
  if (dir.empty()) return true;  // nothing to lock: every call fails on its own
  // Both checks run before they are combined, so that a bad .lock does not keep a bad .claim from
  // being named.
  const bool lock = os2::storage::lockFileUsable(dir + "/.lock");
  const bool claim = os2::storage::lockFileUsable(dir + "/.claim");
  return lock && claim;
}

std::string socketPath(const ProcessIdentity& owner) {
  // removeDeadSocket() takes this name apart again, so the two must change together.
  return os2::dos::prefixPath() + "/run/tasklist/" + std::to_string(owner.pid) + "-" +
         std::to_string(owner.startTime) + ".sock";
}

HSWITCH allocateHandle() {
  const std::string dir = storeDirectory();
  if (dir.empty()) return NULLHANDLE;
  // Held until the return, so reading the counter, skipping used numbers and storing the next one
  // are a single step among processes.
  FileLock lock(dir + "/.lock");
  if (!lock.held()) return NULLHANDLE;
  const std::string counter = dir + "/.next";
  unsigned long next = 1;
  if (std::string text; hostio::readRegularFile(counter, &text))
    next = std::strtoul(text.c_str(), nullptr, 10);
  if (next == 0 || next > 0xFFFFFFFFul) next = 1;  // wrapped or damaged: start again, skipping live entries
  while (access(entryPath(dir, static_cast<HSWITCH>(next)).c_str(), F_OK) == 0) ++next;
  // Stored before the handle is given out: a process that dies before writing its entry wastes a
  // number, and nobody else gets the same one. With the counter at 7 and entries 7 and 8 present,
  // the result is 9 and the file says 10. After 0xFFFFFFFF the stored value is out of range or
  // zero, and the next call starts at 1 again.
  if (!replaceFile(counter, std::to_string(next + 1) + "\n", kThisBootOnly)) return NULLHANDLE;
  return static_cast<HSWITCH>(next);
}

bool writeRecord(const SwitchRecord& record) {
  const std::string dir = storeDirectory();
  return !dir.empty() && replaceFile(entryPath(dir, record.handle), format(record), kThisBootOnly);
}

bool readRecord(HSWITCH handle, SwitchRecord* record) {
  const std::string dir = storeDirectory();
  if (dir.empty() || handle == NULLHANDLE) return false;
  std::string text;
  if (!hostio::readRegularFile(entryPath(dir, handle), &text)) return false;
  // The handle inside must agree with the file name, so an entry file copied to another number is
  // not taken for a second entry.
  return parse(text, record) && record->handle == handle;
}

bool removeRecord(HSWITCH handle) {
  const std::string dir = storeDirectory();
  return !dir.empty() && handle != NULLHANDLE && unlink(entryPath(dir, handle).c_str()) == 0;
}

std::vector<SwitchRecord> liveRecords() {
  std::vector<SwitchRecord> records;
  const std::string dir = storeDirectory();
  // An empty directory name gives a null listing, and so an empty list, like a directory that
  // cannot be opened.
  const hostio::UniqueDir listing(dir.empty() ? nullptr : opendir(dir.c_str()));
  if (!listing) return records;
  while (const dirent* item = readdir(listing.get())) {
    const std::string name = item->d_name;
    if (endsWith(name, kSocketSuffix)) {
      removeDeadSocket(dir, name);
      continue;
    }
    if (!endsWith(name, kEntrySuffix)) continue;
    // Stops at the dot: "12.entry" gives 12. A name without leading digits gives 0, which
    // readRecord() refuses.
    const auto handle = static_cast<HSWITCH>(std::strtoul(name.c_str(), nullptr, 10));
    SwitchRecord record;
    // Another process may have removed the entry since it was listed, so a failed read is passed
    // over.
    if (!readRecord(handle, &record)) continue;
    if (isAlive(record.owner)) {
      records.push_back(record);
    } else {
      removeRecord(handle);
      unlink(socketPath(record.owner).c_str());
    }
  }
  // readdir() promises no order; sorting keeps the list the same from one query to the next.
  std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.handle < b.handle; });
  return records;
}

}  // namespace os2::tasklist
