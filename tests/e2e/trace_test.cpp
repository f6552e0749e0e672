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
    unsetenv("OS2_DEBUG");
    InstallerTest::TearDown();
  }

  InstallerRun InstallWith(const char* debug) {
    if (debug) setenv("OS2_DEBUG", debug, 1);
    medium_.Put("README", "read me\r\n");
    medium_.Script("[SETTINGS]\nRequiredSpace=1\n[BASE]\nREADME=\n");
    return Run(AcceptDefaults(kSuccess));
  }

  // The lines of the trace that are of `room`.
  static int LinesOf(const std::string& errors, const std::string& room) {
    std::istringstream in(errors);
    int count = 0;
    for (std::string line; std::getline(in, line);) count += line.rfind("os2 " + room + " [", 0) == 0;
    return count;
  }
};

TEST_F(Trace, DosShowsTheControlProgramCallsOfAnInstallation) {
  InstallerRun run = InstallWith("dos");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(Contains(run.errors, "DosCreateDir(\"C:\\VNDRL\", NULL) = 0")) << run.errors;
  EXPECT_TRUE(Contains(run.errors, "DosCopy(\"D:\\README\", \"C:\\VNDRL\\README\", 1) = 0")) << run.errors;
  EXPECT_TRUE(Contains(run.errors, "DosQueryPathInfo(\"C:\\VNDRL\", 1, ")) << run.errors;
  EXPECT_EQ(LinesOf(run.errors, "pm"), 0);
}

TEST_F(Trace, RoomsAreChosenByName) {
  InstallerRun run = InstallWith("pm,driver");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_GT(LinesOf(run.errors, "pm"), 0) << run.errors;
  EXPECT_TRUE(Contains(run.errors, "WinDlgBox(")) << run.errors;
  EXPECT_GT(LinesOf(run.errors, "driver"), 0) << run.errors;
  EXPECT_EQ(LinesOf(run.errors, "dos"), 0);
}

TEST_F(Trace, UnsetTracesNothing) {
  InstallerRun run = InstallWith(nullptr);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_FALSE(Contains(run.errors, "os2 ")) << run.errors;
}

}  // namespace
