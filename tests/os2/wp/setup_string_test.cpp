// Parsing an object's setup string into keys and values.
#include "os2/wp/setup_string.h"

#include <gtest/gtest.h>

namespace {

using os2::wp::SetupKeys;

struct SetupCase {
  const char* setup;
  SetupKeys expected;
};

class SetupStringParses : public ::testing::TestWithParam<SetupCase> {};

TEST_P(SetupStringParses, IntoKeysAndValues) {
  EXPECT_EQ(os2::wp::parseSetupString(GetParam().setup), GetParam().expected) << GetParam().setup;
}

INSTANTIATE_TEST_SUITE_P(
    Strings, SetupStringParses,
    ::testing::Values(SetupCase{"OBJECTID=<WP_VNDFOLDER>", {{"OBJECTID", "<WP_VNDFOLDER>"}}},
                      SetupCase{"EXENAME=C:\\OS2\\E.EXE;PROGTYPE=PM;STARTUPDIR=C:\\VNDRL;PARAMETERS=README",
                                {{"EXENAME", "C:\\OS2\\E.EXE"},
                                 {"PROGTYPE", "PM"},
                                 {"STARTUPDIR", "C:\\VNDRL"},
                                 {"PARAMETERS", "README"}}},
                      // Values keep blanks, '%' and '=' as they stand; a closing semicolon is allowed.
                      SetupCase{"PARAMETERS=%* /x = y ;STARTUPDIR=C:\\Program Files;",
                                {{"PARAMETERS", "%* /x = y "}, {"STARTUPDIR", "C:\\Program Files"}}},
                      // Keys fold to upper case; the last value of a key wins.
                      SetupCase{"exename=a.exe; ExeName =b.exe", {{"EXENAME", "b.exe"}}},
                      SetupCase{"EMPTY=;;NOVALUE;=orphan", {{"EMPTY", ""}}}, SetupCase{"", {}}));

}  // namespace
