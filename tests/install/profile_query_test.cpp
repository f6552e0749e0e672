// Looking up names, values and name lists in the open profile.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "install/profile.h"
#include "install/profile_fixture.h"

namespace {

using namespace profiletest;

// The bytes 0xE9 and 0xC9 lie 0x20 apart just as e and E do, yet they must stay different names. A
// comparison that simply masks that bit would fail here.
TEST_F(ProfileTest, LooksUpNamesIgnoringCaseOfLettersOnly) {
  reread("[Settings]\nCopy=TRUE\n[a[]\nk=1\n[\xe9]\nk=2\n");
  struct Lookup {
    const char* section;
    const char* key;
    std::string found;
  };
  const Lookup lookups[] = {
      {"SETTINGS", "copy", "TRUE"},
      {"settings", "COPY", "TRUE"},
      {"SeTtInGs", "CoPy", "TRUE"},
      {"Settings ", "Copy", "<none>"},  // blanks are part of a name
      {"A[", "K", "1"},
      {"a{", "k", "<none>"},  // [ and { differ as a and A do, but are no letters
      {"\xe9", "k", "2"},
      {"\xc9", "k", "<none>"},
  };
  for (const Lookup& l : lookups) EXPECT_EQ(value(l.section, l.key), l.found) << l.section << "/" << l.key;
}

// The caller's names are cut as the stored ones are: 70, 64 and 63 characters come down to the
// same 63, while 62 characters are a different name.
TEST_F(ProfileTest, LongNamesMatchOnTheirFirst63Characters) {
  const std::string name70(70, 'N');
  reread("[" + name70 + "]\n" + name70 + "=v\n");
  EXPECT_EQ(value(name70.c_str(), name70.c_str()), "v");
  EXPECT_EQ(value(std::string(63, 'n').c_str(), std::string(64, 'N').c_str()), "v");
  EXPECT_EQ(value(std::string(62, 'N').c_str(), name70.c_str()), "<none>");
}

// Sections of the same name are not merged. The search stops at the first [A], so y in the second
// is not found, but the name list still shows x twice.
TEST_F(ProfileTest, FirstOfDuplicatesIsFound) {
  reread("[A]\nx=1\nx=2\n[A]\ny=3\n");
  EXPECT_EQ(value("A", "x"), "1");
  EXPECT_EQ(value("A", "y"), "<none>");
  EXPECT_EQ(nameList("A"), "x\0x\0\0"s);
}

// A size of 128 leaves room for 127 characters and the zero. A cut value still returns 0, and an
// absent key returns -1 even though the default was copied. With size 0 nothing is written, not
// even the zero.
TEST_F(ProfileTest, ValueAndDefaultAreCutToBuffer) {
  reread("[A]\nv127=" + std::string(127, '7') + "\nv200=" + std::string(200, '2') + "\nshort=ab\n");
  struct Case {
    const char* key;
    const char* defaultText;
    USHORT size;
    SHORT result;
    std::string text;  // what the buffer holds, its zero included; the rest stays untouched
  };
  const Case cases[] = {
      {"v127", "", 128, 0, std::string(127, '7') + '\0'},
      {"v200", "", 128, 0, std::string(127, '2') + '\0'},
      {"short", "", 2, 0, "a\0"s},
      {"short", "", 1, 0, "\0"s},
      {"short", "", 0, 0, ""},
      {"absent", "TRUE", 128, -1, "TRUE\0"s},
      {"absent", "TRUE", 3, -1, "TR\0"s},
      {"absent", "TRUE", 0, -1, ""},
  };
  for (const Case& c : cases) {
    char buffer[200];
    std::memset(buffer, 0xEE, sizeof buffer);
    EXPECT_EQ(GetPrivateProfileString("A", c.key, c.defaultText, buffer, c.size), c.result) << c.key;
    EXPECT_EQ(std::string(buffer, c.text.size()), c.text) << c.key << " " << c.size;
    // The byte just past the expected text must still hold the fill, which catches a write beyond
    // the given size or needless padding.
    EXPECT_EQ(buffer[c.text.size()], char(0xEE)) << c.key << " " << c.size;
  }
  char buffer[8];
  EXPECT_EQ(GetPrivateProfileString("Absent", "short", "TRUE", buffer, sizeof buffer), -1);
  EXPECT_STREQ(buffer, "TRUE");
}

// Unlike a value, a name list is not cut. A and BC take 2 + 3 bytes and the closing zero makes 6,
// so a size of 5 fails and yields the default instead.
TEST_F(ProfileTest, NameListMustFitWhole) {
  reread("[A]\n[BC]\n");
  struct Case {
    USHORT size;
    SHORT result;
    std::string text;  // the rest of the buffer stays untouched
  };
  const Case cases[] = {{7, 0, "A\0BC\0\0"s}, {6, 0, "A\0BC\0\0"s}, {5, -1, "D\0"s}, {1, -1, "\0"s}};
  for (const Case& c : cases) {
    char buffer[8];
    std::memset(buffer, 0xEE, sizeof buffer);
    EXPECT_EQ(GetPrivateProfileString(nullptr, "ignored", "D", buffer, c.size), c.result) << c.size;
    EXPECT_EQ(std::string(buffer, c.text.size()), c.text) << c.size;
    EXPECT_EQ(buffer[c.text.size()], char(0xEE)) << c.size;
  }
  ULONG size = 0;
  EXPECT_EQ(queryProfileSize(nullptr, &size), 0);
  EXPECT_EQ(size, 6u);
}

TEST_F(ProfileTest, EmptyListsAreOneZeroByte) {
  reread("[Empty]\n");
  char buffer[4];
  std::memset(buffer, 0xEE, sizeof buffer);
  EXPECT_EQ(GetPrivateProfileString("Empty", nullptr, "", buffer, 1), 0);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(buffer[1], char(0xEE));
  // Closing works whatever name is passed; the open profile came from in.ini. Afterwards the
  // section list is empty but still succeeds.
  CloseProfile("setup.ini");
  EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", buffer, 1), 0);
  EXPECT_EQ(buffer[0], '\0');
}

// The names take 2 + 1 + 2 bytes plus the closing zero, 6 in all. A reader that stops at the first
// empty string sees only A.
TEST_F(ProfileTest, EmptySectionNameEndsNameListForReader) {
  reread("[A]\n[]\n[B]\n");
  EXPECT_EQ(nameList(nullptr), "A\0\0"s);
  ULONG size = 0;
  EXPECT_EQ(queryProfileSize(nullptr, &size), 0);
  EXPECT_EQ(size, 6u);  // A, the empty name and B are all there
}

TEST_F(ProfileTest, QueriesAllocateNameLists) {
  reread("[A]\nx=1\nlonger=2\n[B]\n");
  struct Case {
    const char* section;  // null: the sections
    SHORT result;
    std::string list;
  };
  const Case cases[] = {
      {nullptr, 0, "A\0B\0\0"s}, {"a", 0, "x\0longer\0\0"s}, {"B", 0, "\0"s}, {"C", -1, ""}};
  for (const Case& c : cases) {
    // Both outputs start with junk, so the failing case proves that they are reset to null and 0.
    PCH list = reinterpret_cast<PCH>(1);
    ULONG size = 99;
    SHORT result = c.section ? QueryProfileKeys(c.section, &list, &size) : QueryProfileApps(&list, &size);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(size, c.list.size());
    if (c.result == 0) {
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(std::string(list, size), c.list);
    } else {
      EXPECT_EQ(list, nullptr);
    }
    // The list belongs to the caller; freeing null after a failure does nothing.
    std::free(list);
    ULONG needed = 0;
    EXPECT_EQ(queryProfileSize(c.section, &needed), c.result);
    EXPECT_EQ(needed, c.list.size());
  }
}

// Having no open profile counts as an empty list, not an error, so there is still one byte to
// free.
TEST_F(ProfileTest, QueryProfileAppsOfNoProfile) {
  PCH list = nullptr;
  ULONG size = 0;
  ASSERT_EQ(QueryProfileApps(&list, &size), 0);
  EXPECT_EQ(size, 1u);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list[0], '\0');
  std::free(list);
}

}  // namespace
