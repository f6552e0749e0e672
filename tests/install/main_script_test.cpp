// Reading the installation script into settings and FileList entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/main.h"
#include "install/profile.h"
#include "support/temp_prefix.h"

namespace {

// Feeds small setup.ini texts to the installer's script reader and checks the settings, the file
// list and the refusal text that come out. These results live in globals, so SetUp gives them
// known values before each test and TearDown closes the profile and the list. A test first calls
// open, which writes and loads the script, and then DoSettings, AddFilesToList or readScript.
// Tests that loop over cases close the profile after each one and reset the globals whose old
// value would spoil the next result. The path tests at the end need none of this and work on local
// buffers.
class ScriptTest : public TempPrefix {
 protected:
  void SetUp() override {
    TempPrefix::SetUp();
    // The tests write their source files to the root of C:, so this is where their sizes are to be
    // found.
    strcpy(SourcePath, "C:\\");
    ScriptError[0] = '\0';
    RequiredDiskSpace = 0;
    Copy = Compression = TRUE;
    Debug = FALSE;
    ASSERT_EQ(LstOpen(&FileList), 0u);
  }
  void TearDown() override {
    CloseProfile("setup.ini");
    LstClose(FileList);
    // Leaves no handle of a closed list behind in the global.
    FileList = nullptr;
    Debug = FALSE;
    TempPrefix::TearDown();
  }

  void open(const std::string& script) {
    writeHostFile(hostC("setup.ini"), script);
    // An ASSERT in a helper leaves only the helper: after a failed open the test is marked as
    // failed but its body still runs on.
    ASSERT_EQ(OpenProfile("C:\\setup.ini"), 0);
  }

