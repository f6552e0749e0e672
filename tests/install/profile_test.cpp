/*
 * Exercises the profile calls end to end on real files: a text is written to in.ini, opened,
 * queried or changed, saved to out.ini and read back. The calls take no handle, so the one open
 * profile is state that outlives a test unless it is closed, and the fixture does that in
 * TearDown. Most checks compare the whole saved model or a single answer as a string. Tests that
 * pass their own buffers do so to check sizes, return codes and the bytes that must stay
 * untouched.
 */
#include "install/profile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/temp_prefix.h"

namespace {

using namespace std::string_literals;

// The helpers that return a string check with EXPECT, because the ASSERT macros of GoogleTest only
// work in functions returning void. After a failed open or save they carry on, and the comparison
// in the test fails as well.
class ProfileTest : public TempPrefix {
 protected:
  // Profiles are named relative to C:\, the current directory.
  void writeFile(const char* name, const std::string& bytes) { writeHostFile(hostC(name), bytes); }
  // The marker keeps a file that was not written apart from one that is empty.
  std::string readFile(const char* name) {
    return hostExists(hostC(name)) ? readHostFile(hostC(name)) : "<missing>";
  }

  // The profile is closed while the temporary platform still exists, then the base class cleans
  // up. Without the close, a later test in the same process could start with this one's keys. It
  // also runs when nothing is open.
  void TearDown() override {
    CloseProfile("setup.ini");
    TempPrefix::TearDown();
  }

  // Reads the text as a profile and gives the whole model back as it saves it,
  // with line feeds for CR LF.
  std::string reread(const std::string& text) {
    writeFile("in.ini", text);
    EXPECT_EQ(OpenProfile("in.ini"), 0);
    return saved();
  }

  std::string saved() {
    EXPECT_EQ(SaveProfile("out.ini"), 0);
    std::string bytes = readFile("out.ini");
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
      // Only the CR of a CR LF pair is dropped. A lone CR stays in the text, so a stray one makes
      // the comparison fail.
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
      text += bytes[i];
    }
    return text;
  }

  std::string value(const char* section, const char* key) {
    char buffer[300];
    if (GetPrivateProfileString(section, key, "<none>", buffer, sizeof buffer) != 0) return "<none>";
    return buffer;
  }

  // Lists the keys of a section, or the section names if it is null.
  std::string nameList(const char* section) {
    char buffer[300];
    if (GetPrivateProfileString(section, nullptr, "", buffer, sizeof buffer) != 0) return "<none>";
    // Steps from name to name until an empty one: for A and BC the index goes 0, 2, 5, and the 6
    // bytes returned include the closing zero. An empty name therefore ends the walk early.
    size_t end = 0;
    while (buffer[end]) end += std::strlen(buffer + end) + 1;
    return std::string(buffer, end + 1);
  }
};

// A text to read and the model expected from it, with line feeds only, since saved() removes the
// CRs.
struct SyntaxCase {
  const char* what;
  std::string text;
  std::string model;  // as saved
};

