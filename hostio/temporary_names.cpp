/*
 * Builds temporary names that carry the creating process's pid and start time, and parses names
 * found in directory listings back into that identity to remove the ones whose process is dead.
 * One mutex-guarded State holds the identity and the directories already handled, and is refreshed
 * when a fork is noticed. The registry extends this across runs: each process appends its
 * directories to a list named after itself, and a later process sweeps what dead processes listed.
 * noteTemporaryDirectory records nothing until useTemporaryRegistry has set the registry.
 */
#include "hostio/temporary_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <sstream>

#include "hostio/fork_generation.h"
#include "hostio/process_identity.h"
#include "hostio/regular_file.h"
#include "hostio/unique_dir.h"
#include "hostio/unique_fd.h"

namespace hostio {

namespace {

constexpr char kPrefix[] = ".~tmp-";
constexpr size_t kPrefixLength = sizeof kPrefix - 1;

struct State {
  std::mutex lock;
  ProcessIdentity self;
  std::set<std::string> swept;  // directories looked at by this process
  std::set<std::string> noted;  // directories recorded in the registry
  std::string registry;
};

State& state() {
  static State& instance = *new State;  // never destroyed: threads may outlive static destructors
  return instance;
}

// The caller's identity, read again in a forked child. Called with the lock held.
const ProcessIdentity& self(State& s) {
  static unsigned known = 0;
  if (const unsigned now = forkGeneration(); known != now) {
    known = now;
    s.self = selfIdentity();
    // The sets describe the parent's work: the child sweeps for itself and writes a list under its
    // own pid.
    s.swept.clear();
    s.noted.clear();
  }
  return s.self;
}

std::string absoluteDirectory(const std::string& directory) {
  // Most callers give a clean absolute path already; it is asked for on every new file.
  const bool clean = !directory.empty() && directory[0] == '/' && directory.find("/.") == std::string::npos &&
                     directory.find("//") == std::string::npos && directory.back() != '/';
  // A path such as "/a/.b" also fails the test, but only takes the slower route and comes back
  // unchanged.
  if (clean) return directory;
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(directory.empty() ? "." : directory, error);
  return error ? directory : path.lexically_normal().string();
}

// Reads "<digits>-<digits>" (and, with a third, "-<digits>") from text.
bool parseNumbers(const std::string& text, int count, uint64_t* numbers) {
  size_t position = 0;
  for (int i = 0; i < count; ++i) {
    if (i > 0 && (position >= text.size() || text[position++] != '-')) return false;
    size_t start = position;
    while (position < text.size() && text[position] >= '0' && text[position] <= '9') ++position;
    // Nineteen digits always fit in 64 bits, so strtoull cannot overflow.
    if (position == start || position - start > 19) return false;
    numbers[i] = std::strtoull(text.c_str() + start, nullptr, 10);
  }
  // Trailing text is refused: "12-34-5" does not parse with a count of 2.
  return position == text.size();
}

bool ownerOf(const std::string& name, ProcessIdentity* owner) {
  uint64_t numbers[3];
  // ".~tmp-120-4567-3" gives pid 120 and start time 4567; the final 3 must be there but is not
  // kept.
  if (name.compare(0, kPrefixLength, kPrefix) != 0 || !parseNumbers(name.substr(kPrefixLength), 3, numbers))
    return false;
  *owner = {static_cast<pid_t>(numbers[0]), numbers[1]};
  return true;
}

void removeEntry(const std::string& path) {
  if (unlink(path.c_str()) == 0 || errno == ENOENT) return;
  std::error_code ignored;  // a temporary directory; remove_all follows no link inside it
  std::filesystem::remove_all(path, ignored);
}

}  // namespace

std::string temporaryName(const std::string& directory) {
  static std::atomic<unsigned long> counter{0};
  State& s = state();
  ProcessIdentity owner;
  {
    std::lock_guard guard(s.lock);
    // Copied under the lock, since self returns a reference into the shared state.
    owner = self(s);
  }
  return (directory.empty() ? "" : directory + "/") + kPrefix + std::to_string(owner.pid) + "-" +
         std::to_string(owner.startTime) + "-" + std::to_string(counter++);
}

bool isTemporaryName(const std::string& name) {
  ProcessIdentity owner;
  return ownerOf(name, &owner);
}

void sweepDeadTemporaries(const std::string& directory) {
  const std::string absolute = absoluteDirectory(directory);
  State& s = state();
  {
    std::lock_guard guard(s.lock);
    // Must come before the look at swept, or a forked child would skip directories that only its
    // parent swept.
    self(s);
    // Marked before the work, so a second caller returns at once, and a directory that cannot be
    // opened is not tried again.
    if (!s.swept.insert(absolute).second) return;
  }
  // Names are gathered first and removed once the listing is closed, so the directory does not
  // change while it is read.
  std::set<std::string> dead;
  {
    const UniqueDir listing(opendir(absolute.c_str()));
    if (!listing) return;
    while (const dirent* entry = readdir(listing.get())) {
      ProcessIdentity owner;
      if (ownerOf(entry->d_name, &owner) && !isAlive(owner)) dead.insert(entry->d_name);
    }
  }
  for (const std::string& name : dead) removeEntry(absolute + "/" + name);
}

void useTemporaryRegistry(const std::string& registry) {
  std::error_code ignored;
  std::filesystem::create_directories(registry, ignored);
  State& s = state();
  {
    std::lock_guard guard(s.lock);
    self(s);
    if (s.registry == registry) return;
    s.registry = registry;
    // These were recorded in the previous registry, so the new one needs them again.
    s.noted.clear();
  }
  // The lock is released by now because sweepDeadTemporaries takes the same mutex, which is not
  // recursive.
  std::set<std::string> dead;
  {
    const UniqueDir listing(opendir(registry.c_str()));
    if (!listing) return;
    while (const dirent* entry = readdir(listing.get())) {
      uint64_t numbers[2];
      if (parseNumbers(entry->d_name, 2, numbers) && !isAlive({static_cast<pid_t>(numbers[0]), numbers[1]}))
        dead.insert(entry->d_name);
    }
  }
  for (const std::string& name : dead) {
    const std::string list = registry + "/" + name;
    std::string text, error;
    if (!readRegularFile(list, &text, &error)) {
      // What is not a list is left as it is, and named.
      if (!error.empty()) reportOnce("OS/2: the list of temporaries " + error + ": skipped");
      continue;
    }
    std::istringstream in(text);
    for (std::string directory; std::getline(in, directory);) {
      if (!directory.empty()) sweepDeadTemporaries(directory);
    }
    // Removed only after its directories were swept, so a run killed midway leaves the list for a
    // later one.
    unlink(list.c_str());
  }
}

void noteTemporaryDirectory(const std::string& directory) {
  const std::string absolute = absoluteDirectory(directory);
  State& s = state();
  std::lock_guard guard(s.lock);
  const ProcessIdentity& owner = self(s);
  // The list holds one directory per line, so a path with a newline would read back as two.
  if (s.registry.empty() || s.noted.count(absolute) || absolute.find('\n') != std::string::npos) return;
  const std::string list =
      s.registry + "/" + std::to_string(owner.pid) + "-" + std::to_string(owner.startTime);
  const UniqueFd fd(
      open(list.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
  if (!fd) return;
  const std::string line = absolute + "\n";
  // Noted only once the whole line is written; after a failed write the next call tries again.
  if (write(fd.get(), line.data(), line.size()) == static_cast<ssize_t>(line.size()))
    s.noted.insert(absolute);
}

}  // namespace hostio