  // Each entry as the list keeps it, which is up to its SubDirectory's zero.
  std::vector<FILEENTRY> fileListEntries() {
    std::vector<FILEENTRY> entries;
    // A null entry asks for the first one; after that each entry is the key to its successor,
    // until null ends the walk.
    for (PVOID entry = LstQueryNextEntry(FileList, nullptr); entry;
         entry = LstQueryNextEntry(FileList, entry)) {
      ULONG size = LstQueryEntrySize(FileList, entry);
      EXPECT_EQ(size, storedEntrySize(static_cast<PFILEENTRY>(entry)));
      FILEENTRY& copy = entries.emplace_back();
      // A stored entry can be shorter than FILEENTRY. Filling the copy with 0xff first means that
      // a string stored without its zero runs on into these bytes and fails the comparison, where
      // a zeroed copy would hide it.
      memset(&copy, 0xff, sizeof copy);
      memcpy(&copy, entry, size);
    }
    return entries;
  }
};

// True is the word TRUE, here in capitals or small letters, or a number above zero read from the
// leading digits: 7x counts as 7, while -1, 00 and yes are false.
TEST_F(ScriptTest, BooleanValues) {
  struct Case {
    const char* value;
    LONG expected;
  } cases[] = {{"1", 1}, {"2", 1},   {"01", 1}, {"TRUE", 1}, {"true", 1}, {"0", 0},
               {"", 0},  {"yes", 0}, {"on", 0}, {"-1", 0},   {"00", 0},   {"7x", 1}};
  for (const Case& c : cases) {
    open(std::string("[SETTINGS]\nFlag=") + c.value + "\n");
    EXPECT_EQ(GetBooleanSetting("Flag", "TRUE"), c.expected) << "value '" << c.value << "'";
    CloseProfile("setup.ini");
  }
  // The default stands in for a missing key only; the empty value above gave 0 although its
  // default was TRUE.
  open("[SETTINGS]\n");
  EXPECT_EQ(GetBooleanSetting("Missing", "TRUE"), 1);
  EXPECT_EQ(GetBooleanSetting("Missing", "FALSE"), 0);
}

// Reading stops at the first character that is no digit, so 12,000,000 gives 12. Larger and
// negative numbers wrap: 4294967297 is 2^32 + 1 and gives 1, and -1 gives 2^32 - 1.
TEST_F(ScriptTest, RequiredSpaceIsReadModulo32Bits) {
  struct Case {
    const char* line;
    ULONG expected;
  } cases[] = {{"RequiredSpace=9500000", 9500000u},
               {"RequiredSpace=12,000,000", 12u},
               {"RequiredSpace=-1", 4294967295u},
               {"RequiredSpace=", 0u},
               {"RequiredSpace=+42abc", 42u},
               {"RequiredSpace=4294967297", 1u},
               {"Other=5", 0u}};
  for (const Case& c : cases) {
    // Without this the last case, which has no RequiredSpace key, would see the 1 of the case
    // before it.
    RequiredDiskSpace = 0;
    open(std::string("[settings]\n") + c.line + "\n");
    DoSettings();
    EXPECT_EQ(RequiredDiskSpace, c.expected) << c.line;
    CloseProfile("setup.ini");
  }
}

TEST_F(ScriptTest, SettingsReplaceTheCommandLine) {
  Debug = TRUE;
  open("[SETTINGS]\nCopy=\nCompression=no\n");
  DoSettings();
  EXPECT_FALSE(Copy);  // an empty value is false although the default is TRUE
  EXPECT_FALSE(Compression);
  EXPECT_FALSE(Debug);  // no Debug key: the log goes off from here
  CloseProfile("setup.ini");

  // Copy and Compression are still FALSE from the first script, so TRUE below can only come from
  // the defaults for their missing keys.
  open("[SETTINGS]\nDebug=1\n");
  DoSettings();
  EXPECT_TRUE(Copy);
  EXPECT_TRUE(Compression);
  EXPECT_TRUE(Debug);
}

TEST_F(ScriptTest, FileSectionsBecomeEntriesInOrder) {
  writeHostFile(hostC("VANDREL.EX_"), std::string(1234, 'x'));
  writeHostFile(hostC("README"), "read me");
  // The section name becomes the entry's SubDirectory, except for Base, which stands for the
  // target directory itself and leaves it empty. A key without a value, such as README, uses its
  // own name as the source name.
  open("[Base]\nVANDREL.EXE=VANDREL.EX_\nREADME=\n[Data]\nPART1.DAT=PART1.DA_\n");
  AddFilesToList(FileList, "Base");
  AddFilesToList(FileList, "Data");
  auto entries = fileListEntries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_STREQ(entries[0].TargetName, "VANDREL.EXE");
  EXPECT_STREQ(entries[0].SourceName, "VANDREL.EX_");
  EXPECT_EQ(entries[0].FileSize, 1234u);
  EXPECT_STREQ(entries[0].SubDirectory, "");
  EXPECT_STREQ(entries[1].SourceName, "README");
  EXPECT_EQ(entries[1].FileSize, 7u);
  EXPECT_STREQ(entries[2].SubDirectory, "Data");
  EXPECT_EQ(entries[2].FileSize, 0u);  // missing source: listed all the same
  EXPECT_STREQ(ScriptError, "");
}

TEST_F(ScriptTest, LongKeyListsAreListedWhole) {
  std::string script = "[DATA]\n";
  // With their closing zeros the 100 names take 1300 bytes, so a name list cut off at a smaller
  // buffer would show as a lower count.
  for (int i = 0; i < 100; i++) script += "FILE" + std::to_string(10000000 + i) + "=\n";  // 12 characters
  open(script);
  AddFilesToList(FileList, "DATA");
  EXPECT_EQ(fileListEntries().size(), 100u);
  EXPECT_STREQ(ScriptError, "");
}

// A list that cannot take an entry (here one never opened) must not yield an
// installation that silently leaves the file out.
TEST_F(ScriptTest, AnEntryTheListCannotTakeRefusesTheScript) {
  open("[BASE]\nA.DAT=\n");
  AddFilesToList(nullptr, "BASE");
  EXPECT_NE(std::string(ScriptError).find("not enough memory"), std::string::npos) << ScriptError;
}

// Names may have up to 63 characters, which leaves room for the zero in a field of 64. Targets
// must stay below the installation directory: a drive, a leading slash or backslash, or a path
// that climbs out by way of .. is refused, while ..FINE.EXE merely begins with two dots. Section
// names become subdirectories and so obey the same rule.
TEST_F(ScriptTest, EntriesThatDoNotFitOrLeaveTheDirectoryAreRefused) {
  const std::string name63(59, 'N');  // with ".DAT": 63 characters
  struct Case {
    const char* section;
    std::string line;
    bool refused;
  } cases[] = {
      {"BASE", name63 + ".DAT=", false},
      {"BASE", "A.DAT=" + name63 + "X.DA_", true},       // source of 64
      {"BASE", "A.DAT=" + std::string(130, 'v'), true},  // value over 127
      {"BASE", "..\\EVIL.EXE=", true},
      {"BASE", "SUB\\..\\..\\EVIL.EXE=", true},
      {"BASE", "C:EVIL.EXE=", true},
      {"BASE", "\\EVIL.EXE=", true},
      {"BASE", "/EVIL.EXE=", true},
      {"BASE", "..FINE.EXE=", false},
      {"BASE", "A.DAT=..\\SHARED\\A.DAT", false},  // sources may come from anywhere on the medium
      {"..\\UP", "A.DAT=", true},
      {"D:\\ELSEWHERE", "A.DAT=", true},
      {"\\ROOT", "A.DAT=", true},
  };
  for (const Case& c : cases) {
    // A refusal shows only as text in ScriptError, so a message left by one case would count
    // against the next.
    ScriptError[0] = '\0';
    open(std::string("[") + c.section + "]\n" + c.line + "\n");
    AddFilesToList(FileList, c.section);
    EXPECT_EQ(ScriptError[0] != '\0', c.refused) << c.section << " / " << c.line << ": " << ScriptError;
    CloseProfile("setup.ini");
  }
}

// Lines are read in pieces of 255 characters, which is why long lines are refused. In the first
// long case 255 K's fill a piece and TAIL= would begin the next one as a key of its own. In the
// second, A= and 253 v's make 255, so [DATA] would start a piece and pass for a section header.
// The last case is accepted because its overlong key stands in [SETTINGS], where it is no setting
// the installer asks for.
TEST_F(ScriptTest, ScriptsThatWouldInstallLessOrElseAreRefusedWithTheReason) {
  using namespace std::string_literals;
  const std::string name63(63, 'N');
  struct Case {
    std::string script;
    std::string refusal;  // empty: read whole
  } cases[] = {
      {"[BASE]\n" + name63 + "=A\n", ""},
      {"[BASE]\n" + name63 + "X=A\n", "The name '" + name63 + "X' in setup.ini is too long."},
      {"[" + name63 + "]\nA=\n", ""},
      {"[" + name63 + "X]\nA=\n", "is too long"},
      // An empty name would end the name list early.
      {"[BASE]\nA=\n[]\nB=\n[DATA]\nC=\n", "The section [] of setup.ini has no name."},
      {"[BASE]\nA=\n=X\nB=\n", "A key in section [BASE] of setup.ini has no name."},
      // A line longer than a piece: its tail would be a name of its own.
      {"[BASE]\n" + std::string(255, 'K') + "TAIL=\n", "Line 2 of setup.ini is longer than 255 characters."},
      {"[BASE]\nA=" + std::string(253, 'v') + "[DATA]\nB=\n",
       "Line 2 of setup.ini is longer than 255 characters."},
      {"[SETTINGS]\n" + std::string(255, 'x') + "Copy=0\n[BASE]\nA=\n", "Line 2 of setup.ini is longer"},
      // A zero byte ends a line's text: what follows it would be lost.
      {"[BASE]\nA=\0EVIL.EXE\nB=\n"s, "Line 2 of setup.ini holds a zero byte."},
      {"[BASE]\nA=\nB=\n\0"s, "Line 4 of setup.ini holds a zero byte."},
      {"[BASE]\r\nA=\r\n;\0note\r\nB=\r\n[DA\0TA]\r\nC=\r\n"s, "Line 3 of setup.ini holds a zero byte."},
      // What the installer never reads is not refused.
      {"[SETTINGS]\n" + std::string(70, 'S') + "=1\n[BASE]\nA=\n", ""},
      {"[SETTINGS]\n" + std::string(300, 'S') + "=1\nNote=" + std::string(250, 'n') + "\n[BASE]\nA=\n", ""},
  };
  for (const Case& c : cases) {
    ScriptError[0] = '\0';
    open(c.script);
    readScript();
    std::string error = ScriptError;
    if (c.refusal.empty()) {
      EXPECT_EQ(error, "") << c.script;
    } else {
      // The expected refusal may be just a part of the message.
      EXPECT_NE(error.find(c.refusal), std::string::npos) << c.script << ": " << error;
    }
    CloseProfile("setup.ini");
    // A fresh list for each script, so that nothing listed by one case carries over into the next.
    LstClose(FileList);
    ASSERT_EQ(LstOpen(&FileList), 0u);
  }
}

TEST_F(ScriptTest, RefusalNamesTheEntry) {
  open("[BASE]\n..\\EVIL.EXE=\n");
  AddFilesToList(FileList, "BASE");
  EXPECT_NE(std::string(ScriptError).find("'..\\EVIL.EXE'"), std::string::npos) << ScriptError;
  EXPECT_NE(std::string(ScriptError).find("[BASE]"), std::string::npos) << ScriptError;
  // The refused entry must also stay out of the list, not just be reported.
  EXPECT_TRUE(fileListEntries().empty());
}

TEST(JoinPathTest, OneBackslashBetween) {
  struct Case {
    const char* base;
    const char* expected;
  } cases[] = {{"D:\\", "D:\\setup.ini"},
               {"D:", "D:\\setup.ini"},
               {"D:\\INSTALL", "D:\\INSTALL\\setup.ini"},
               {"", "\\setup.ini"}};
  for (const Case& c : cases) {
    CHAR text[PATH_SIZE];
    strcpy(text, c.base);
    // The text is extended in place, so the size passed is that of the whole buffer, not the room
    // left in it. An empty base is not taken as the current directory: the result starts at the
    // root.
    joinPath(text, "setup.ini", sizeof text);
    EXPECT_STREQ(text, c.expected);
  }
  struct Trim {
    const char* text;
    const char* expected;
  } trims[] = {{"C:\\", "C:"}, {"C:\\APPS\\", "C:\\APPS"}, {"C:\\APPS\\\\", "C:\\APPS\\"}, {"", ""}};
  for (const Trim& t : trims) {
    CHAR text[PATH_SIZE];
    strcpy(text, t.text);
    removeTrailingBackslash(text);
    EXPECT_STREQ(text, t.expected);
  }
}

}  // namespace
