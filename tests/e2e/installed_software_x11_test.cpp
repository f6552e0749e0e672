// The "Installed Software" window on a real X server, as a person uses it
// with the mouse and the keyboard (xdotool on the test's own Xvfb): the
// object opened by a double click, a line selected by a click, Verify from
// its pop-up menu, Remove from the menu bar answered No with Enter and Yes
// from the keyboard.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "e2e/fixture.h"
#include "e2e/x11_screen.h"
#include "support/xvfb.h"

namespace {

std::string demoMedium() {
  const char* bin = std::getenv("OS2_TEST_BIN_DIR");
  return std::string(bin ? bin : "build/bin") + "/../media/demo";
}

// Until the file holds the text `times` times, for at most 30 s.
bool waitForTimes(const std::string& path, const std::string& text, size_t times) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    const std::string all = readHost(path);
    size_t found = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++found;
    if (found >= times) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

class InstalledSoftwareX11 : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    if (std::string skip = startXServerWithInput(xvfb_, "1024x768x24"); !skip.empty()) GTEST_SKIP() << skip;
  }

  // Moves to the point of the X window (from its top left) and clicks there.
  bool clickAt(unsigned long window, int x, int y, const std::string& button = "1", int times = 1) {
    return xdo(xvfb_.display(),
               {"mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y),
                "click", "--repeat", std::to_string(times), "--delay", "80", button}) == 0;
  }
  bool key(const std::string& name) { return xdo(xvfb_.display(), {"key", name}) == 0; }

  Xvfb xvfb_;
};

TEST_F(InstalledSoftwareX11, ListVerifyAndRemoveWithItsConfirmationByMouseAndKeyboard) {
  writeDriveMap("D: " + demoMedium() + "\n");
  ASSERT_EQ(runScript(acceptDefaults(kSuccess), {}, demoMedium()).status, 0);
  InstallerOptions options;
  options.program = toolPath("desktop");
  options.hostDirectory = prefix();
  options.x11Display = xvfb_.display();
  StartedInstaller desktop = startInstaller(options);
  unsigned long window = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!(window = findXWindow(xvfb_.display(), "")) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_NE(window, 0u) << "no X window";
  Picture screen;
  std::string why;
  ASSERT_TRUE(grabSettled(xvfb_.display(), window, &screen, &why)) << why;
  const std::string& transcript = desktop.transcriptPath;

  // The second icon of the top row; the window opens at (160, 80) from the
  // top left, its menu bar and the list's heading above the first line.
  bool opened =
      clickAt(window, 152, 28, "1", 2) && waitForText(transcript, "shown \"Installed Software\"", 30);
  Picture list;
  bool selected = opened && clickAt(window, 400, 154) && grabSettled(xvfb_.display(), window, &list, &why);
  // X's button 3 is PM's button 2: the line's pop-up menu, whose first item is Verify.
  bool verified = selected && clickAt(window, 400, 154, "3") && clickAt(window, 420, 166) &&
                  waitForText(transcript, "shown \"Verify VNDRL\"", 30) && key("alt+F4") &&
                  waitForText(transcript, "destroyed \"Verify VNDRL\"", 30);
  // Remove... on the menu bar; Enter gives the default answer, No.
  bool refused = verified && clickAt(window, 258, 114) &&
                 waitForText(transcript, "msgbox \"Remove VNDRL\"", 30) && key("Return") &&
                 waitForText(transcript, "reply \"Remove VNDRL\" no", 30);
  bool removed = refused && key("Delete") && waitForTimes(transcript, "msgbox \"Remove VNDRL\"", 2) &&
                 key("shift+Tab") && key("Return") && waitForText(transcript, "shown \"Removed VNDRL\"", 30);
  Picture after;
  if (removed) grabSettled(xvfb_.display(), window, &after, &why);
  InstallerRun run = stopProgram(desktop, 30);
  EXPECT_TRUE(opened) << run.transcript << run.errors;
  EXPECT_TRUE(selected && verified) << run.transcript << run.errors;
  EXPECT_TRUE(refused) << run.transcript << run.errors;
  ASSERT_TRUE(removed) << run.transcript << run.errors;

  // The line clicked is drawn selected, in the desktop's selection colour.
  int navy = 0;
  for (int x = 170; x < 750; ++x) navy += list.at(x, 154) == 0x000080;
  EXPECT_GT(navy, 400) << "the selected line";
  EXPECT_TRUE(contains(run.transcript, "reply \"Remove VNDRL\" yes\n")) << run.transcript;
  EXPECT_FALSE(hostExists(installed("VANDREL.EXE")));
  EXPECT_FALSE(hostExists(hostC("VNDRL")));
  // The last record gone, the object goes from the desktop: its icon's place is the desktop's colour.
  int teal = 0;
  for (int y = 10; y < 45; ++y)
    for (int x = 130; x < 175; ++x) teal += after.at(x, y) == 0x008080;
  EXPECT_EQ(teal, 45 * 35) << "the Installed Software icon is still there";
}

}  // namespace