// Blanks are trimmed around keys and values but kept inside brackets, and whatever follows the
// closing bracket is ignored. Keys before the first header have no section and are lost.
// Duplicates survive a save in their order, with the case of their names unchanged.
TEST_F(ProfileTest, ReadsLinesAsTheirFirstCharacterSays) {
  // Together with k= this makes exactly 255 characters, one full piece. The rest of the line is
  // judged by its own first character: q=tail becomes a key, but with a space in front it is
  // dropped.
  const std::string a253(253, 'a');
  const std::string s70(70, 'S');
  const std::string s63(63, 'S');
  const SyntaxCase cases[] = {
      {"blanks around name, = and value", "[A]\n \tx\t = 1 \t\n", "\n[A]\n"},
      {"tab first", "[A]\n\t x = 1 \t\n", "\n[A]\nx=1\n"},
      {"blanks around =", "[A]\nx \t=\t 1  \n", "\n[A]\nx=1\n"},
      {"blanks in brackets, text after ]", "[ A ] tail=1\nx=1\n", "\n[ A ]\nx=1\n"},
      {"header without ]", "[A\nx=1\n", "\n[A]\nx=1\n"},
      {"empty brackets", "[]\nx=1\n", "\n[]\nx=1\n"},
      {"; lines", "[A]\n;note\n;k=v\n", "\n[A]\n;k=v\n"},
      {"several =", "[A]\na=b=c\n", "\n[A]\na=b=c\n"},
      {"empty name and value", "[A]\n=v\nk=\n \n", "\n[A]\n=v\nk=\n"},
      {"blank value", "[A]\nk= \t \n", "\n[A]\nk=\n"},
      {"quotes and ; stay", "[A]\nk = \"a b\" ; c\n", "\n[A]\nk=\"a b\" ; c\n"},
      {"no = is no key", "[A]\nplain text\n", "\n[A]\n"},
      {"keys before first header", "x=1\n[A]\ny=2\n", "\n[A]\ny=2\n"},
      {"duplicate sections and keys", "[A]\nx=1\nx=2\n[a]\ny=3\n", "\n[A]\nx=1\nx=2\n\n[a]\ny=3\n"},
      {"line in pieces of 255", "[A]\nk=" + a253 + "q=tail" + std::string(39, 'z') + "\n",
       "\n[A]\nk=" + a253 + "\nq=tail" + std::string(39, 'z') + "\n"},
      {"second piece starting with a space", "[A]\nk=" + a253 + " q=1\n", "\n[A]\nk=" + a253 + "\n"},
      {"line of exactly 255", "[A]\nk=" + a253 + "\nx=1\n", "\n[A]\nk=" + a253 + "\nx=1\n"},
      {"CR LF", "[A]\r\nx = 1\r\n\r\n[B]\r\n", "\n[A]\nx=1\n\n[B]\n"},
      {"0x1A ends the text", "[A]\nx=1\n\x1a[B]\ny=2\n", "\n[A]\nx=1\n"},
      {"last line without line feed", "[A]\nx=1", "\n[A]\nx=1\n"},
      {"long names cut to 63", "[" + s70 + "]\n" + s70 + "=v\n", "\n[" + s63 + "]\n" + s63 + "=v\n"},
      {"empty file", "", ""},
  };
  // Opening replaces the profile of the previous case, so nothing needs to be closed in between.
  for (const SyntaxCase& c : cases) EXPECT_EQ(reread(c.text), c.model) << c.what;
}

// Opening succeeds without a file, so a caller can't tell from the result whether one was there.
TEST_F(ProfileTest, OpensMissingFileAsEmptyProfile) {
  EXPECT_EQ(OpenProfile("absent.ini"), 0);
  EXPECT_EQ(nameList(nullptr), "\0"s);
  EXPECT_EQ(saved(), "");
}

// Both an empty and a null name return -1 without touching the open profile.
TEST_F(ProfileTest, RefusesNoNameAndKeepsOpenProfile) {
  reread("[A]\nx=1\n");
  EXPECT_EQ(OpenProfile(""), -1);
  EXPECT_EQ(OpenProfile(nullptr), -1);
  EXPECT_EQ(value("A", "x"), "1");
}

// The second text must not be merged with the first: no [A] may appear in the result.
TEST_F(ProfileTest, OpeningAgainReplacesProfile) {
  reread("[A]\nx=1\n");
  EXPECT_EQ(reread("[B]\ny=2\n"), "\n[B]\ny=2\n");
}

TEST_F(ProfileTest, SavesExactBytes) {
  writeFile("in.ini", "[A]\nx = 1\n[B]\n");
  ASSERT_EQ(OpenProfile("in.ini"), 0);
  ASSERT_EQ(SaveProfile("out.ini"), 0);
  EXPECT_EQ(readFile("out.ini"), "\r\n[A]\r\nx=1\r\n\r\n[B]\r\n");
}

// The old contents must survive both failures; neither save may fall back to the file it wrote
// before.
TEST_F(ProfileTest, SaveReportsFileThatCannotBeWritten) {
  reread("[A]\nx=1\n");
  writeFile("out.ini", "old");
  EXPECT_EQ(SaveProfile("nosuchdir\\out.ini"), 1);
  EXPECT_EQ(SaveProfile(""), 1);
  EXPECT_EQ(readFile("out.ini"), "old");
}

