/*
 * Keeps, per directory made here, the spellings looked up in it, grouped by upper-case form.
 * Directories are keyed by device and inode, so the path used to reach one does not matter. One
 * mutex guards the whole table, because threads map paths concurrently.
 */
#include "os2/dos/own_directories.h"

#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace os2::dos {

namespace {

using Identity = std::pair<dev_t, ino_t>;

std::string folded(const std::string& name) {
  std::string text = name;
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

struct Known {
  std::mutex lock;
  // For each own directory: every spelling looked up, by its folded form.
  std::map<Identity, std::map<std::string, std::set<std::string>>> directories;
};

Known& known() {
  static Known& instance = *new Known;  // never destroyed: threads may outlive it
  return instance;
}

Identity identityOf(const struct stat& directory) { return {directory.st_dev, directory.st_ino}; }

}  // namespace

void noteOwnDirectory(const struct stat& directory) {
  Known& k = known();
  std::lock_guard guard(k.lock);
  // Clearing also covers an inode number seen before: the new directory starts with no spellings.
  k.directories[identityOf(directory)].clear();
}

void forgetOwnDirectory(const struct stat& directory) {
  Known& k = known();
  std::lock_guard guard(k.lock);
  k.directories.erase(identityOf(directory));
}

bool missingFromOwnDirectory(const struct stat& directory, const std::string& name) {
  Known& k = known();
  std::lock_guard guard(k.lock);
  auto found = k.directories.find(identityOf(directory));
  if (found == k.directories.end()) return false;
  std::set<std::string>& spellings = found->second[folded(name)];
  spellings.insert(name);
  // Looking up "Read.me" first gives one spelling and true. "README" has another folded form and
  // also gives true, but "READ.ME" makes two and gives false, as does "Read.me" from then on.
  return spellings.size() == 1;
}

}  // namespace os2::dos
