// Writing, replacing and deleting profile entries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "install/profile.h"
#include "install/profile_fixture.h"

namespace {

using namespace profiletest;

struct Write {
  const char* section;
  const char* key;
  const char* value;
  SHORT result;
};

struct WriteCase {
  const char* what;
  std::vector<Write> writes;
  std::string model;
};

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
    reread(before);
    for (const Write& w : c.writes)
      EXPECT_EQ(WritePrivateProfileString(w.section, w.key, w.value), w.result) << c.what;
    EXPECT_EQ(saved(), c.model) << c.what;
  }
}

TEST_F(ProfileTest, WritesAreSeenByLaterQueries) {
  reread("[A]\nx=1\n");
  ASSERT_EQ(WritePrivateProfileString("A", "x", "a longer value"), 0);
  EXPECT_EQ(value("a", "X"), "a longer value");
  ASSERT_EQ(WritePrivateProfileString("A", "x", nullptr), 0);
  EXPECT_EQ(value("A", "x"), "<none>");
  ASSERT_EQ(WritePrivateProfileString("A", nullptr, nullptr), 0);
  EXPECT_EQ(nameList(nullptr), "\0"s);
  const std::string name70(70, 'k');
  ASSERT_EQ(WritePrivateProfileString("A", name70.c_str(), "v"), 0);
  EXPECT_EQ(value("A", name70.c_str()), "v");
  EXPECT_EQ(saved(), "\n[A]\n" + std::string(63, 'k') + "=v\n");
}

}  // namespace