// Only A to Z fold. The pairs [ and {, and 0xC9 and 0xE9, differ in the same single bit as a
// letter's two cases, but they remain distinct.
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

// Stored and requested names are both cut to 63 characters before they are compared, so the excess
// never decides a match.
TEST_F(ProfileTest, LongNamesMatchOnTheirFirst63Characters) {
  const std::string name70(70, 'N');
  reread("[" + name70 + "]\n" + name70 + "=v\n");
  EXPECT_EQ(value(name70.c_str(), name70.c_str()), "v");
  EXPECT_EQ(value(std::string(63, 'n').c_str(), std::string(64, 'N').c_str()), "v");
  EXPECT_EQ(value(std::string(62, 'N').c_str(), name70.c_str()), "<none>");
}

// A lookup settles on the first [A] and does not go on to the second when the key is missing
// there.
TEST_F(ProfileTest, FirstOfDuplicatesIsFound) {
  reread("[A]\nx=1\nx=2\n[A]\ny=3\n");
  EXPECT_EQ(value("A", "x"), "1");
  EXPECT_EQ(value("A", "y"), "<none>");
  EXPECT_EQ(nameList("A"), "x\0x\0\0"s);
}

// The return value tells found from absent, not whole from cut: v200 loses 73 of its 200
// characters and still returns 0. The default is cut by the same rule, so TRUE in 3 bytes becomes
// TR and a zero.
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
    // For size 0 the expected text is empty, so this checks that the very first byte was left
    // alone.
    EXPECT_EQ(buffer[c.text.size()], char(0xEE)) << c.key << " " << c.size;
  }
  char buffer[8];
  EXPECT_EQ(GetPrivateProfileString("Absent", "short", "TRUE", buffer, sizeof buffer), -1);
  EXPECT_STREQ(buffer, "TRUE");
}

// A list is given whole or not at all. Here it needs 6 bytes; with 5 the default is copied and -1
// returned. The key argument has no effect when the section is null.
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
  // The size reported is the smallest buffer that works, closing zero included.
  EXPECT_EQ(QueryProfileSize(nullptr, &size), 0);
  EXPECT_EQ(size, 6u);
}

// A section without keys needs just one byte, and so does the section list once the profile is
// closed. Both succeed.
TEST_F(ProfileTest, EmptyListsAreOneZeroByte) {
  reread("[Empty]\n");
  char buffer[4];
  std::memset(buffer, 0xEE, sizeof buffer);
  EXPECT_EQ(GetPrivateProfileString("Empty", nullptr, "", buffer, 1), 0);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(buffer[1], char(0xEE));
  CloseProfile("setup.ini");
  EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", buffer, 1), 0);
  EXPECT_EQ(buffer[0], '\0');
}

// The size counts the whole list, while nameList stops at the empty name in the middle, after 3
// bytes.
TEST_F(ProfileTest, EmptySectionNameEndsNameListForReader) {
  reread("[A]\n[]\n[B]\n");
  EXPECT_EQ(nameList(nullptr), "A\0\0"s);
  ULONG size = 0;
  EXPECT_EQ(QueryProfileSize(nullptr, &size), 0);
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
    // These junk values must be overwritten in the failing case too, where the list becomes null
    // and the size 0.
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
    std::free(list);
    ULONG needed = 0;
    // The size query must agree with the allocating one in both result and byte count, also for
    // the absent section.
    EXPECT_EQ(QueryProfileSize(c.section, &needed), c.result);
    EXPECT_EQ(needed, c.list.size());
  }
}

// Success with a one-byte list, which the caller still has to free, unlike the null list for an
// absent section.
TEST_F(ProfileTest, QueryProfileAppsOfNoProfile) {
  PCH list = nullptr;
  ULONG size = 0;
  ASSERT_EQ(QueryProfileApps(&list, &size), 0);
  EXPECT_EQ(size, 1u);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list[0], '\0');
  std::free(list);
}

// One write and its expected result. A null value deletes the key, and a null key deletes the
// whole section.
struct Write {
  const char* section;
  const char* key;
  const char* value;
  SHORT result;
};

