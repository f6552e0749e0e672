#include "install/profile_index.h"

#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "os2/memory.h"

namespace {

constexpr size_t kNameMax = 63;

char foldLetter(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// Eight bytes with the letters a to z made A to Z, as the lookup rule folds
// them and nothing else: names it takes as different ("@" and "`", "[" and
// "{", bytes from 0xC0) stay different to the hash.
uint64_t foldCase(uint64_t bytes) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  const uint64_t low = bytes & ~kHigh;                // each byte's low seven bits: no carry between bytes
  const uint64_t fromA = low + (0x80 - 'a') * kOnes;  // high bit set where the byte is 'a' or more
  const uint64_t pastZ = low + (0x80 - 'z' - 1) * kOnes;
  const uint64_t lower = fromA & ~pastZ & ~bytes & kHigh;
  return bytes - (lower >> 2);  // 0x20 off each lower-case letter
}

uint64_t load(const char* at, size_t size) {
  uint64_t bytes = 0;
  std::memcpy(&bytes, at, size);
  return bytes;
}

// The last one to eight bytes of the name, in whole loads that stay inside
// it: the last eight bytes of a name of eight or more, or two overlapping
// halves or three single bytes of a shorter one. They depend
// on the name's bytes alone, as the hash must.
inline uint64_t tailOf(const char* name, size_t length) {
  if (length >= 8) return load(name + length - 8, 8);
  if (length >= 4) return load(name, 4) | load(name + length - 4, 4) << 32;
  return uint64_t((unsigned char)name[0]) | uint64_t((unsigned char)name[length / 2]) << 8 |
         uint64_t((unsigned char)name[length - 1]) << 16;
}

// The name is hashed eight bytes at a time, as many as the lookup rule
// compares, each step a multiplication, and mixed through once at the end,
// as the slot comes from the high bits and a probe compares all of them. The
// length is part of the hash, so the overlapping loads of the last bytes
// cannot make names of two lengths alike; so is the table's seed, which a
// file cannot know. Never 0, which marks a free slot.
inline uint32_t hashOf(const char* name, size_t length, uint64_t seed) {
  length = length == NameIndex::kUnknownLength ? strnlen(name, kNameMax) : std::min(length, kNameMax);
  constexpr uint64_t kOdd = 0x9e3779b97f4a7c15ull;
  uint64_t hash = (seed ^ (length + 1)) * kOdd;
  size_t at = 0;
  for (; at + 8 < length; at += 8) hash = (hash ^ foldCase(load(name + at, 8))) * kOdd;
  if (length > 0) hash = (hash ^ foldCase(tailOf(name, length))) * kOdd;
  hash ^= hash >> 32;
  hash *= 0xc4ceb9fe1a85ec53ull;
  uint32_t high = uint32_t(hash >> 32);
  return high ? high : 1;
}

// A seed of this process's own, from the kernel's random bytes.
uint64_t processSeed() {
  static const uint64_t seed = [] {
    uint64_t bytes = 0;
    if (getrandom(&bytes, sizeof bytes, GRND_NONBLOCK) != sizeof bytes)
      bytes = uint64_t(getpid()) << 32 ^ uint64_t(time(nullptr));
    return bytes;
  }();
  return seed;
}

// Different names of one hash found on the way to a slot before the table
// takes a new seed: a handful by chance in a file of millions, many only in
// a file made to collide.
constexpr unsigned kMostSameHash = 8;

}  // namespace

bool sameProfileName(const char* a, const char* b) {
  for (size_t i = 0; i < kNameMax; ++i) {
    if (foldLetter(a[i]) != foldLetter(b[i])) return false;
    if (a[i] == '\0') return true;
  }
  return true;
}

// One owner's names: open addressing with linear probing, the hashes in one
// array and the entries in another. A probe reads only hashes, which stay in
// the cache; it reaches an entry, and its name, only when the hashes agree.
// The table need not have a power of two slots, so that it can be sized to
// what a file needs.
class NameIndex::Table {
 public:
  Table() = default;
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;
  ~Table() { std::free(memory_); }

  uint32_t hash(const char* name, size_t length = kUnknownLength) const {
    return hashOf(name, length, seed_);
  }
  uint64_t seed() const { return seed_; }

