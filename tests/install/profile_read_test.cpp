// Opening, reading, saving and closing a profile file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "install/profile.h"
#include "install/profile_fixture.h"
#include "support/file_size_limit.h"

namespace {

using namespace profiletest;

struct SyntaxCase {
  const char* what;
  std::string text;
  std::string model;  // as saved
};

// A line that starts with a space is skipped, but one that starts with a tab is trimmed and read.
// A semicolon has no effect of its own: ;note goes because it has no =, and ;k=v stays as a key
// named ;k. Long lines are taken in pieces of 255 characters: k= and 253 a's fill the first, so
// q=tail becomes a second key, unless a space opens that piece and has it skipped.
TEST_F(ProfileTest, ReadsLinesAsTheirFirstCharacterSays) {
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
  // Each reread replaces the profile of the case before, so no close is needed in between.
  for (const SyntaxCase& c : cases) EXPECT_EQ(reread(c.text), c.model) << c.what;
}

TEST_F(ProfileTest, OpensMissingFileAsEmptyProfile) {
  EXPECT_EQ(OpenProfile("absent.ini"), 0);
  // An empty name list is a single zero byte; the s suffix keeps that byte, which a plain literal
  // would lose in the conversion to std::string.
  EXPECT_EQ(nameList(nullptr), "\0"s);
  EXPECT_EQ(saved(), "");
}

TEST_F(ProfileTest, RefusesNoNameAndKeepsOpenProfile) {
  reread("[A]\nx=1\n");
  EXPECT_EQ(OpenProfile(""), -1);
  EXPECT_EQ(OpenProfile(nullptr), -1);
  // The bad name is refused before the open profile is given up.
  EXPECT_EQ(value("A", "x"), "1");
}

TEST_F(ProfileTest, OpeningAgainReplacesProfile) {
  reread("[A]\nx=1\n");
  EXPECT_EQ(reread("[B]\ny=2\n"), "\n[B]\ny=2\n");
}

TEST_F(ProfileTest, SavesExactBytes) {
  writeFile("in.ini", "[A]\nx = 1\n[B]\n");
  // Opened directly because reread would drop the carriage returns that are checked here. The
  // empty line precedes the first section too.
  ASSERT_EQ(OpenProfile("in.ini"), 0);
  ASSERT_EQ(SaveProfile("out.ini"), 0);
  EXPECT_EQ(readFile("out.ini"), "\r\n[A]\r\nx=1\r\n\r\n[B]\r\n");
}

// A link at the saved file's name is replaced; what it points to keeps its bytes.
TEST_F(ProfileTest, SavingReplacesALinkNotWhatItPointsTo) {
  writeFile("config.sys", "keep me");
  ASSERT_EQ(symlink("config.sys", hostC("out.ini").c_str()), 0);
  // reread itself saves to out.ini, so this is the call that meets the link; the save after it
  // finds an ordinary file.
  reread("[A]\nx=1\n");
  ASSERT_EQ(SaveProfile("out.ini"), 0);
  EXPECT_EQ(readFile("config.sys"), "keep me");
  EXPECT_EQ(readFile("out.ini"), "\r\n[A]\r\nx=1\r\n");
}

TEST_F(ProfileTest, SaveReportsFileThatCannotBeWritten) {
  reread("[A]\nx=1\n");
  // Written only after reread, which would otherwise overwrite it with its own save.
  writeFile("out.ini", "old");
  EXPECT_EQ(SaveProfile("nosuchdir\\out.ini"), 1);
  EXPECT_EQ(SaveProfile(""), 1);
  EXPECT_EQ(readFile("out.ini"), "old");
  // A full disk: the file opens, but the writes fail.
  FileSizeLimit full(0);
  EXPECT_EQ(SaveProfile("full.ini"), 1);
}

TEST_F(ProfileTest, NothingRemainsOfClosedProfile) {
  reread("[A]\nx=1\n");
  // The profile was opened as in.ini: the name given here does not select what is closed.
  EXPECT_EQ(CloseProfile("setup.ini"), 0);
  EXPECT_EQ(value("A", "x"), "<none>");
  // With no profile open the write is refused, and the empty name list below shows that it did not
  // start a new one.
  EXPECT_EQ(WritePrivateProfileString("A", "x", "2"), -1);
  EXPECT_EQ(nameList(nullptr), "\0"s);
}

TEST_F(ProfileTest, NamesNotTakenAsWrittenAreReportedWhereTheyAre) {
  const std::string key64(64, 'K'), piece(255, 'p');
  char buffer[300];
  ULONG line = 0;
  reread("[BASE]\n" + std::string(63, 'A') + "=fits\n" + piece + "\n");
  // Without a section the query looks at the section names; with a section and no key it looks at
  // the keys of that section. Zero means that no flaw was found. The 255 p's have no = and so are
  // no key, and 63 characters just fit.
  EXPECT_EQ(queryProfileFlaw(nullptr, nullptr, buffer, sizeof buffer, &line), 0);
  EXPECT_EQ(queryProfileFlaw("BASE", nullptr, buffer, sizeof buffer, &line), 0);
  EXPECT_STREQ(buffer, "");

  // A cut key, a split key, a cut section; and a section whose own name is whole.
  reread("[BASE]\nok=1\n" + key64 + "=v\n" + piece + "TAIL=t\n[" + std::string(70, 'S') + "]\n[DATA]\nx=\n");
  // The first flawed key in the section is reported, with its line counted from 1. The buffer gets
  // the name as the file has it, all 64 characters, not the 63 that are kept.
  EXPECT_EQ(queryProfileFlaw("BASE", nullptr, buffer, sizeof buffer, &line), PROFILE_NAME_CUT);
  EXPECT_EQ(std::string(buffer), key64);
  EXPECT_EQ(line, 3u);
  EXPECT_EQ(queryProfileFlaw("base", "TAIL", buffer, sizeof buffer, &line), PROFILE_NAME_SPLIT);
  EXPECT_EQ(std::string(buffer), "TAIL");
  EXPECT_EQ(line, 4u);
  EXPECT_EQ(queryProfileFlaw("BASE", "ok", buffer, sizeof buffer, &line), 0);
  EXPECT_EQ(queryProfileFlaw(nullptr, nullptr, buffer, sizeof buffer, &line), PROFILE_NAME_CUT);
  EXPECT_EQ(std::string(buffer), std::string(70, 'S'));
  EXPECT_EQ(line, 5u);
  EXPECT_EQ(queryProfileFlaw("DATA", nullptr, buffer, sizeof buffer, &line), 0);

  // Gone with the key, and with the profile.
  EXPECT_EQ(WritePrivateProfileString("BASE", "TAIL", nullptr), 0);
  // The flaw is deleted along with its key, so a later query no longer reports it.
  EXPECT_EQ(queryProfileFlaw("BASE", "TAIL", buffer, sizeof buffer, &line), 0);
  CloseProfile("in.ini");
  EXPECT_EQ(queryProfileFlaw(nullptr, nullptr, buffer, sizeof buffer, &line), 0);
}

// Many names, many of them twice, written and deleted in a fixed shuffled
// order: every lookup finds what a walk of the list in order would find.
TEST_F(ProfileTest, LookupsAgreeWithAWalkOfTheListThroughManyUpdates) {
  reread("[S]\n");
  std::vector<std::pair<std::string, std::string>> keys;  // the section's keys, in list order
  unsigned seed = 12345;
  // A generator with a fixed seed makes each run the same. The product wraps modulo 2^32, which is
  // well defined for unsigned, and the shift and mask give values from 0 to 32767.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  for (int step = 0; step < 4000; ++step) {
    // With only 300 names for 4000 steps, names come up again and again and are replaced, deleted
    // and added anew.
    std::string name = "k" + std::to_string(next() % 300);
    if (next() % 3 == 0) {
      bool found = false;
      for (auto it = keys.begin(); it != keys.end(); ++it) {
        if (it->first == name) {
          keys.erase(it);
          found = true;
          break;
        }
      }
      // Deleting a key that is not there has to fail, so the result also tells whether module and
      // model agree on which keys exist.
      EXPECT_EQ(WritePrivateProfileString("S", name.c_str(), nullptr), found ? 0 : -1);
    } else {
      std::string text = std::to_string(step);
      ASSERT_EQ(WritePrivateProfileString("S", name.c_str(), text.c_str()), 0);
      auto it = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.first == name; });
      if (it == keys.end()) {
        keys.emplace_back(name, text);
      } else if (text.size() <= it->second.size()) {
        // A value no longer than the old one is replaced where it stands.
        it->second = text;
      } else {
        // A longer value removes the key and appends it at the end: writing 1000 over 999 moves
        // it, writing 1001 over 1000 does not.
        keys.erase(it);
        keys.emplace_back(name, text);
      }
    }
  }
  // Goes through all the names that can have been drawn, so deleted ones must read as missing.
  for (int i = 0; i < 300; ++i) {
    std::string name = "K" + std::to_string(i);  // letters fold
    auto it = std::find_if(keys.begin(), keys.end(),
                           [&](const auto& k) { return k.first == "k" + name.substr(1); });
    EXPECT_EQ(value("S", name.c_str()), it == keys.end() ? "<none>" : it->second) << name;
  }
}