// The writes are applied in order to a fresh profile; the model is what it saves after the last of
// them.
struct WriteCase {
  const char* what;
  std::vector<Write> writes;
  std::string model;
};

// The old value has 5 characters. Replacing it with v2 or VALUE keeps its place and the stored
// spelling Key, while the 12 characters of the longer value move it to the end of its section
// under the caller's spelling KEY.
TEST_F(ProfileTest, WritesAddReplaceAndDelete) {
  const std::string before = "[A]\nKey=value\nother=1\n[B]\nb=2\n";
  const WriteCase cases[] = {
      {"new section goes to the end",
       {{"C", "k", "v", 0}},
       "\n[A]\nKey=value\nother=1\n\n[B]\nb=2\n\n[C]\nk=v\n"},
      {"new key goes to the end", {{"a", "new", "", 0}}, "\n[A]\nKey=value\nother=1\nnew=\n\n[B]\nb=2\n"},
      {"shorter value stays in place", {{"a", "KEY", "v2", 0}}, "\n[A]\nKey=v2\nother=1\n\n[B]\nb=2\n"},
      {"same length stays in place", {{"A", "key", "VALUE", 0}}, "\n[A]\nKey=VALUE\nother=1\n\n[B]\nb=2\n"},
      {"longer value moves under caller's name",
       {{"A", "KEY", "longer value", 0}},
       "\n[A]\nother=1\nKEY=longer value\n\n[B]\nb=2\n"},
      {"null value deletes key", {{"A", "key", nullptr, 0}}, "\n[A]\nother=1\n\n[B]\nb=2\n"},
      {"null key deletes section", {{"a", nullptr, "ignored", 0}}, "\n[B]\nb=2\n"},
      {"deleting what is not there",
       {{"C", nullptr, nullptr, -1}, {"C", "k", nullptr, -1}, {"A", "absent", nullptr, -1}},
       "\n[A]\nKey=value\nother=1\n\n[B]\nb=2\n"},
      {"no section name", {{nullptr, "k", "v", -1}}, "\n[A]\nKey=value\nother=1\n\n[B]\nb=2\n"},
  };
  for (const WriteCase& c : cases) {
    // Reads the starting text again, so that one case's changes don't reach the next.
    reread(before);
    for (const Write& w : c.writes)
      EXPECT_EQ(WritePrivateProfileString(w.section, w.key, w.value), w.result) << c.what;
    EXPECT_EQ(saved(), c.model) << c.what;
  }
}

// Queries must see a change at once, without a save: a value that moved, a deleted key and a
// deleted section.
TEST_F(ProfileTest, WritesAreSeenByLaterQueries) {
  reread("[A]\nx=1\n");
  ASSERT_EQ(WritePrivateProfileString("A", "x", "a longer value"), 0);
  EXPECT_EQ(value("a", "X"), "a longer value");
  ASSERT_EQ(WritePrivateProfileString("A", "x", nullptr), 0);
  EXPECT_EQ(value("A", "x"), "<none>");
  ASSERT_EQ(WritePrivateProfileString("A", nullptr, nullptr), 0);
  EXPECT_EQ(nameList(nullptr), "\0"s);
  const std::string name70(70, 'k');
  // The section was deleted just above, so this write creates it again. The key is stored with 63
  // characters, and the lookup by all 70 still finds it.
  ASSERT_EQ(WritePrivateProfileString("A", name70.c_str(), "v"), 0);
  EXPECT_EQ(value("A", name70.c_str()), "v");
  EXPECT_EQ(saved(), "\n[A]\n" + std::string(63, 'k') + "=v\n");
}

// A write does not open or create a profile by itself; without an open one it returns -1.
TEST_F(ProfileTest, NothingRemainsOfClosedProfile) {
  reread("[A]\nx=1\n");
  EXPECT_EQ(CloseProfile("setup.ini"), 0);
  EXPECT_EQ(value("A", "x"), "<none>");
  EXPECT_EQ(WritePrivateProfileString("A", "x", "2"), -1);
  EXPECT_EQ(nameList(nullptr), "\0"s);
}

}  // namespace