  PVOID find(const char* name) const {
    if (size_ == 0) return nullptr;
    unsigned alike = 0;
    size_t i = slotOf(name, hash(name), &alike);
    return hashes_[i] ? entries_[i] : nullptr;
  }
  // Room for `more` names besides those placed and waiting.
  bool makeRoom(size_t more) {
    size_t needed = count() + more;
    if (needed * 4 <= size_ * 3) return true;
    return resize(std::max(needed / 3 * 4 + 4, size_ == 0 ? kFirstSize : 2 * size_));
  }
  bool reserve(size_t names) {
    size_t needed = count() + names;
    return needed * 4 <= size_ * 3 || resize(needed / 3 * 4 + 4);
  }
  // Inlined where it is called: as a call of its own, the compiler would
  // find that it changes nothing and drop it.
  [[gnu::always_inline]] void prefetch(uint32_t hash) const {
    size_t home = homeOf(hash);
    __builtin_prefetch(&hashes_[home], 1);
    __builtin_prefetch(&entries_[home], 1);
  }
  // Puts a waiting name in, hashed with `seed`; the room for it is there. A
  // name indexed already keeps its earlier entry. A probe that met too many
  // other names of its hash gives the table a new seed.
  void place(PVOID entry, uint32_t hash, uint64_t seed) {
    waiting--;
    const char* name = static_cast<const char*>(entry);
    if (seed != seed_) hash = this->hash(name);  // hashed before the table took a new seed
    unsigned alike = 0;
    size_t i = slotOf(name, hash, &alike);
    if (hashes_[i]) return;
    hashes_[i] = hash;
    entries_[i] = entry;
    used_++;
    placedSinceSeed_++;
    if (alike > kMostSameHash) reseed();
  }
  void remove(PVOID entry, PVOID next);
  size_t count() const { return used_ + waiting; }

  size_t waiting = 0;  // names added and not yet placed

 private:
  static constexpr size_t kFirstSize = 16;
  // Where a probe for the hash begins.
  size_t homeOf(uint32_t hash) const { return size_t((uint64_t(hash) * size_) >> 32); }
  size_t nextSlot(size_t i) const { return i + 1 == size_ ? 0 : i + 1; }
  // The slot that holds the name, or the free slot where it would go;
  // *alike counts the other names of the same hash on the way.
  size_t slotOf(const char* name, uint32_t hash, unsigned* alike) const {
    for (size_t i = homeOf(hash);; i = nextSlot(i)) {
      uint32_t there = hashes_[i];
      if (!there) return i;
      if (there == hash) {
        if (sameProfileName(static_cast<const char*>(entries_[i]), name)) return i;
        ++*alike;
      }
    }
  }
  bool resize(size_t size) { return rebuild(size, seed_); }
  // The names in a table of `size` slots hashed with `seed`; false, and the
  // table as it was, without the memory.
  bool rebuild(size_t size, uint64_t seed);
  // A new seed, unless the names placed since the last one are few: a table
  // rebuilt for every name would make reading quadratic again.
  void reseed() {
    if (placedSinceSeed_ * 2 < used_) return;
    if (rebuild(size_, (seed_ + 1) * 0x9e3779b97f4a7c15ull)) placedSinceSeed_ = 0;
  }

  void* memory_ = nullptr;      // the hashes, then the entries
  uint32_t* hashes_ = nullptr;  // 0: the slot is free
  PVOID* entries_ = nullptr;
  size_t size_ = 0, used_ = 0;
  uint64_t seed_ = processSeed();
  size_t placedSinceSeed_ = 0;
};

// Rehashing with the same seed needs only the hashes: an entry moves with
// the hash of its name. The memory comes zeroed, so that a large table costs
// no pass of its own, and is committed at once, as names all over it will
// touch all of it.
bool NameIndex::Table::rebuild(size_t size, uint64_t seed) {
  if (size > UINT32_MAX) return false;
  size_t hashBytes = (size * sizeof(uint32_t) + alignof(PVOID) - 1) / alignof(PVOID) * alignof(PVOID);
  void* memory = std::calloc(1, hashBytes + size * sizeof(PVOID));
  if (!memory) return false;
  os2::commitMemory(memory, hashBytes + size * sizeof(PVOID));
  uint32_t* oldHashes = hashes_;
  PVOID* oldEntries = entries_;
  size_t oldSize = size_;
  void* oldMemory = memory_;
  memory_ = memory;
  hashes_ = static_cast<uint32_t*>(memory);
  entries_ = reinterpret_cast<PVOID*>(static_cast<char*>(memory) + hashBytes);
  size_ = size;
  const bool sameSeed = seed == seed_;
  seed_ = seed;
  for (size_t from = 0; from < oldSize; ++from) {
    if (!oldHashes[from]) continue;
    const uint32_t hash = sameSeed ? oldHashes[from] : this->hash(static_cast<const char*>(oldEntries[from]));
    size_t i = homeOf(hash);
    while (hashes_[i]) i = nextSlot(i);
    hashes_[i] = hash;
    entries_[i] = oldEntries[from];
  }
  std::free(oldMemory);
  return true;
}

