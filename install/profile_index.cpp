#include "install/profile_index.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr size_t kNameMax = 63;

char foldLetter(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

constexpr uint64_t kEachByte = 0x0101010101010101ull;

// The letters a to z of eight bytes as A to Z, all at once.
uint64_t foldLetters(uint64_t bytes) {
  uint64_t low = bytes & (0x7f * kEachByte);
  uint64_t fromA = low + (0x80 - 'a') * kEachByte;     // top bit: at least 'a'
  uint64_t pastZ = low + (0x80 - 'z' - 1) * kEachByte;  // top bit: past 'z'
  uint64_t letters = (fromA ^ pastZ) & ~bytes & (0x80 * kEachByte);
  return bytes ^ (letters >> 2);
}

uint64_t load(const char* at, size_t size) {
  uint64_t bytes = 0;
  std::memcpy(&bytes, at, size);
  return bytes;
}

// The last bytes of the name, fewer than eight past a multiple of eight, in
// whole loads that stay inside it: the last eight bytes of a longer name, or
// two overlapping halves or three single bytes of a short one. They depend
// on the name's bytes alone, as the hash must.
uint64_t tailOf(const char* name, size_t length) {
  if (length >= 8) return load(name + length - 8, 8);
  if (length >= 4) return load(name, 4) | load(name + length - 4, 4) << 32;
  return uint64_t((unsigned char)name[0]) | uint64_t((unsigned char)name[length / 2]) << 8 |
         uint64_t((unsigned char)name[length - 1]) << 16;
}

// The name is hashed eight bytes at a time, as many as the lookup rule
// compares, so that the bytes of one step do not wait on each other; the
// length is part of the hash, so the overlapping loads of the last bytes
// cannot make names of two lengths alike.
uint32_t hashOf(PVOID owner, const char* name, size_t length = NameIndex::kUnknownLength) {
  length = length == NameIndex::kUnknownLength ? strnlen(name, kNameMax) : std::min(length, kNameMax);
  unsigned long long hash = 14695981039346656037ull ^ reinterpret_cast<unsigned long long>(owner) ^ length;
  for (size_t at = 0; at < length; at += 8) {
    uint64_t bytes = length - at >= 8 ? load(name + at, 8) : tailOf(name, length);
    hash = (hash ^ foldLetters(bytes)) * 0x9e3779b97f4a7c15ull;
    hash ^= hash >> 29;
  }
  // Mixed through, as the slot comes from the high bits and a probe compares all of them.
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdull;
  hash ^= hash >> 33;
  hash *= 0xc4ceb9fe1a85ec53ull;
  return uint32_t(hash ^ (hash >> 33));
}

}  // namespace

bool sameProfileName(const char* a, const char* b) {
  for (size_t i = 0; i < kNameMax; ++i) {
    if (foldLetter(a[i]) != foldLetter(b[i])) return false;
    if (a[i] == '\0') return true;
  }
  return true;
}

bool NameIndex::matches(const Slot& slot, PVOID owner, const char* name, uint32_t hash) const {
  if (slot.hash != hash) return false;
  const Reference& reference = references_[slot.reference - 1];
  return reference.owner == owner && sameProfileName(static_cast<const char*>(reference.entry), name);
}

// Where a probe for the hash begins: the table need not have a power of two
// slots, so that it can be sized to what a file needs.
size_t NameIndex::homeOf(uint32_t hash) const { return size_t((uint64_t(hash) * slots_.size()) >> 32); }

size_t NameIndex::nextSlot(size_t i) const { return i + 1 == slots_.size() ? 0 : i + 1; }

// The slot that holds the name, or the free slot where it would go.
size_t NameIndex::slotOf(PVOID owner, const char* name, uint32_t hash) const {
  for (size_t i = homeOf(hash);; i = nextSlot(i)) {
    const Slot& slot = slots_[i];
    if (!slot.reference || matches(slot, owner, name, hash)) return i;
  }
}

PVOID NameIndex::find(PVOID owner, const char* name) {
  settle();
  if (slots_.empty()) return nullptr;
  const Slot& slot = slots_[slotOf(owner, name, hashOf(owner, name))];
  return slot.reference ? references_[slot.reference - 1].entry : nullptr;
}

