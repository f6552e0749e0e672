#include "os2/dos/copies_ahead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "hostio/unique_fd.h"
#include "os2/dos/errors.h"
#include "os2/dos/kernel_copy.h"
#include "os2/dos/pathmap.h"
#include "os2/dos/platform.h"

namespace {

struct Prepared {
  std::string sourceHost;
  struct stat source;
  std::unique_ptr<hostio::ReplacementFile> file;
  long long size = 0;  // the bytes written into it
};

struct Store {
  std::mutex lock;
  std::map<std::string, Prepared> byTarget;  // by the host path of the target
};

Store& store() {
  static Store& instance = *new Store;  // never destroyed: threads may outlive it
  return instance;
}

bool sameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && sameTime(a.st_mtim, b.st_mtim) &&
         sameTime(a.st_ctim, b.st_ctim);
}

// Maps a source that must be a file there and a target that a new file may
// replace: NO_ERROR, or why the work cannot be done ahead.
APIRET mapBoth(PCSZ source, PCSZ target, os2::dos::MappedPath& from, os2::dos::MappedPath& to) {
  using namespace os2;
  if (APIRET rc = dos::mapPath(source, from); rc != NO_ERROR) return rc;
  if (!from.exists) return dos::missingCode(from);
  if (APIRET rc = dos::openCode(from); rc != NO_ERROR) return rc;
  if (APIRET rc = dos::mapPath(target, to); rc != NO_ERROR) return rc;
  if (!to.parentExists) return ERROR_PATH_NOT_FOUND;
  return to.isDirectory || to.isRoot || to.isOther ? ERROR_ACCESS_DENIED : NO_ERROR;
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The host path of "X:\DIR\NAME" for work made ahead: each directory mapped
// once (the entries of a list share a few), by the drive's host root and the
// directory as written, and the name taken as given. False for any other
// form, or a directory that is not there (yet). A name on disk in another
// case, or a directory changed since, only costs the file made ahead: the
// mapping at its turn decides under which host path it is wanted.
bool aheadPath(PCSZ path, std::string& host) {
  const size_t length = strnlen(path, CCHMAXPATH);
  if (length >= CCHMAXPATH || length < 4 || path[1] != ':' || !isSeparator(path[2])) return false;
  size_t slash = length;
  while (!isSeparator(path[slash - 1])) --slash;
  const std::string name(path + slash, length - slash);
  if (name == "." || name == ".." || !os2::dos::representableName(name)) return false;
  const os2::dos::DriveState drive = os2::dos::driveState(os2::dos::driveFromLetter(path[0]));
  if (!drive.mapped) return false;
  const std::string directory(path, slash == 3 ? 3 : slash - 1);
  const std::string key = drive.hostRoot + '\0' + directory;
  static std::mutex lock;
  static auto& known = *new std::map<std::string, std::string>;  // never destroyed: threads may outlive it
  std::string hostDirectory;
  {
    std::lock_guard guard(lock);
    auto found = known.find(key);
    if (found != known.end()) hostDirectory = found->second;
  }
  if (hostDirectory.empty()) {
    os2::dos::MappedPath mapped;
    if (os2::dos::mapPath(directory.c_str(), mapped) != NO_ERROR || !mapped.isDirectory) return false;
    hostDirectory = mapped.hostPath;
    std::lock_guard guard(lock);
    known[key] = hostDirectory;
  }
  host = (hostDirectory == "/" ? "" : hostDirectory) + "/" + name;
  return true;
}

// The source opened for reading, and the host paths of both, for work made
// ahead. A source that is not there under its name as given, or is a link,
// goes through the whole mapping, which gives the codes of what is wrong.
APIRET openAhead(PCSZ source, PCSZ target, std::string& sourceHost, std::string& targetHost, hostio::UniqueFd& in) {
  if (aheadPath(source, sourceHost) && aheadPath(target, targetHost)) {
    in = hostio::UniqueFd(open(sourceHost.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (in) return NO_ERROR;
  }
  os2::dos::MappedPath from, to;
  if (APIRET rc = mapBoth(source, target, from, to); rc != NO_ERROR) return rc;
  sourceHost = from.hostPath;
  targetHost = to.hostPath;
  in = hostio::UniqueFd(open(from.hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  return in ? NO_ERROR : os2::dos::apiretFromErrno(errno);
}

// A source read to its end once: a read past the end answers without asking
// the system again (the expander asks for a block more than there is).
struct SourceReader {
  int fd;
  bool ended = false;
};

ssize_t readSource(void* cookie, char* bytes, size_t count) {
  SourceReader* reader = static_cast<SourceReader*>(cookie);
  if (reader->ended) return 0;
  ssize_t done;
  do {
    done = ::read(reader->fd, bytes, count);
  } while (done < 0 && errno == EINTR);
  reader->ended = done == 0;
  return done;
}

int closeSource(void* cookie) {
  SourceReader* reader = static_cast<SourceReader*>(cookie);
  const int result = ::close(reader->fd);
  delete reader;
  return result;
}

// A binary stream over `in` (taken over) for the expander, which reads whole
// blocks, past the stream's buffer; the buffer is sized without asking the
// system about the file.
FILE* sourceStream(hostio::UniqueFd& in) {
  auto* reader = new SourceReader{in.get()};
  FILE* stream = fopencookie(reader, "rb", cookie_io_functions_t{readSource, nullptr, nullptr, closeSource});
  if (!stream) {
    delete reader;
    return nullptr;
  }
  in.release();
  return stream;
}

}  // namespace

namespace os2 {

APIRET prepareCopy(PCSZ source, PCSZ target, const std::atomic<bool>& stop) {
  std::string sourceHost, targetHost;
  hostio::UniqueFd in;
  if (APIRET rc = openAhead(source, target, sourceHost, targetHost, in); rc != NO_ERROR) return rc;
  Prepared prepared{sourceHost, {}, std::make_unique<hostio::ReplacementFile>()};
  if (fstat(in.get(), &prepared.source) != 0) return dos::apiretFromErrno(errno);
  if (!S_ISREG(prepared.source.st_mode)) return ERROR_OPEN_FAILED;
  if (stop) return ERROR_INTERRUPT;
  // Unnamed: its making takes no lock on the directory that the worker's
  // renames and links in it wait for, and a kill leaves nothing of it.
  if (int error = prepared.file->create(targetHost, 0600, hostio::ReplacementFile::kUnknownSize, true)) {
    return error == ENOENT ? ERROR_PATH_NOT_FOUND : dos::apiretFromErrno(error);
  }
  // The size it had is enough: a source that changes meanwhile is not the
  // file it was at its turn, and the copy is not used.
  if (APIRET rc = dos::copyContents(in.get(), prepared.file->fd(), prepared.source.st_size); rc != NO_ERROR)
    return rc;
  prepared.size = prepared.source.st_size;
  // As DosCopy gives them, from the source as it was before the copy read it.
  dos::copyModeAndTimes(prepared.file->fd(), prepared.source);
  if (stop) return ERROR_INTERRUPT;
  Store& s = store();
  std::lock_guard guard(s.lock);
  s.byTarget[targetHost] = std::move(prepared);
  return NO_ERROR;
}

bool filePresent(PCSZ path) {
  dos::MappedPath mapped;
  return dos::mapPath(path, mapped) == NO_ERROR && mapped.exists && !mapped.isDirectory && !mapped.isOther;
}

struct PreparedOutput::State {
  Prepared prepared;
  std::string targetHost;
  FILE* input = nullptr;
};

PreparedOutput::PreparedOutput() : state_(std::make_unique<State>()) {}

PreparedOutput::~PreparedOutput() {
  if (state_->input) std::fclose(state_->input);
}

APIRET PreparedOutput::open(PCSZ source, PCSZ target) {
  std::string sourceHost, targetHost;
  hostio::UniqueFd in;
  if (APIRET rc = openAhead(source, target, sourceHost, targetHost, in); rc != NO_ERROR) return rc;
  Prepared& prepared = state_->prepared;
  if (fstat(in.get(), &prepared.source) != 0) return dos::apiretFromErrno(errno);
  if (!S_ISREG(prepared.source.st_mode)) return ERROR_OPEN_FAILED;
  prepared.sourceHost = sourceHost;
  prepared.file = std::make_unique<hostio::ReplacementFile>();
  // With the permissions os2::openReplacement gives, unnamed as a copy ahead.
  if (int error = prepared.file->create(targetHost, 0666, hostio::ReplacementFile::kUnknownSize, true)) {
    prepared.file.reset();
    return error == ENOENT ? ERROR_PATH_NOT_FOUND : dos::apiretFromErrno(error);
  }
  state_->input = sourceStream(in);
  if (!state_->input) return ERROR_NOT_ENOUGH_MEMORY;
  state_->targetHost = targetHost;
  return NO_ERROR;
}

FILE* PreparedOutput::takeInput() { return std::exchange(state_->input, nullptr); }

APIRET PreparedOutput::write(const void* bytes, size_t count) {
  const char* from = static_cast<const char*>(bytes);
  while (count > 0) {
    ssize_t done = ::write(state_->prepared.file->fd(), from, count);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return done < 0 ? dos::apiretFromErrno(errno) : ERROR_DISK_FULL;
    from += done;
    count -= size_t(done);
    state_->prepared.size += done;
  }
  return NO_ERROR;
}

APIRET PreparedOutput::keep() {
  if (!state_->prepared.file) return ERROR_INVALID_HANDLE;
  Store& s = store();
  std::lock_guard guard(s.lock);
  // An output made for an earlier turn at the same target stays: this one's content may differ.
  if (!s.byTarget.try_emplace(state_->targetHost, std::move(state_->prepared)).second) return ERROR_FILE_EXISTS;
  return NO_ERROR;
}

bool takePreparedOutput(PCSZ source, PCSZ target, ULONG* size) {
  dos::MappedPath from, to;
  if (mapBoth(source, target, from, to) != NO_ERROR || !from.statusKnown) return false;
  struct stat current;
  long long made = 0;
  std::unique_ptr<hostio::ReplacementFile> file =
      dos::takePreparedCopy(from.hostPath, to.hostPath, from.status, &current, &made);
  if (!file) return false;
  // As a replacement made at the turn: a file there gives its mode and owner.
  if (struct stat replaced;
      to.exists && lstat(to.hostPath.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode))
    file->takeOwnerAndModeOf(replaced);
  if (file->commit() != 0) return false;
  *size = ULONG(made);
  return true;
}

bool discardPreparedCopies() {
  std::map<std::string, Prepared> dropped;
  {
    Store& s = store();
    std::lock_guard guard(s.lock);
    dropped.swap(s.byTarget);
  }
  return !dropped.empty();  // the files go with `dropped`
}

}  // namespace os2

namespace os2::dos {

std::unique_ptr<hostio::ReplacementFile> takePreparedCopy(const std::string& sourceHost, const std::string& targetHost,
                                                          const struct statx& source, struct stat* sourceInfo,
                                                          long long* size) {
  Prepared prepared;
  {
    Store& s = store();
    std::lock_guard guard(s.lock);
    auto found = s.byTarget.find(targetHost);
    if (found == s.byTarget.end()) return nullptr;
    prepared = std::move(found->second);
    s.byTarget.erase(found);
  }
  // Dropped here when the source is not the file it was made from.
  *sourceInfo = dos::statFromStatx(source);
  if (prepared.sourceHost != sourceHost || !sameFile(prepared.source, *sourceInfo)) return nullptr;
  if (size) *size = prepared.size;
  return std::move(prepared.file);
}

}  // namespace os2::dos
