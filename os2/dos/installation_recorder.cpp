// The recorder of installations (installation_recorder.h): the record's
// header in memory, its entries appended to its journal as they come.
#include "os2/dos/installation_recorder.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "hostio/unique_fd.h"
#include "os2/dos/content_digest.h"
#include "os2/dos/platform.h"

namespace os2::dos {
namespace {

struct Recorder {
  std::mutex lock;
  std::atomic<bool> armed{false};  // a script was read
  bool open = false;
  bool failed = false;
  bool aborted = false;
  bool exitHandler = false;
  std::string medium, scriptSha256;
  std::string directory;      // the records' directory of the prefix the record was opened in
  InstallationRecord header;  // its entries are in the record's file and the journal only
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

std::string journalPath(const std::string& directory, const std::string& name) {
  return directory + '/' + name + ".journal";
}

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
  r.directory = recordsDirectory();
  InstallationRecord header;
  std::vector<std::string> earlierEntries;
  for (const std::string& name : recordNames()) {
    InstallationRecord earlier;
    std::string error;
    if (!loadRecordHeader(name, &earlier, &error) || earlier.outcome == "running") continue;
    if (under(directory, earlier.directory)) {
      header = std::move(earlier);
      earlierEntries = {r.directory + '/' + name + ".ini", journalPath(r.directory, name)};
      break;
    }
  }
  header.medium = r.medium;
  header.scriptSha256 = r.scriptSha256;
  header.started = utcNow();
  header.ended.clear();
  header.outcome = "running";
  header.process = hostio::selfIdentity();
  // A record whose entries cannot be read is left as it is, for a new one.
  if (header.name.empty() || foldRecord(header, earlierEntries, r.directory, false) != 0) {
    header.name = newRecordName(directory);
    header.directory = directory;
    if (foldRecord(header, {}, r.directory, false) != 0) return false;
  }
  r.journal = hostio::UniqueFd(open(journalPath(r.directory, header.name).c_str(),
                                    O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644));
  if (!r.journal) return false;
  r.header = std::move(header);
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
  static const bool off = [] {
    const char* setting = std::getenv("OS2_INSTALLATION_RECORD");
    return setting && std::strcmp(setting, "off") == 0;
  }();
  if (off) return;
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

std::string digestForRecord(int fd, long long size) {
  std::string sha256;
  if (!recordingInstallation() || !digestOfDescriptor(fd, &sha256, size)) return {};
  return sha256;
}

void recordFileToPlace(int fd, const std::string& hostPath, const std::string& sha256) {
  if (!recordingInstallation() || sha256.empty()) return;
  RecordedFile file;
  file.path = os2PathOfHost(hostPath);
  struct stat info;
  if (file.path.empty() || fstat(fd, &info) != 0) return;
  file.size = info.st_size;
  file.seconds = info.st_mtim.tv_sec;
  file.nanoseconds = info.st_mtim.tv_nsec;
  file.sha256 = sha256;
  const std::string line = renderFileEntry(file);
  Recorder& r = recorder();
  std::lock_guard guard(r.lock);
  if (r.armed) addEntry(parentOf(file.path), line);
}

void recordCreatedDirectory(const std::string& hostPath) {
  if (!recordingInstallation()) return;
  const std::string path = os2PathOfHost(hostPath);
  if (path.empty()) return;
  Recorder& r = recorder();
  std::lock_guard guard(r.lock);
  addEntry(path, renderDirectoryEntry(path));
}

void recordDesktopObject(const RecordedObject& object) {
  if (!recordingInstallation()) return;
  Recorder& r = recorder();
  std::lock_guard guard(r.lock);
  // An object alone says nothing of where the installation went: it joins an open record only.
  if (!r.open) return;
  addEntry({}, renderObjectEntry(object));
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

namespace {

void closeRecord(bool failedExit) {
  Recorder& r = recorder();
  std::lock_guard guard(r.lock);
  // A child forked from the installer ends without closing its parent's record.
  if (r.open && r.header.process == hostio::selfIdentity()) {
    r.header.outcome = r.aborted ? "aborted" : r.failed || failedExit ? "failed" : "completed";
    r.header.ended = utcNow();
    const std::string journal = journalPath(r.directory, r.header.name);
    if (foldRecord(r.header, {r.directory + '/' + r.header.name + ".ini", journal}, r.directory, true) == 0)
      unlink(journal.c_str());
  }
  r.journal.reset();
  r.open = r.failed = r.aborted = false;
  r.armed = false;
  r.header = {};
}

}  // namespace
}  // namespace os2::dos
