// The desktop on a real X server: an Xvfb of the test's own and a double
// click from xdotool, as a person gives it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "e2e/fixture.h"
#include "e2e/x11_screen.h"
#include "os2/wp.h"
#include "support/xvfb.h"

namespace {

class DesktopX11 : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    if (std::string skip = startXServerWithInput(xvfb_, "1024x768x24"); !skip.empty()) GTEST_SKIP() << skip;
  }

  Xvfb xvfb_;
};

TEST_F(DesktopX11, ADoubleClickOrEnterOnTheFolderOpensIt) {
  std::filesystem::create_directories(prefix() + "/desktop");
  ASSERT_NE(
      WinCreateObject("WPFolder", "Vandrel", "OBJECTID=<WP_VNDFOLDER>", "<WP_DESKTOP>", CO_UPDATEIFEXISTS),
      NULLHANDLE);
  InstallerOptions options;
  options.program = toolPath("desktop");
  options.hostDirectory = prefix();
  options.x11Display = xvfb_.display();
  StartedInstaller viewer = startInstaller(options);
  unsigned long window = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!(window = findXWindow(xvfb_.display(), "")) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_NE(window, 0u) << "no X window";
  Picture desktop;
  std::string why;
  ASSERT_TRUE(grabSettled(xvfb_.display(), window, &desktop, &why)) << why;

  // The first icon's place: the top left cell, the folder above its title.
  ASSERT_EQ(xdo(xvfb_.display(), {"mousemove", "--window", std::to_string(window), "56", "28", "click",
                                  "--repeat", "2", "--delay", "80", "1"}),
            0);
  bool opened = waitForText(viewer.transcriptPath, "shown \"Vandrel\"", 30);
  // Alt+F4 closes it; a click selects the icon and Enter opens it again.
  bool closedAndOpened = opened && xdo(xvfb_.display(), {"key", "alt+F4"}) == 0 &&
                         waitForText(viewer.transcriptPath, "destroyed \"Vandrel\"", 30) &&
                         xdo(xvfb_.display(), {"mousemove", "--window", std::to_string(window), "56", "28",
                                               "click", "1"}) == 0 &&
                         xdo(xvfb_.display(), {"key", "Return"}) == 0 &&
                         waitForText(viewer.transcriptPath, "destroyed \"Vandrel\"\nshown \"Vandrel\"", 30);
  InstallerRun run = stopProgram(viewer, 30);
  EXPECT_TRUE(opened) << run.transcript << run.errors;
  EXPECT_TRUE(closedAndOpened) << run.transcript << run.errors;
  EXPECT_EQ(run.status, 0) << run.errors;
}

}  // namespace
