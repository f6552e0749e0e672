// OS2_DEBUG: the platform calls of the named rooms, one line each on stderr.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "e2e/fixture.h"

namespace {

class Trace : public InstallerTest {
 protected:
  void TearDown() override {
    // The variable lives in the test process itself, so it is removed here, or the next test would
    // inherit the tracing.
    unsetenv("OS2_DEBUG");
    InstallerTest::TearDown();
  }

  // The variable must be set before runScript starts the installer. A null `debug` leaves the
  // environment alone, which is how the untraced case runs.
  InstallerRun installWith(const char* debug) {
    if (debug) setenv("OS2_DEBUG", debug, 1);
    medium_.put("README", "read me\r\n");
    medium_.script("[SETTINGS]\nRequiredSpace=1\n[BASE]\nREADME=\n");
    return runScript(acceptDefaults(kSuccess));
  }

  // The lines of the trace that are of `room`.
  static int linesOf(const std::string& errors, const std::string& room) {
    std::istringstream in(errors);
    int count = 0;
    // rfind with position 0 matches only at the start of the line, and the bool adds 0 or 1. The "
    // [" after the name keeps a room from matching a longer name that begins alike.
    for (std::string line; std::getline(in, line);) count += line.rfind("os2 " + room + " [", 0) == 0;
    return count;
  }
};

TEST_F(Trace, DosShowsTheControlProgramCallsOfAnInstallation) {
  InstallerRun run = installWith("dos");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(contains(run.errors, "DosCreateDir(\"C:\\VNDRL\", NULL) = 0")) << run.errors;
  EXPECT_TRUE(contains(run.errors, "DosCopy(\"D:\\README\", \"C:\\VNDRL\\README\", 1) = 0")) << run.errors;
  EXPECT_TRUE(contains(run.errors, "DosQueryPathInfo(\"C:\\VNDRL\", 1, ")) << run.errors;
  EXPECT_EQ(linesOf(run.errors, "pm"), 0);
}

TEST_F(Trace, RoomsAreChosenByName) {
  InstallerRun run = installWith("pm,driver");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_GT(linesOf(run.errors, "pm"), 0) << run.errors;
  EXPECT_TRUE(contains(run.errors, "WinDlgBox(")) << run.errors;
  EXPECT_GT(linesOf(run.errors, "driver"), 0) << run.errors;
  EXPECT_EQ(linesOf(run.errors, "dos"), 0);
}

TEST_F(Trace, UnsetTracesNothing) {
  InstallerRun run = installWith(nullptr);
  EXPECT_EQ(run.status, 0) << run.errors;
  // Looks for the prefix shared by the lines of every room, so no room needs naming.
  EXPECT_FALSE(contains(run.errors, "os2 ")) << run.errors;
}

}  // namespace
