// The profile engine's index: finds the first entry of a name among the
// sections, or among one section's keys, in constant time. Names compare as
// the engine's lookup rule does (the first 63 characters, A to Z without
// regard to case); the name of an entry is the text at its address.
#pragma once

#include <cstddef>
#include <vector>

#include "os2/os2def.h"

class NameIndex {
 public:
  // The entry of `name` under `owner` (null for sections, the section's entry
  // for its keys); null when there is none.
  PVOID find(PVOID owner, const char* name) const;
  // Indexes `entry` unless an entry of its name is indexed already: the
  // earlier one stays the one found. False when memory ran out.
  bool add(PVOID owner, PVOID entry);
  // Takes `entry` out; `next` (or null) becomes the entry of its name.
  void remove(PVOID owner, PVOID entry, PVOID next);
  void clear();

 private:
  struct Slot {
    size_t hash = 0;
    PVOID owner = nullptr;
    PVOID entry = nullptr;  // null: the slot is free
  };
  size_t slotOf(PVOID owner, const char* name, size_t hash) const;
  bool grow();

  std::vector<Slot> slots_;
  size_t used_ = 0;
};

// Whether two names are the same to the lookup rule.
bool SameProfileName(const char* a, const char* b);
