// A request from the task list to come forward shows in the transcript and
// activates the frame.
#include <cstdlib>
#include <cstring>

#include "pm_fixture.h"
#include "support/temp_prefix.h"

namespace {

// Makes two frames, activates the front one and then asks for the back one through its switch list
// entry, checking the transcript line, the active window and the stacking order. The results are
// polled for with short sleeps, and neither loop dispatches messages here. The queue is destroyed
// before the anchor it was made with.
class ForegroundTest : public TempPrefix {
 protected:
  void SetUp() override {
    TempPrefix::SetUp();
    pmtest::Recorder::instance();
    hab_ = WinInitialize(0);
    hmq_ = WinCreateMsgQueue(hab_, 0);
  }
  void TearDown() override {
    WinDestroyMsgQueue(hmq_);
    WinTerminate(hab_);
    TempPrefix::TearDown();
  }
  HAB hab_ = NULLHANDLE;
  HMQ hmq_ = NULLHANDLE;
};

TEST_F(ForegroundTest, ASwitchRequestBringsTheFrameForward) {
  HWND back = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Back", WS_VISIBLE, 0, 0, 50, 50, NULLHANDLE, HWND_TOP,
                              1, nullptr, nullptr);
  HWND front = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Front", WS_VISIBLE, 0, 0, 50, 50, NULLHANDLE,
                               HWND_TOP, 2, nullptr, nullptr);
  WinSetActiveWindow(HWND_DESKTOP, front);
  SWCNTRL control{};
  control.hwnd = back;
  WinQueryWindowProcess(back, &control.idProcess, nullptr);
  control.uchVisibility = SWL_VISIBLE;
  control.fbJump = SWL_JUMPABLE;
  std::strcpy(control.szSwtitle, "Back In The List");
  HSWITCH entry = WinAddSwitchEntry(&control);
  ASSERT_NE(entry, NULLHANDLE);
  // Drops what creating and activating the frames recorded, so the first line seen below belongs
  // to the switch.
  pmtest::Recorder::instance().take();
  ASSERT_EQ(WinSwitchToProgram(entry), 0u);
  std::vector<std::string> lines;
  // take() empties the recorder, so the loop ends with the first batch that holds a line; 500
  // turns of 10 ms allow about five seconds.
  for (int i = 0; i < 500 && lines.empty(); ++i) {
    lines = pmtest::Recorder::instance().take();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(lines, std::vector<std::string>{"foreground \"Back\""});
  // Waited for separately, since the transcript line alone does not show that the frame is active
  // yet.
  for (int i = 0; i < 500 && WinQueryActiveWindow(HWND_DESKTOP) != back; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), back);
  EXPECT_EQ(WinQueryWindow(front, QW_PREV), back);  // now above the other
  WinRemoveSwitchEntry(entry);
  WinDestroyWindow(front);
  WinDestroyWindow(back);
}

}  // namespace
