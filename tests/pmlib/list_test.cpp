// The linked list: insertion order, private copies of entries, and removal.
#include "pmlib/source/list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Every case runs on a list of its own and on one opened in a pool.
class ListTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) {
      ASSERT_EQ(LstOpenPool(&pool), 0u);
      ASSERT_EQ(LstOpenInPool(&list, pool), 0u);
    } else {
      ASSERT_EQ(LstOpen(&list), 0u);
    }
  }
  void TearDown() override {
    EXPECT_EQ(LstClose(list), 0u);
    if (pool) {
      EXPECT_EQ(LstClosePool(pool), 0u);
    }
  }

  PVOID add(const std::string& text) { return LstAddEntry(list, text.c_str(), ULONG(text.size() + 1)); }

  // The texts in chain order, read forwards and backwards, so a broken link in
  // either direction shows.
  std::vector<std::string> forwards() {
    std::vector<std::string> texts;
    for (PVOID e = LstQueryNextEntry(list, nullptr); e; e = LstQueryNextEntry(list, e))
      texts.push_back(static_cast<const char*>(e));
    return texts;
  }
  std::vector<std::string> backwards() {
    std::vector<std::string> texts;
    PVOID e = LstQueryEntry(list, LstQueryCount(list));
    for (; e; e = LstQueryPrevEntry(list, e)) texts.insert(texts.begin(), static_cast<const char*>(e));
    return texts;
  }
  void expectChain(const std::vector<std::string>& expected) {
    EXPECT_EQ(forwards(), expected);
    EXPECT_EQ(backwards(), expected);
    EXPECT_EQ(LstQueryCount(list), expected.size());
  }

  HLSTPOOL pool = nullptr;
  HLST list = nullptr;
};

INSTANTIATE_TEST_SUITE_P(OwnOrPooled, ListTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? "Pooled" : "Own";
                         });

TEST_P(ListTest, EmptyListAnswersNothing) {
  EXPECT_EQ(LstQueryCount(list), 0u);
  EXPECT_EQ(LstQueryEntry(list, 1), nullptr);
  EXPECT_EQ(LstQueryNextEntry(list, nullptr), nullptr);
  EXPECT_EQ(LstQueryPrevEntry(list, nullptr), nullptr);
  int calls = 0;
  auto count = [](PVOID, PVOID user) -> LONG { return ++*static_cast<int*>(user), 1; };
  EXPECT_EQ(LstEnumerate(list, count, &calls), nullptr);
  EXPECT_EQ(calls, 0);
}

TEST_P(ListTest, StyleChoosesEndOfInsertion) {
  PVOID a = add("A");
  PVOID b = add("B");
  LstSetStyle(list, LST_FRONT);
  PVOID c = add("C");
  // Entries already present keep their places; only the new one goes in front.
  expectChain({"C", "A", "B"});
  EXPECT_EQ(LstQueryIndex(list, c), 1u);
  EXPECT_EQ(LstQueryIndex(list, a), 2u);
  EXPECT_EQ(LstQueryIndex(list, b), 3u);
  LstSetStyle(list, 0);
  add("D");
  expectChain({"C", "A", "B", "D"});
}

TEST_P(ListTest, FrontInsertionIntoEmptyListSetsBothEnds) {
  LstSetStyle(list, LST_FRONT);
  for (const char* text : {"A", "B", "C"}) add(text);
  expectChain({"C", "B", "A"});
  EXPECT_STREQ(static_cast<char*>(LstQueryPrevEntry(list, nullptr)), "C");
}

TEST_P(ListTest, EntriesArePrivateCopies) {
  char source[] = "value";
  PVOID entry = LstAddEntry(list, source, sizeof source);
  ASSERT_NE(entry, nullptr);
  EXPECT_NE(entry, static_cast<PVOID>(source));
  source[0] = 'X';
  EXPECT_STREQ(static_cast<char*>(entry), "value");
  EXPECT_EQ(LstQueryEntrySize(list, entry), sizeof source);
  EXPECT_EQ(LstQueryEntrySize(list, source), 0u);
}

