// The profile engine's index: finds the first entry of a name among the
// sections, or among one section's keys, in constant time. Names compare as
// the engine's lookup rule does (the first 63 characters, A to Z without
// regard to case); the name of an entry is the text at its address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "os2/os2def.h"

class NameIndex {
 public:
  // The entry of `name` under `owner` (null for sections, the section's entry
  // for its keys); null when there is none.
  PVOID find(PVOID owner, const char* name);
  // Indexes `entry` unless an entry of its name is indexed already: the
  // earlier one stays the one found. False when memory ran out. The entry
  // goes into the table a few calls later, once the table's memory has had
  // time to reach the cache; every other call takes the waiting ones first.
  // The length of the entry's name, when the caller knows it, spares
  // measuring it.
  bool add(PVOID owner, PVOID entry, size_t nameLength = kUnknownLength);
  static constexpr size_t kUnknownLength = SIZE_MAX;
  // Takes `entry` out; `next` (or null) becomes the entry of its name.
  void remove(PVOID owner, PVOID entry, PVOID next);
  void clear();
  // Makes room for that many names at once, so that the table need not grow
  // step by step while a file is read; without the memory, it grows later.
  void reserve(size_t names);
  // How many names are indexed, or waiting to be.
  size_t count() const { return used_ + waitingCount_; }

 private:
  // The table is probed for every name read, so it is kept small enough to
  // stay in the cache: a slot is the name's hash and the number of its
  // reference, and a probe reaches an entry's name only when the hashes
  // agree. The references are kept in the order they were made.
  struct Slot {
    uint32_t hash = 0;
    uint32_t reference = 0;  // 1 + its place in references_; 0: the slot is free
  };
  struct Reference {
    PVOID owner;
    PVOID entry;  // null: free, its place in unused_
  };
  size_t homeOf(uint32_t hash) const;
  size_t nextSlot(size_t i) const;
  size_t slotOf(PVOID owner, const char* name, uint32_t hash) const;
  bool matches(const Slot& slot, PVOID owner, const char* name, uint32_t hash) const;
  bool grow(size_t size);
  // Puts a waiting reference into the table; the room for it is there.
  void place(const Slot& waiting);
  void settle();

  std::vector<Slot> slots_;
  std::vector<Reference> references_;
  std::vector<uint32_t> unused_;  // places in references_ free for reuse
  size_t used_ = 0;
  // Added, not yet in the table: their references are made, and the table
  // has room for them.
  static constexpr size_t kWaiting = 16;
  Slot waiting_[kWaiting];
  size_t waitingCount_ = 0, waitingFirst_ = 0;
};

// Whether two names are the same to the lookup rule.
bool sameProfileName(const char* a, const char* b);
