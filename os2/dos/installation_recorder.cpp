// The recorder of installations (installation_recorder.h): the record of
// the process's installation in memory, its journal appended as entries come.
#include "os2/dos/installation_recorder.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>

#include "hostio/unique_fd.h"
#include "os2/dos/content_digest.h"
#include "os2/dos/platform.h"

namespace os2::dos {
namespace {

// A file put in place whose digest is still to be taken: open, so that what
// is hashed is the file as installed even if its name is taken again.
struct PendingFile {
  RecordedFile file;
  hostio::UniqueFd content;
};

// At most this much waits for its digest: a kill loses the entries of no more.
constexpr size_t kMostPendingFiles = 64;
constexpr long long kMostPendingBytes = 64ll << 20;

struct Recorder {
  std::mutex lock;
  std::condition_variable changed;  // the queue of pending files
  std::deque<PendingFile> pending;
  long long pendingBytes = 0;
  bool hashing = false;
  pid_t digestOwner = 0;  // the process whose thread takes the digests
  std::atomic<bool> armed{false};  // a script was read
  bool open = false;
  bool failed = false;
  bool aborted = false;
  bool exitHandler = false;
  std::string medium, scriptSha256;
  InstallationRecord record;
  hostio::UniqueFd journal;
};

Recorder& recorder() {
  static Recorder& instance = *new Recorder;  // never destroyed: the exit handler and threads use it
  return instance;
}

std::string utcNow() {
  char text[32];
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

std::string journalPath(const std::string& name) { return recordsDirectory() + '/' + name + ".journal"; }

bool under(const std::string& path, const std::string& directory) {
  if (directory.empty()) return false;
  if (strncasecmp(path.c_str(), directory.c_str(), directory.size()) != 0) return false;
  return path.size() == directory.size() || directory.back() == '\\' || path[directory.size()] == '\\';
}

// A name for a new record: the directory's last name, made unique.
std::string newRecordName(const std::string& directory) {
  std::string base;
  for (char c : directory.substr(directory.rfind('\\') + 1)) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '_' || c == '.';
    base += plain ? c : '_';
  }
  if (base.empty() || base[0] == '.') base = std::string(1, directory[0]) + "_ROOT";
  std::string name = base;
  struct stat info;
  for (int n = 2; stat((recordsDirectory() + '/' + name + ".ini").c_str(), &info) == 0; ++n)
    name = base + '-' + std::to_string(n);
  return name;
}

void closeRecord(bool failedExit);

// A program that ends with a status other than 0 (a fatal error ends it so) failed.
void closeAtExit(int status, void*) { closeRecord(status != 0); }

// Opens the record for an installation whose first creation lies in
// `directory`: the record of an earlier installation there, which this one
// continues (its entries stay, a file written again takes its entry's
// place), or a new one. Called with the lock held.
bool openRecord(Recorder& r, const std::string& directory) {
  InstallationRecord record;
  for (const std::string& name : recordNames()) {
    InstallationRecord earlier;
    std::string error;
    if (!loadRecord(name, &earlier, &error) || earlier.outcome == "running") continue;
    if (under(directory, earlier.directory)) {
      record = std::move(earlier);
      break;
    }
  }
  if (record.name.empty()) record.name = newRecordName(directory);
  record.directory = record.directory.empty() ? directory : record.directory;
  record.medium = r.medium;
  record.scriptSha256 = r.scriptSha256;
  record.started = utcNow();
  record.ended.clear();
  record.outcome = "running";
  record.process = hostio::selfIdentity();
  if (saveRecord(record) != 0) return false;
  r.journal = hostio::UniqueFd(
      open(journalPath(record.name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644));
  if (!r.journal) return false;
  r.record = std::move(record);
  r.open = true;
  if (!r.exitHandler) {
    r.exitHandler = true;
    on_exit(closeAtExit, nullptr);
  }
  return true;
}

// Adds an entry to the record (opened for it when it is the first): one
// write to the journal, so that a kill leaves every entry but at most a last
// line cut short.
void addEntry(const std::string& directory, const std::string& line) {
  Recorder& r = recorder();
  if (!r.open && !openRecord(r, directory)) return;
  const char* at = line.data();
  size_t left = line.size();
  while (left > 0) {
    ssize_t written = write(r.journal.get(), at, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    at += written;
    left -= size_t(written);
  }
}

std::string parentOf(const std::string& os2Path) {
  size_t slash = os2Path.rfind('\\');
  return os2Path.substr(0, slash <= 2 ? 3 : slash);
}

}  // namespace

bool recordingInstallation() { return recorder().armed.load(std::memory_order_relaxed); }

void noteInstallationScript(const std::string& hostPath) {
  Recorder& r = recorder();
  const std::string os2Path = os2PathOfHost(hostPath);
  std::string sha256;
  hostio::UniqueFd script(open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (os2Path.empty() || !script || !digestOfDescriptor(script.get(), &sha256)) return;
  std::lock_guard guard(r.lock);
  if (r.open) return;  // the installation under way keeps its medium
  r.medium = parentOf(os2Path);
  r.scriptSha256 = sha256;
  r.armed = true;
}

namespace {

// Takes the digests of the pending files in their order, on a thread of its
// own, so that hashing runs beside the installation instead of in its way.
void takeDigests() {
  Recorder& r = recorder();
  std::unique_lock guard(r.lock);
  for (;;) {
    r.changed.wait(guard, [&] { return !r.pending.empty(); });
    PendingFile next = std::move(r.pending.front());
    r.pending.pop_front();
    r.hashing = true;
    guard.unlock();
    const bool hashed = digestOfDescriptor(next.content.get(), &next.file.sha256);
    next.content.reset();
    guard.lock();
    r.hashing = false;
    r.pendingBytes -= next.file.size;
    if (hashed) {
      addEntry(parentOf(next.file.path), renderFileEntry(next.file));
      if (r.open) addFile(&r.record, std::move(next.file));
    }
    r.changed.notify_all();
  }
}

// Waits until every pending file has its entry. Called with the lock held.
void awaitDigests(Recorder& r, std::unique_lock<std::mutex>& guard) {
  if (r.digestOwner != getpid()) return;  // a forked child: its parent's thread is not here
  r.changed.wait(guard, [&] { return r.pending.empty() && !r.hashing; });
}

}  // namespace

void recordInstalledFile(const std::string& hostPath) {
  if (!recordingInstallation()) return;
  PendingFile next;
  next.file.path = os2PathOfHost(hostPath);
  next.content = hostio::UniqueFd(open(hostPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info;
  if (next.file.path.empty() || !next.content || fstat(next.content.get(), &info) != 0) return;
  next.file.size = info.st_size;
  next.file.seconds = info.st_mtim.tv_sec;
  next.file.nanoseconds = info.st_mtim.tv_nsec;
  Recorder& r = recorder();
  std::unique_lock guard(r.lock);
  if (r.digestOwner != getpid()) {
    r.digestOwner = getpid();
    std::thread(takeDigests).detach();
  }
  r.changed.wait(guard, [&] {
    return r.pending.size() < kMostPendingFiles && (r.pendingBytes < kMostPendingBytes || r.pending.empty());
  });
  r.pendingBytes += next.file.size;
  r.pending.push_back(std::move(next));
  r.changed.notify_all();
}

void recordPlacement(const std::string& hostPath, bool placed) {
  if (placed)
    recordInstalledFile(hostPath);
  else
    noteInstallationFailure();
}

void recordCreatedDirectory(const std::string& hostPath) {
  if (!recordingInstallation()) return;
  const std::string path = os2PathOfHost(hostPath);
  if (path.empty()) return;
  Recorder& r = recorder();
  std::lock_guard guard(r.lock);
  addEntry(path, renderDirectoryEntry(path));
  if (r.open) addDirectory(&r.record, path);
}

void recordDesktopObject(const RecordedObject& object) {
  if (!recordingInstallation()) return;
  Recorder& r = recorder();
  std::lock_guard guard(r.lock);
  // An object alone says nothing of where the installation went: it joins an open record only.
  if (!r.open) return;
  addEntry({}, renderObjectEntry(object));
  addObject(&r.record, object);
}

void noteInstallationFailure() {
  if (!recordingInstallation()) return;
  Recorder& r = recorder();
  std::lock_guard guard(r.lock);
  r.failed = true;
}

void noteThreadKilled() {
  if (!recordingInstallation()) return;
  Recorder& r = recorder();
  std::lock_guard guard(r.lock);
  r.aborted = true;
}

void closeInstallationRecord() { closeRecord(false); }

void awaitInstalledFiles() {
  Recorder& r = recorder();
  std::unique_lock guard(r.lock);
  awaitDigests(r, guard);
}

namespace {

void closeRecord(bool failedExit) {
  Recorder& r = recorder();
  std::unique_lock guard(r.lock);
  awaitDigests(r, guard);
  // A child forked from the installer ends without closing its parent's record.
  if (r.open && r.record.process == hostio::selfIdentity()) {
    r.record.outcome = r.aborted ? "aborted" : r.failed || failedExit ? "failed" : "completed";
    r.record.ended = utcNow();
    if (std::string common = commonDirectory(r.record); !common.empty()) r.record.directory = common;
    if (saveRecord(r.record) == 0) unlink(journalPath(r.record.name).c_str());
  }
  r.journal.reset();
  r.open = r.failed = r.aborted = false;
  r.armed = false;
  r.record = {};
}

}  // namespace
}  // namespace os2::dos