TEST_P(ListTest, RemovingKeepsChainIntact) {
  struct Case {
    int removed;  // position among A, B, C
    std::vector<std::string> left;
  };
  for (const Case& c : {Case{1, {"B", "C"}}, Case{2, {"A", "C"}}, Case{3, {"A", "B"}}}) {
    SCOPED_TRACE(c.removed);
    while (LstQueryCount(list)) LstRemoveEntry(list, LstQueryEntry(list, 1));
    for (const char* text : {"A", "B", "C"}) add(text);
    PVOID entry = LstQueryEntry(list, c.removed);
    EXPECT_EQ(LstRemoveEntry(list, entry), 1u);
    EXPECT_EQ(LstRemoveEntry(list, entry), 0u);
    expectChain(c.left);
  }
}

TEST_P(ListTest, RemovingOnlyEntryEmptiesBothEnds) {
  EXPECT_EQ(LstRemoveEntry(list, add("A")), 1u);
  expectChain({});
  add("B");
  expectChain({"B"});
}

// Entries added at either end and removed anywhere, in a fixed random
// order: the chain reads as the model does in both directions throughout.
TEST_P(ListTest, ChainHoldsThroughAddsAtBothEndsAndRemovals) {
  std::vector<std::string> model;
  std::srand(5);
  for (int step = 0; step < 300; ++step) {
    if (!model.empty() && std::rand() % 3 == 0) {
      size_t at = size_t(std::rand()) % model.size();
      ASSERT_EQ(LstRemoveEntry(list, LstQueryEntry(list, ULONG(at + 1))), 1u);
      model.erase(model.begin() + long(at));
    } else {
      bool front = std::rand() % 2 == 0;
      LstSetStyle(list, front ? LST_FRONT : 0);
      std::string text = std::to_string(step);
      add(text);
      model.insert(front ? model.begin() : model.end(), text);
    }
    expectChain(model);
    if (HasFailure()) return;
  }
}

// Room for an entry is an entry like any other, the caller's to fill.
TEST_P(ListTest, RoomIsAnEntryForTheCallerToFill) {
  add("A");
  auto* room = static_cast<char*>(LstAddRoom(list, 6));
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(room) % 8, 0u);
  std::memcpy(room, "room!", 6);
  add("C");
  expectChain({"A", "room!", "C"});
  EXPECT_EQ(LstQueryEntrySize(list, room), 6u);
  EXPECT_EQ(LstRemoveEntry(list, room), 1u);
  expectChain({"A", "C"});
  EXPECT_EQ(LstAddRoom(nullptr, 4), nullptr);
}

TEST_P(ListTest, EqualBytesAreDistinctEntries) {
  PVOID first = add("same");
  PVOID second = add("same");
  EXPECT_NE(first, second);
  EXPECT_EQ(LstRemoveEntry(list, second), 1u);
  EXPECT_EQ(LstQueryEntry(list, 1), first);
  EXPECT_EQ(LstQueryCount(list), 1u);
}

