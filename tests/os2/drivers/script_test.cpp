// The script language: what parses, and bad lines named by their number.
#include "os2/drivers/script.h"

#include <gtest/gtest.h>

namespace {

using os2::drivers::parseScript;
using os2::drivers::Step;

// These tests check parseScript from both sides: a good script becomes one Step for each command
// line, and a bad one gives false with a message that starts with the line number. Comments and
// blank lines make no step but still count as lines. Both tests read the results through the two
// output pointers, and the second uses fresh outputs for each case so that no message carries
// over.
TEST(ScriptTest, StepsKeepTheirWordsQuotesAndLineNumbers) {
  std::vector<Step> steps;
  std::string error;
  ASSERT_TRUE(
      parseScript("# a comment\n"
                  "\n"
                  "timeout 20\n"
                  "wait window \"Select Installation Directory\"\r\n"
                  "type 1280 \"C:\\VNDRL\\A \"\"B\"\"\"   # paths need no doubling\n"
                  "press id 1\n"
                  "wait window id 259\n"
                  "key Shift+Tab\n"
                  "open \"Vandrel\"\n",
                  &steps, &error))
      << error;
  ASSERT_EQ(steps.size(), 7u);
  EXPECT_EQ(steps[0].line, 3);
  // The script line ends in a carriage return and a newline; neither may end up in the last word.
  EXPECT_EQ(steps[1].words, (std::vector<std::string>{"window", "Select Installation Directory"}));
  EXPECT_EQ(steps[2].line, 5);
  // Inside quotes a doubled quote stands for one and a backslash for itself, while a # after the
  // closing quote starts a comment.
  EXPECT_EQ(steps[2].words, (std::vector<std::string>{"1280", "C:\\VNDRL\\A \"B\""}));
  EXPECT_EQ(steps[3].words, (std::vector<std::string>{"id", "1"}));
  EXPECT_EQ(steps[5].command, "key");
  EXPECT_EQ(steps[6].words, (std::vector<std::string>{"Vandrel"}));
}

TEST(ScriptTest, ABadLineStopsTheParseWithItsNumber) {
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"wait window \"A\"\nprss \"OK\"\n", "line 2: unknown command 'prss'"},
      {"type 10 \"unterminated\n", "line 1: unterminated quoted text"},
      {"timeout soon\n", "line 1: timeout needs a number of seconds"},
      {"\n\nwait for \"x\"\n", "line 3: wait needs"},
      {"reply maybe\n", "line 1: reply needs"},
      {"press\n", "line 1: wrong number of arguments for 'press'"},
      {"post OK\n", "line 1: post needs a number"},
      {"click 5\n", "line 1: wrong number of arguments for 'click'"},
      {"focus here\n", "line 1: focus needs a control ID"},
      {"press id x\n", "line 1: press needs a number"},
      {"minimize now\n", "line 1: wrong number of arguments for 'minimize'"},
      {"wait window \"A\"\nkey Alt+\n", "line 2: unknown key 'Alt+'"},
      {"key F25\n", "line 1: unknown key 'F25'"},
      {"key Alt+xy\n", "line 1: unknown key 'Alt+xy'"},
      {"open\n", "line 1: wrong number of arguments for 'open'"},
  };
  for (const Case& c : cases) {
    std::vector<Step> steps;
    std::string error;
    EXPECT_FALSE(parseScript(c.script, &steps, &error)) << c.script;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error;
  }
}

}  // namespace
