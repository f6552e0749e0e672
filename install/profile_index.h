// The profile engine's index: finds the first entry of a name among the
// sections, or among one section's keys, in constant time. Names compare as
// the engine's lookup rule does (the first 63 characters, A to Z without
// regard to case); the name of an entry is the text at its address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "os2/os2def.h"

class NameIndex {
 public:
  NameIndex();
  ~NameIndex();
  // The entry of `name` under `owner` (null for sections, the section's entry
  // for its keys); null when there is none.
  PVOID find(PVOID owner, const char* name);
  // Indexes `entry` unless an entry of its name is indexed already: the
  // earlier one stays the one found. False when memory ran out. The entry
  // goes into its table a few calls later, once the table's memory has had
  // time to reach the cache; every other call takes the waiting ones first.
  // The length of the entry's name, when the caller knows it, spares
  // measuring it.
  bool add(PVOID owner, PVOID entry, size_t nameLength = kUnknownLength);
  static constexpr size_t kUnknownLength = SIZE_MAX;
  // Takes `entry` out; `next` (or null) becomes the entry of its name.
  void remove(PVOID owner, PVOID entry, PVOID next);
  // Takes out every name of the owner at once.
  void forget(PVOID owner);
  void clear();
  // Makes room for that many more names of the owner, so that its table need
  // not grow step by step while a file is read; without the memory, it grows
  // later.
  void reserve(PVOID owner, size_t names);
  // How many names of the owner are indexed, or waiting to be.
  size_t count(PVOID owner);

 private:
  class Table;
  struct Waiting {
    Table* table;
    PVOID entry;
    uint32_t hash;
    uint64_t seed;  // of the table when the hash was taken
  };
  Table* tableOf(PVOID owner, bool create);
  Table* lookUpTable(PVOID owner, bool create);
  void settle();

  std::unique_ptr<Table> sections_;
  // The keys of each indexed section have a table of their own, so that a
  // slot need not say whose key it holds.
  std::unordered_map<PVOID, std::unique_ptr<Table>> keys_;
  PVOID lastOwner_ = nullptr;  // the owner names were last added or looked up for, and its table
  Table* lastTable_ = nullptr;
  static constexpr size_t kWaiting = 16;
  Waiting waiting_[kWaiting] = {};
  size_t waitingCount_ = 0, waitingFirst_ = 0;
};

// Whether two names are the same to the lookup rule.
bool sameProfileName(const char* a, const char* b);