void NameIndex::Table::remove(PVOID entry, PVOID next) {
  if (size_ == 0) return;
  const char* name = static_cast<const char*>(entry);
  unsigned alike = 0;
  size_t at = slotOf(name, hash(name), &alike);
  if (!hashes_[at] || entries_[at] != entry) return;
  if (next) {
    entries_[at] = next;
    return;
  }
  // Linear probing: later slots of the run move back so that no probe stops early.
  hashes_[at] = 0;
  used_--;
  for (size_t i = nextSlot(at); hashes_[i]; i = nextSlot(i)) {
    size_t home = homeOf(hashes_[i]);
    bool movable = at <= i ? (home <= at || home > i) : (home <= at && home > i);
    if (!movable) continue;
    hashes_[at] = hashes_[i];
    entries_[at] = entries_[i];
    hashes_[i] = 0;
    at = i;
  }
}

NameIndex::NameIndex() = default;
NameIndex::~NameIndex() = default;

// The owner met last is remembered with its table: names are mostly added
// and looked up for one owner after the other.
inline NameIndex::Table* NameIndex::tableOf(PVOID owner, bool create) {
  return lastTable_ && owner == lastOwner_ ? lastTable_ : lookUpTable(owner, create);
}

NameIndex::Table* NameIndex::lookUpTable(PVOID owner, bool create) {
  Table* table = nullptr;
  if (!owner) {
    if (!sections_ && create) sections_.reset(new (std::nothrow) Table);
    table = sections_.get();
  } else if (auto found = keys_.find(owner); found != keys_.end()) {
    table = found->second.get();
  } else if (create) {
    try {
      table = keys_.emplace(owner, std::make_unique<Table>()).first->second.get();
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  if (table) {
    lastOwner_ = owner;
    lastTable_ = table;
  }
  return table;
}

PVOID NameIndex::find(PVOID owner, const char* name) {
  settle();
  Table* table = tableOf(owner, false);
  return table ? table->find(name) : nullptr;
}

bool NameIndex::add(PVOID owner, PVOID entry, size_t nameLength) {
  Table* table = tableOf(owner, true);
  if (!table || !table->makeRoom(1)) return false;
  // The seed with the hash: placing the oldest name may give the table a new one.
  const Waiting added = {table, entry, table->hash(static_cast<const char*>(entry), nameLength),
                         table->seed()};
  table->prefetch(added.hash);
  if (waitingCount_ == kWaiting) {
    Waiting& oldest = waiting_[waitingFirst_];
    oldest.table->place(oldest.entry, oldest.hash, oldest.seed);
    oldest = added;
    waitingFirst_ = (waitingFirst_ + 1) % kWaiting;
  } else {
    waiting_[(waitingFirst_ + waitingCount_++) % kWaiting] = added;
  }
  table->waiting++;
  return true;
}

void NameIndex::settle() {
  for (; waitingCount_ > 0; waitingCount_--) {
    const Waiting& oldest = waiting_[waitingFirst_];
    oldest.table->place(oldest.entry, oldest.hash, oldest.seed);
    waitingFirst_ = (waitingFirst_ + 1) % kWaiting;
  }
}

void NameIndex::remove(PVOID owner, PVOID entry, PVOID next) {
  settle();
  if (Table* table = tableOf(owner, false)) table->remove(entry, next);
}

void NameIndex::forget(PVOID owner) {
  settle();
  if (owner == lastOwner_) lastOwner_ = lastTable_ = nullptr;
  if (owner)
    keys_.erase(owner);
  else
    sections_.reset();
}

void NameIndex::clear() {
  waitingCount_ = 0;
  sections_.reset();
  keys_.clear();
  lastOwner_ = lastTable_ = nullptr;
}

void NameIndex::reserve(PVOID owner, size_t names) {
  if (Table* table = tableOf(owner, true)) table->reserve(names);
}

size_t NameIndex::count(PVOID owner) {
  Table* table = tableOf(owner, false);
  return table ? table->count() : 0;
}