TEST_F(ProfileTest, LookupsKeepTheFirstOfANameThroughUpdates) {
  reread("[A]\nk=1\nK=2\nk=3\n[a]\nk=other\n");
  EXPECT_EQ(value("A", "k"), "1");
  EXPECT_EQ(WritePrivateProfileString("A", "k", nullptr), 0);  // the second of the name is found now
  EXPECT_EQ(value("A", "k"), "2");
  // The new value is longer than the 2 it replaces, so the key leaves its place and the third one
  // comes first.
  EXPECT_EQ(WritePrivateProfileString("A", "k", "longer"), 0);  // moves behind the third
  EXPECT_EQ(value("A", "k"), "3");
  // A null key deletes the whole section, but just the first of that name; [a] now answers for A.
  EXPECT_EQ(WritePrivateProfileString("A", nullptr, nullptr), 0);
  EXPECT_EQ(value("A", "k"), "other");
  EXPECT_EQ(WritePrivateProfileString("a", nullptr, nullptr), 0);
  EXPECT_EQ(value("A", "k"), "<none>");
  // Writing to a section that does not exist creates it.
  EXPECT_EQ(WritePrivateProfileString("A", "k", "new"), 0);
  EXPECT_EQ(value("a", "K"), "new");
}

// Only A to Z fold: names that differ in the same bit elsewhere ("@" and
// "`", "[" and "{", bytes from 0xC0) are names of their own, also by the
// thousand, sharing a prefix, and through deletions.
TEST_F(ProfileTest, NamesThatDifferOnlyWhereLettersFoldStayApart) {
  // The two characters of each pair differ in bit 0x20 alone, the bit that separates small letters
  // from capitals.
  const struct {
    char lower, upper;
    bool same;
  } pairs[] = {{'a', 'A', true},  {'z', 'Z', true},     {'`', '@', false},       {'{', '[', false},
               {'~', '^', false}, {'\x7F', '_', false}, {'\xE0', '\xC0', false}, {'\xFE', '\xDE', false}};
  for (const auto& p : pairs) {
    // The small one comes first in the file, so where the names count as the same, the lookup of
    // the other finds low.
    const std::string low = "[x"s + p.lower + "]\nk=low\n", high = "[x"s + p.upper + "]\nk=high\n";
    reread(low + high);
    EXPECT_EQ(value(("x"s + p.lower).c_str(), "k"), "low") << p.lower;
    EXPECT_EQ(value(("x"s + p.upper).c_str(), "k"), p.same ? "low" : "high") << p.upper;
  }
  // 4096 sections named with the twelve bits of their number, as "@" and "`".
  auto name = [](int i) {
    // Number 5 ends in @@@@@@@@@`@`. The 20 characters of prefix and 12 of bits stay below the
    // limit of 63, so no name is cut; if @ and ` were folded, all 4096 would be one name.
    std::string text = "prefix of the names ";
    for (int bit = 11; bit >= 0; --bit) text += (i >> bit) & 1 ? '`' : '@';
    return text;
  };
  std::string text;
  for (int i = 0; i < 4096; ++i) text += "[" + name(i) + "]\nk=" + std::to_string(i) + "\n";
  reread(text);
  // Deletes every third section, so that the lookups below must get past the gaps and still find
  // each remaining section with its own number.
  for (int i = 0; i < 4096; i += 3)
    ASSERT_EQ(WritePrivateProfileString(name(i).c_str(), nullptr, nullptr), 0);
  for (int i = 0; i < 4096; ++i)
    ASSERT_EQ(value(name(i).c_str(), "k"), i % 3 == 0 ? "<none>" : std::to_string(i)) << name(i);
}

}  // namespace
