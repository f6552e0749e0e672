#include "install/profile_index.h"

#include <new>

namespace {

constexpr size_t kNameMax = 63;

char foldLetter(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

size_t hashOf(PVOID owner, const char* name) {
  unsigned long long hash = 14695981039346656037ull ^ reinterpret_cast<unsigned long long>(owner);
  for (size_t i = 0; i < kNameMax && name[i] != '\0'; ++i) hash = (hash ^ (unsigned char)foldLetter(name[i])) * 1099511628211ull;
  // Mixed down, as linear probing takes the low bits.
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdull;
  hash ^= hash >> 33;
  hash *= 0xc4ceb9fe1a85ec53ull;
  return size_t(hash ^ (hash >> 33));
}

}  // namespace

bool SameProfileName(const char* a, const char* b) {
  for (size_t i = 0; i < kNameMax; ++i) {
    if (foldLetter(a[i]) != foldLetter(b[i])) return false;
    if (a[i] == '\0') return true;
  }
  return true;
}

// The slot that holds the name, or the free slot where it would go.
size_t NameIndex::slotOf(PVOID owner, const char* name, size_t hash) const {
  size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (!slot.entry) return i;
    if (slot.hash == hash && slot.owner == owner && SameProfileName(static_cast<const char*>(slot.entry), name))
      return i;
  }
}

PVOID NameIndex::find(PVOID owner, const char* name) const {
  if (slots_.empty()) return nullptr;
  return slots_[slotOf(owner, name, hashOf(owner, name))].entry;
}

bool NameIndex::grow() {
  std::vector<Slot> old;
  try {
    std::vector<Slot> bigger(slots_.empty() ? 64 : slots_.size() * 2);
    old.swap(slots_);
    slots_.swap(bigger);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (const Slot& slot : old) {
    if (slot.entry) slots_[slotOf(slot.owner, static_cast<const char*>(slot.entry), slot.hash)] = slot;
  }
  return true;
}

bool NameIndex::add(PVOID owner, PVOID entry) {
  // At most half full, so that a probe stays short.
  if ((used_ + 1) * 2 > slots_.size() && !grow()) return false;
  const char* name = static_cast<const char*>(entry);
  size_t hash = hashOf(owner, name);
  Slot& slot = slots_[slotOf(owner, name, hash)];
  if (slot.entry) return true;
  slot = {hash, owner, entry};
  used_++;
  return true;
}

void NameIndex::remove(PVOID owner, PVOID entry, PVOID next) {
  if (slots_.empty()) return;
  size_t mask = slots_.size() - 1;
  size_t at = slotOf(owner, static_cast<const char*>(entry), hashOf(owner, static_cast<const char*>(entry)));
  if (slots_[at].entry != entry) return;
  if (next) {
    slots_[at].entry = next;
    return;
  }
  // Linear probing: move later slots of the run back so that no probe stops early.
  slots_[at] = Slot{};
  used_--;
  for (size_t i = (at + 1) & mask; slots_[i].entry; i = (i + 1) & mask) {
    size_t home = slots_[i].hash & mask;
    bool movable = at <= i ? (home <= at || home > i) : (home <= at && home > i);
    if (!movable) continue;
    slots_[at] = slots_[i];
    slots_[i] = Slot{};
    at = i;
  }
}

void NameIndex::clear() {
  slots_.clear();
  used_ = 0;
}