TEST_P(ListTest, EmptyEntryHasAddressOfItsOwn) {
  PVOID a = LstAddEntry(list, nullptr, 0);
  PVOID b = LstAddEntry(list, nullptr, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(LstQueryEntrySize(list, a), 0u);
  EXPECT_EQ(LstQueryIndex(list, b), 2u);
}

TEST_P(ListTest, EnumerateStopsUnlessCallbackSaysOne) {
  for (const char* text : {"A", "B", "C"}) add(text);
  struct Walk {
    LONG answer;
    int calls = 0;
  };
  auto answer = [](PVOID, PVOID user) -> LONG {
    auto* walk = static_cast<Walk*>(user);
    ++walk->calls;
    return walk->answer;
  };
  for (LONG value : {0, 2, -1}) {
    Walk walk{value};
    EXPECT_EQ(LstEnumerate(list, answer, &walk), LstQueryEntry(list, 1)) << value;
    EXPECT_EQ(walk.calls, 1) << value;
  }
  Walk all{1};
  EXPECT_EQ(LstEnumerate(list, answer, &all), nullptr);
  EXPECT_EQ(all.calls, 3);
}

TEST_P(ListTest, EnumerateFindsFirstMatch) {
  for (const char* text : {"A", "B", "B"}) add(text);
  auto differs = [](PVOID entry, PVOID user) -> LONG {
    return std::strcmp(static_cast<char*>(entry), static_cast<char*>(user)) == 0 ? 0 : 1;
  };
  EXPECT_EQ(LstEnumerate(list, differs, const_cast<char*>("B")), LstQueryEntry(list, 2));
  EXPECT_EQ(LstEnumerate(list, differs, const_cast<char*>("Z")), nullptr);
}

TEST_P(ListTest, CallbackMayRemoveItsOwnEntry) {
  for (const char* text : {"A", "B", "C", "D"}) add(text);
  struct Walk {
    HLST list;
    std::string seen;
  } walk{list, ""};
  auto removeOdd = [](PVOID entry, PVOID user) -> LONG {
    auto* w = static_cast<Walk*>(user);
    char letter = *static_cast<char*>(entry);
    w->seen += letter;
    if (letter == 'A' || letter == 'C') LstRemoveEntry(w->list, entry);
    return 1;
  };
  EXPECT_EQ(LstEnumerate(list, removeOdd, &walk), nullptr);
  EXPECT_EQ(walk.seen, "ABCD");
  expectChain({"B", "D"});
}

TEST_P(ListTest, PositionsOutOfRangeChangeNothing) {
  add("AB");
  add("CD");
  for (ULONG position : {0u, 3u, 100u}) {
    EXPECT_EQ(LstQueryEntry(list, position), nullptr) << position;
    EXPECT_EQ(LstSetEntry(list, position, "XY", 3), nullptr) << position;
  }
  expectChain({"AB", "CD"});
}

TEST_P(ListTest, SetEntryOverwritesWithinEntry) {
  add("AB");
  PVOID second = add("CD");
  EXPECT_EQ(LstSetEntry(list, 2, "X", 1), second);
  expectChain({"AB", "XD"});
  // A count past the entry's end is cut to the entry's size.
  const char longer[] = "0123456789";
  EXPECT_EQ(LstSetEntry(list, 1, longer, sizeof longer), LstQueryEntry(list, 1));
  EXPECT_EQ(std::memcmp(LstQueryEntry(list, 1), "012", 3), 0);
  EXPECT_EQ(LstQueryEntrySize(list, LstQueryEntry(list, 1)), 3u);
}

TEST_P(ListTest, ForeignAddressIsNoEntry) {
  add("A");
  char other = 0;
  EXPECT_EQ(LstQueryIndex(list, &other), 0u);
  EXPECT_EQ(LstRemoveEntry(list, &other), 0u);
  EXPECT_EQ(LstQueryEntrySize(list, nullptr), 0u);
  expectChain({"A"});
}

// Callers store records of pointers and numbers in their entries.
TEST_P(ListTest, EntriesAreAlignedForPointersAndNumbers) {
  constexpr size_t kAligned = std::max({alignof(void*), alignof(uint64_t), alignof(double)});
  for (ULONG size : {1u, 3u, 17u, 0u, 70u}) {
    auto address = reinterpret_cast<uintptr_t>(LstAddEntry(list, std::string(70, 'x').c_str(), size));
    EXPECT_EQ(address % kAligned, 0u) << size;
  }
}

// Entries share blocks: removing many of them, in an order that empties some
// blocks and leaves others in part, keeps every other entry where it was, with
// its bytes, and later entries reuse nothing still in use.
TEST_P(ListTest, ManyEntriesOutliveTheRemovalOfTheirNeighbours) {
  std::vector<std::pair<PVOID, std::string>> kept;
  std::vector<PVOID> all;
  for (int i = 0; i < 3000; ++i) {
    std::string text(size_t(i * 37 % 300), char('a' + i % 26));
    PVOID entry = add(text);
    ASSERT_NE(entry, nullptr);
    all.push_back(entry);
    // The first third goes wholly, the rest every other one.
    if (i >= 1000 && i % 2 == 0) kept.emplace_back(entry, text);
  }
  for (size_t i = 0; i < all.size(); ++i) {
    if (i < 1000 || i % 2 == 1) {
      EXPECT_EQ(LstRemoveEntry(list, all[i]), 1u);
    }
  }
  for (int i = 0; i < 500; ++i) {
    std::string text(size_t(i % 90), 'z');
    kept.emplace_back(add(text), text);
  }
  std::vector<std::string> texts;
  for (const auto& [entry, text] : kept) {
    EXPECT_EQ(std::string(static_cast<const char*>(entry)), text);
    texts.push_back(text);
  }
  expectChain(texts);
}

TEST(ListNullHandle, AnswersWithoutTouchingAnything) {
  HLST none = nullptr;
  EXPECT_EQ(LstClose(none), 6u);
  EXPECT_EQ(LstRemoveEntry(none, &none), 1u);
  EXPECT_EQ(LstQueryIndex(none, &none), 1u);
  EXPECT_EQ(LstQueryCount(none), 0u);
  EXPECT_EQ(LstQueryEntrySize(none, &none), 0u);
  EXPECT_EQ(LstQueryEntry(none, 1), nullptr);
  EXPECT_EQ(LstSetEntry(none, 1, "x", 1), nullptr);
  EXPECT_EQ(LstAddEntry(none, "x", 1), nullptr);
  EXPECT_EQ(LstEnumerate(
                none, [](PVOID, PVOID) -> LONG { return 1; }, nullptr),
            nullptr);
  EXPECT_EQ(LstQueryNextEntry(none, nullptr), nullptr);
  EXPECT_EQ(LstQueryPrevEntry(none, nullptr), nullptr);
  LstSetStyle(none, LST_FRONT);
}

TEST(ListClose, FreesListWithEntries) {
  HLST list = nullptr;
  ASSERT_EQ(LstOpen(&list), 0u);
  for (int i = 0; i < 100; ++i) LstAddEntry(list, &i, sizeof i);
  EXPECT_EQ(LstClose(list), 0u);  // the leak checker of the sanitizer build sees the rest
}

// A pool gives back the room of closed lists and removed entries to later
// ones of their size, and frees what is still open, large entries included,
// when it is closed (the sanitizer build's leak checker sees the rest).
TEST(ListPool, RoomIsUsedAgainAndFreedWithThePool) {
  HLSTPOOL pool = nullptr;
  ASSERT_EQ(LstOpenPool(&pool), 0u);
  HLST first = nullptr, second = nullptr;
  ASSERT_EQ(LstOpenInPool(&first, pool), 0u);
  std::vector<PVOID> entries;
  for (int i = 0; i < 100; ++i) entries.push_back(LstAddEntry(first, &i, sizeof i));
  PVOID removed = entries[50];
  EXPECT_EQ(LstRemoveEntry(first, removed), 1u);
  int again = 1000;
  EXPECT_EQ(LstAddEntry(first, &again, sizeof again), removed);
  EXPECT_EQ(LstClose(first), 0u);

  ASSERT_EQ(LstOpenInPool(&second, pool), 0u);
  EXPECT_EQ(second, first);  // the closed list's header
  std::set<PVOID> earlier(entries.begin(), entries.end());
  for (int i = 0; i < 100; ++i) EXPECT_EQ(earlier.count(LstAddEntry(second, &i, sizeof i)), 1u) << i;

  // Large entries, and lists left open, go with the pool.
  std::string large(5000, 'L');
  PVOID big = LstAddEntry(second, large.c_str(), ULONG(large.size() + 1));
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(LstRemoveEntry(second, big), 1u);
  EXPECT_NE(LstAddEntry(second, large.c_str(), ULONG(large.size() + 1)), nullptr);
  HLST third = nullptr;
  ASSERT_EQ(LstOpenInPool(&third, pool), 0u);
  for (int i = 0; i < 3000; ++i) LstAddEntry(third, large.c_str(), ULONG(i % 700));
  EXPECT_EQ(LstQueryCount(third), 3000u);
  EXPECT_EQ(LstClosePool(pool), 0u);
}

TEST(ListPool, NullPoolOpensNothing) {
  HLST list = nullptr;
  EXPECT_EQ(LstOpenInPool(&list, nullptr), 6u);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(LstClosePool(nullptr), 6u);
}

// An entry too large for any block is refused without changing the list.
TEST(ListTooLarge, EntryIsRefused) {
  HLST list = nullptr;
  ASSERT_EQ(LstOpen(&list), 0u);
  char byte = 'x';
  EXPECT_EQ(LstAddEntry(list, &byte, 0xFFFFFFF0u), nullptr);
  EXPECT_EQ(LstQueryCount(list), 0u);
  EXPECT_EQ(LstClose(list), 0u);
}

}  // namespace