// Rehashing needs only the slots: the hash of a name is in its slot.
bool NameIndex::grow(size_t size) {
  std::vector<Slot> old;
  try {
    std::vector<Slot> bigger(size);
    old.swap(slots_);
    slots_.swap(bigger);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (const Slot& slot : old) {
    if (!slot.reference) continue;
    size_t i = homeOf(slot.hash);
    while (slots_[i].reference) i = nextSlot(i);
    slots_[i] = slot;
  }
  return true;
}

bool NameIndex::add(PVOID owner, PVOID entry, size_t nameLength) {
  // At most three quarters full, counting the waiting ones: a probe then
  // stays within a cache line or two.
  if ((used_ + waitingCount_ + 1) * 4 > slots_.size() * 3 && !grow(slots_.empty() ? 64 : slots_.size() * 2))
    return false;
  uint32_t place;
  if (!unused_.empty()) {
    place = unused_.back();
    unused_.pop_back();
    references_[place] = {owner, entry};
  } else {
    if (references_.size() >= UINT32_MAX - 1) return false;
    try {
      references_.push_back({owner, entry});
    } catch (const std::bad_alloc&) {
      return false;
    }
    place = uint32_t(references_.size() - 1);
  }
  Slot waiting{hashOf(owner, static_cast<const char*>(entry), nameLength), place + 1};
  __builtin_prefetch(&slots_[homeOf(waiting.hash)], 1);
  if (waitingCount_ == kWaiting) {
    this->place(waiting_[waitingFirst_]);
    waitingFirst_ = (waitingFirst_ + 1) % kWaiting;
    waitingCount_--;
  }
  waiting_[(waitingFirst_ + waitingCount_) % kWaiting] = waiting;
  waitingCount_++;
  return true;
}

void NameIndex::place(const Slot& waiting) {
  const Reference& reference = references_[waiting.reference - 1];
  Slot& slot = slots_[slotOf(reference.owner, static_cast<const char*>(reference.entry), waiting.hash)];
  if (!slot.reference) {
    slot = waiting;
    used_++;
    return;
  }
  // The name is indexed already, by an earlier entry: this reference goes.
  references_[waiting.reference - 1] = {nullptr, nullptr};
  try {
    unused_.push_back(waiting.reference - 1);
  } catch (const std::bad_alloc&) {
    // The place is not reused; it goes with the next clear().
  }
}

void NameIndex::settle() {
  for (; waitingCount_ > 0; waitingCount_--) {
    place(waiting_[waitingFirst_]);
    waitingFirst_ = (waitingFirst_ + 1) % kWaiting;
  }
}

void NameIndex::remove(PVOID owner, PVOID entry, PVOID next) {
  settle();
  if (slots_.empty()) return;
  const char* name = static_cast<const char*>(entry);
  size_t at = slotOf(owner, name, hashOf(owner, name));
  if (!slots_[at].reference) return;
  Reference& reference = references_[slots_[at].reference - 1];
  if (reference.entry != entry) return;
  if (next) {
    reference.entry = next;
    return;
  }
  try {
    unused_.push_back(slots_[at].reference - 1);
  } catch (const std::bad_alloc&) {
    // The place is not reused; it goes with the next clear().
  }
  reference = {nullptr, nullptr};
  // Linear probing: move later slots of the run back so that no probe stops early.
  slots_[at] = Slot{};
  used_--;
  for (size_t i = nextSlot(at); slots_[i].reference; i = nextSlot(i)) {
    size_t home = homeOf(slots_[i].hash);
    bool movable = at <= i ? (home <= at || home > i) : (home <= at && home > i);
    if (!movable) continue;
    slots_[at] = slots_[i];
    slots_[i] = Slot{};
    at = i;
  }
}

void NameIndex::reserve(size_t names) {
  size_t size = (used_ + waitingCount_ + names) / 3 * 4 + 4;
  if (size > slots_.size() && size <= UINT32_MAX) grow(size);
  try {
    references_.reserve(references_.size() + names);
  } catch (const std::exception&) {
    // The references grow one by one instead.
  }
}

void NameIndex::clear() {
  waitingCount_ = 0;
  slots_.clear();
  references_.clear();
  unused_.clear();
  used_ = 0;
}
