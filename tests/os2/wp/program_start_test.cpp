// Program objects: the parameters a started program gets, and which path is the system editor.
#include "os2/wp/program_start.h"

#include <gtest/gtest.h>

namespace {

using os2::wp::isSystemEditor;
using os2::wp::splitParameters;
using Words = std::vector<std::string>;

TEST(ProgramStartTest, ParametersSplitAtBlanksWithQuotesKeepingThem) {
  struct Case {
    const char* parameters;
    Words words;
  };
  const Case cases[] = {
      {"", {}},
      {"README", {"README"}},
      {"  /d   C:\\LOG.TXT ", {"/d", "C:\\LOG.TXT"}},
      {"\"C:\\MY FILES\\A B.TXT\" -x", {"C:\\MY FILES\\A B.TXT", "-x"}},
      {"a\"b c\"d", {"ab cd"}},
      {"\"\" x", {"", "x"}},
      {"$(rm -rf x);|&", {"$(rm", "-rf", "x);|&"}},  // no shell: words as they stand
  };
  for (const Case& c : cases) EXPECT_EQ(splitParameters(c.parameters), c.words) << c.parameters;
}

TEST(ProgramStartTest, TheSystemEditorByItsName) {
  EXPECT_TRUE(isSystemEditor("C:\\OS2\\E.EXE"));
  EXPECT_TRUE(isSystemEditor("d:/os2/e.exe"));
  EXPECT_FALSE(isSystemEditor("C:\\OS2\\EE.EXE"));
  EXPECT_FALSE(isSystemEditor("C:\\VNDRL\\VANDREL.EXE"));
}

}  // namespace
