#include "os2/dos/own_directories.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace os2::dos {

namespace {

using Identity = std::pair<dev_t, ino_t>;

char foldLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

uint32_t foldedHash(const char* name, size_t length) {
  uint32_t hash = 2166136261u;  // FNV-1a
  for (size_t i = 0; i < length; ++i)
    hash = (hash ^ static_cast<unsigned char>(foldLetter(name[i]))) * 16777619u;
  return hash;
}

// The names looked up in one own directory, each folded name once: its first
// spelling, marked once another spelling of it is looked up. The names lie
// one behind the other in one text, found through a table of where each
// begins, so that a directory of many files costs little more than its names.
class Spellings {
 public:
  // Notes the spelling; true while it is the only one of its folded name.
  // Throws std::bad_alloc, and then nothing was noted.
  bool note(const std::string& name) {
    if (4 * (count_ + 1) > 3 * slots_.size()) grow();
    const size_t mask = slots_.size() - 1;
    for (size_t slot = foldedHash(name.data(), name.size()) & mask;; slot = (slot + 1) & mask) {
      if (slots_[slot] == 0) {
        slots_[slot] = add(name);
        ++count_;
        return true;
      }
      char* mark = &text_[slots_[slot] - 1];
      const char* stored = mark + 1;
      if (!sameFolded(stored, name)) continue;
      if (std::memcmp(stored, name.data(), name.size()) != 0) *mark = kOtherSpelling;
      return *mark != kOtherSpelling;
    }
  }

 private:
  static constexpr char kOnlySpelling = 1;
  static constexpr char kOtherSpelling = 2;

  // The stored name is as long as the wanted one and ends with its zero.
  static bool sameFolded(const char* stored, const std::string& name) {
    for (char c : name) {
      if (*stored == '\0' || foldLetter(*stored++) != foldLetter(c)) return false;
    }
    return *stored == '\0';
  }

  // Where the name's mark lies in the text, plus one: 0 is a free slot.
  uint32_t add(const std::string& name) {
    if (text_.size() + name.size() + 3 > UINT32_MAX) throw std::bad_alloc();
    const uint32_t at = static_cast<uint32_t>(text_.size()) + 1;
    text_.push_back(kOnlySpelling);
    text_.insert(text_.end(), name.begin(), name.end());
    text_.push_back('\0');
    return at;
  }

  void grow() {
    std::vector<uint32_t> wider(slots_.empty() ? 16 : 2 * slots_.size(), 0);
    const size_t mask = wider.size() - 1;
    for (uint32_t at : slots_) {
      if (at == 0) continue;
      const char* stored = &text_[at];
      size_t slot = foldedHash(stored, std::strlen(stored)) & mask;
      while (wider[slot] != 0) slot = (slot + 1) & mask;
      wider[slot] = at;
    }
    slots_ = std::move(wider);
  }

  std::vector<char> text_;  // per name: its mark, the name, a zero
  std::vector<uint32_t> slots_;
  size_t count_ = 0;
};

struct Known {
  std::mutex lock;
  std::map<Identity, Spellings> directories;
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
  k.directories[identityOf(directory)] = Spellings();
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
  try {
    return found->second.note(name);
  } catch (const std::bad_alloc&) {
    // A spelling not noted could let a later one pass for the only one: the
    // directory is read as any other from now on.
    k.directories.erase(found);
    return false;
  }
}

}  // namespace os2::dos
