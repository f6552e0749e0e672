// Two threads with a queue each: a worker posts progress to a dialog of the
// main thread, shows a message box of its own while the main thread runs the
// dialog modally, and dismisses the dialog from its side.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "pm_fixture.h"
#include "test_program.h"

namespace {

using namespace pmtest;

constexpr ULONG WMU_PROGRESS = WM_USER + 2;

std::thread worker;
std::atomic<ULONG> workerReply{0};
std::atomic<BOOL> dismissedFromWorker{FALSE};

void work(HWND dialog) {
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  for (ULONG percent = 0; percent <= 100; percent += 25)
    WinPostMsg(dialog, WMU_PROGRESS, MPFROMLONG(percent), nullptr);
  workerReply = WinMessageBox(HWND_DESKTOP, dialog, "Insert disc in CDROM Drive", "Worker", 0, MB_OKCANCEL);
  dismissedFromWorker = WinDismissDlg(dialog, TRUE);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
}

MRESULT statusDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      worker = std::thread(work, hwnd);
      return MRFROMSHORT(FALSE);
    case WMU_PROGRESS: {
      char text[16];
      std::snprintf(text, sizeof text, "%u%%", unsigned(LONGFROMMP(mp1)));
      WinSetDlgItemText(hwnd, IDT_PERCENT, text);
      WinSendDlgItemMsg(hwnd, IDC_SLIDER, SLM_SETSLIDERINFO,
                        MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE),
                        MPFROMSHORT(2 * LONGFROMMP(mp1)));
      return nullptr;
    }
    case WM_COMMAND:
      return nullptr;  // only the worker ends this dialog
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

class ThreadsTest : public PmTest {
 protected:
  void SetUp() override {
    PmTest::SetUp();
    registerTestResources();
  }
};

TEST_F(ThreadsTest, AWorkerReportsAsksAndEndsTheMainThreadsDialog) {
  std::atomic<BOOL> ownerEnabled{TRUE};
  std::atomic<bool> sawAllProgress{false};
  std::thread user([&] {
    HWND box = waitForWindow("Worker");
    HWND dialog = waitForWindow("Test Dialog");
    // The box shows before its modal loop disables the owner: wait (bounded)
    // for the owner to be disabled rather than look once.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((ownerEnabled = WinIsWindowEnabled(dialog)) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Keys go where the focus is: until the box's button has it, the box
    // itself does, and an Esc meant for the dialog would answer the box.
    while (WinQueryWindow(WinQueryFocus(HWND_DESKTOP), QW_PARENT) != box &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The worker posted its progress before it asked; answering only once the
    // last post is shown keeps the dialog from ending with posts still queued.
    sawAllProgress = waitForControlText(dialog, IDT_PERCENT, "100%");
    // Enter and Esc in the dialog change nothing while the worker runs.
    pressKey(dialog, "Esc");
    clickAt(WinWindowFromID(box, MBID_OK), 1, 1);
  });
  ULONG result = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, statusDlgProc, NULLHANDLE, IDD_ASK, nullptr);
  worker.join();
  user.join();
  EXPECT_EQ(result, ULONG(TRUE));
  EXPECT_EQ(workerReply.load(), ULONG(MBID_OK));
  EXPECT_TRUE(dismissedFromWorker.load());
  EXPECT_TRUE(sawAllProgress.load());
  EXPECT_FALSE(ownerEnabled.load());  // the worker's box is modal for its owner on the other thread
  std::vector<std::string> lines = Recorder::instance().take();
  auto at = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) - lines.begin();
  };
  std::string transcript;
  for (const std::string& line : lines) transcript += line + "\n";
  ASSERT_LT(size_t(at("text \"Test Dialog\" 50 \"100%\"")), lines.size()) << transcript;
  EXPECT_LT(at("shown \"Test Dialog\""), at("text \"Test Dialog\" 50 \"25%\""));
  EXPECT_LT(at("text \"Test Dialog\" 50 \"75%\""), at("text \"Test Dialog\" 50 \"100%\""));
  EXPECT_LT(at("msgbox \"Worker\" \"Insert disc in CDROM Drive\" 0x0001"), at("reply \"Worker\" ok"));
  EXPECT_LT(at("reply \"Worker\" ok"), at("destroyed \"Test Dialog\""));
}

}  // namespace
