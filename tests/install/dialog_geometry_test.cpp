// The installer's dialogs and message boxes as a person sees them on the
// 1024 x 768 screen: every title whole and uncovered, every text of every
// control inside its control and its window. With OS2_GEOMETRY_SNAPSHOTS set
// to a directory, each screen checked is also written there as a PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "any_driver.h"
#include "install/main.h"
#include "install/resource.h"
#include "install/resources/dialogs.h"
#include "install/resources/resources.h"
#include "os2/drivers/keys.h"
#include "os2/gpi/png_writer.h"
#include "os2/gpi/screen.h"
#include "os2/os2.h"
#include "os2/pm/desktop_view.h"
#include "os2/pm/legibility.h"
#include "os2/pm/paint.h"
#include "os2/pm/queue.h"
#include "os2/pm/windows.h"

namespace {

class DialogGeometryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hab_ = initializeWithAnyDriver();
    ASSERT_NE(hab_, NULLHANDLE);
    hmq_ = WinCreateMsgQueue(hab_, 0);
    registerInstallerResources();
  }
  void TearDown() override {
    WinDestroyMsgQueue(hmq_);
    WinTerminate(hab_);
  }

  static void snapshot(const std::string& name) {
    const char* dir = std::getenv("OS2_GEOMETRY_SNAPSHOTS");
    if (!dir) return;
    std::string error;
    EXPECT_TRUE(os2::gpi::writePng(os2::gpi::desktopScreen(), std::string(dir) + "/" + name + ".png", &error))
        << error;
  }

  HAB hab_ = NULLHANDLE;
  HMQ hmq_ = NULLHANDLE;
};

// The texts the installer puts into its dialogs at run time.
struct RunTimeTexts {
  const char* title;
  std::vector<std::pair<ULONG, const char*>> items;
};

RECTL lastRibbon{};  // in the slider's coordinates

MRESULT plainDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) {
    auto* texts = static_cast<const RunTimeTexts*>(PVOIDFROMMP(mp2));
    if (texts->title) WinSetWindowText(hwnd, texts->title);
    for (auto& [id, text] : texts->items) WinSetDlgItemText(hwnd, id, text);
    return MRFROMSHORT(FALSE);
  }
  if (msg == WM_DRAWITEM) {  // the status dialog's blue ribbon
    auto* item = static_cast<POWNERITEM>(PVOIDFROMMP(mp2));
    if (item->idItem != SDA_RIBBONSTRIP) return MRFROMSHORT(FALSE);
    WinFillRect(item->hps, &item->rclItem, CLR_BLUE);
    lastRibbon = item->rclItem;
    return MRFROMSHORT(TRUE);
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// The main window takes its size from its logo at run time (the cases
// below begin with it): two and a half
// times as wide (at most 630 pixels), the logo's height inside the frame.
void sizeLikeTheMainWindow(HWND hwnd) {
  WinLoadMenu(hwnd, NULLHANDLE, ID_MAINMENU);
  HBITMAP logo = HBITMAP(LONGFROMMR(WinSendDlgItemMsg(hwnd, IDB_LOGO, SM_QUERYHANDLE, MPVOID, MPVOID)));
  BITMAPINFOHEADER info = {};
  info.cbFix = sizeof info;
  GpiQueryBitmapParameters(logo, &info);
  RECTL rect = {0, 0, LONG(info.cx), LONG(info.cy)};
  WinCalcFrameRect(hwnd, &rect, FALSE);
  WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, std::min<LONG>(630, LONG(info.cx) * 5 / 2), rect.yTop, SWP_SIZE);
  rclWorkArea = {rect.xRight, 0, rect.xRight * 5 / 2, rect.yTop};  // where the other dialogs are centred
}

std::string joined(const std::vector<std::string>& faults) {
  std::string all;
  for (const std::string& fault : faults) all += "\n  " + fault;
  return all;
}

TEST_F(DialogGeometryTest, EveryDialogShowsItsTitleAndAllItsTexts) {
  struct Case {
    const char* name;
    ULONG id;
    RunTimeTexts texts;
  };
  const Case cases[] = {
      {"main", IDD_MAIN, {"Vandrel for OS/2 Installation", {}}},
      {"sourcepath", IDD_SOURCEPATH, {nullptr, {{IDC_SOURCEPATH, "D:\\"}}}},
      {"installpath", IDD_INSTALLPATH, {nullptr, {{IDC_INSTALLPATH, "C:\\VNDRL"}}}},
      {"about", IDD_ABOUT, {}},
      {"plswait", IDD_PLSWAIT, {nullptr, {}}},
      {"status",
       IDD_STATUS,
       {nullptr, {{IDT_STATUS, "Creating Directory C:\\VNDRL\\DATA"}, {IDT_PERCENT, "100%"}}}},
      {"status-installing",
       IDD_STATUS,
       {nullptr, {{IDT_STATUS, "Installing VANDREL.EXE"}, {IDT_PERCENT, "57%"}}}},
  };
  for (const Case& c : cases) {
    // The About box's own procedure places its logo and sets its texts.
    PFNWP proc = c.id == IDD_ABOUT ? AboutDlgProc : plainDlgProc;
    HWND dialog =
        WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, proc, NULLHANDLE, c.id, const_cast<RunTimeTexts*>(&c.texts));
    ASSERT_NE(dialog, NULLHANDLE) << c.name;
    if (c.id == IDD_MAIN) sizeLikeTheMainWindow(dialog);
    if (std::string(c.name) == "status-installing")  // 57 % of the 200 pixels
      WinSendDlgItemMsg(dialog, IDC_PROGRESS, SLM_SETSLIDERINFO,
                        MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE), MPFROMSHORT(114));
    os2::pm::paintDirty(os2::pm::currentTid());
    snapshot(c.name);
    std::vector<std::string> faults = pmtest::legibilityFaults(dialog);
    EXPECT_TRUE(faults.empty()) << c.name << ":" << joined(faults);
    WinDestroyWindow(dialog);
  }
}

// The screen once the box's thread has painted it: the same pixels twice, a
// little while apart.
void waitUntilPainted() {
  uint64_t last = 0;
  for (int i = 0; i < 200; ++i) {
    uint64_t sum = 0;
    os2::gpi::desktopScreen().read([&](const uint32_t* pixels, LONG width, LONG height, size_t stride) {
      for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x) sum = sum * 31 + pixels[size_t(y) * stride + size_t(x)];
    });
    if (i > 0 && sum == last) return;
    last = sum;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The percentage shares the slider's lowest rows: wherever the arm is, it
// shows whole, its black lower edge from side to side included.
TEST_F(DialogGeometryTest, TheStatusDialogsArmShowsWholeAboveThePercentage) {
  const RunTimeTexts texts{nullptr, {{IDT_PERCENT, "50%"}}};
  HWND dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, plainDlgProc, NULLHANDLE, IDD_STATUS,
                           const_cast<RunTimeTexts*>(&texts));
  ASSERT_NE(dialog, NULLHANDLE);
  HWND slider = WinWindowFromID(dialog, IDC_PROGRESS);
  SWP percent, progress;
  WinQueryWindowPos(WinWindowFromID(dialog, IDT_PERCENT), &percent);
  WinQueryWindowPos(slider, &progress);
  ASSERT_LT(progress.y, percent.y + percent.cy) << "the test needs the rows they share";
  WinShowWindow(dialog, TRUE);
  for (SHORT at : {5, 95, 100, 105, 200}) {
    SCOPED_TRACE(at);
    WinSendMsg(slider, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE),
               MPFROMSHORT(at));
    lastRibbon = {};
    WinInvalidateRect(dialog, nullptr, TRUE);
    os2::pm::paintDirty(os2::pm::currentTid());
    ASSERT_EQ(lastRibbon.xRight - lastRibbon.xLeft, at);
    POINTL origin = os2::pm::screenOriginOf(slider);
    const LONG middle = (lastRibbon.yBottom + lastRibbon.yTop) / 2;
    const LONG arm = lastRibbon.xLeft + at;  // the ribbon starts at the home end
    const os2::gpi::Screen& screen = os2::gpi::desktopScreen();
    for (LONG x = arm - 4; x < arm + 4; ++x)
      EXPECT_EQ(screen.pixel(origin.x + x, origin.y + middle - 8), 0x000000u) << x - arm;
  }
  WinDestroyWindow(dialog);
}

TEST_F(DialogGeometryTest, EveryMessageBoxShowsItsTitleTextAndButtons) {
  struct Case {
    const char* name;
    const char* title;
    const char* text;
    ULONG style;
  };
  const Case cases[] = {
      {"box-warning", "Warning", "The specified path does not exist, would you like to create it?",
       MB_YESNO | MB_ICONEXCLAMATION},
      {"box-badpath", "Bad Path",
       "The specified path does not contain installation files, please enter another.",
       MB_YESNO | MB_ICONEXCLAMATION},
      {"box-abort", "Download in Progress", "Are you sure you want to abort?", MB_YESNO},
      {"box-information", "Information...", "Installation of Vandrel for OS/2 completed successfully!",
       MB_OK | MB_NOICON | MB_APPLMODAL},
      {"box-error", "Error", "Error 5 creating directory 'C:\\VNDRL\\DATA'", MB_OK | MB_ERROR},
      {"box-failed", "Information...", "Error 112 installing Vandrel for OS/2", MB_OK | MB_NOICON},
      {"box-moveable", "Information...", "3 files", MB_OK | MB_MOVEABLE},
      {"box-insert", "Information...", "Insert disc in CDROM Drive", MB_OK | MB_INFORMATION},
      {"box-question", "Verify", "Go on?", MB_YESNO | MB_ICONQUESTION},
  };
  for (const Case& c : cases) {
    std::vector<std::string> faults;
    std::thread user([&] {
      HWND box = NULLHANDLE;
      for (int i = 0; i < 500 && !box; ++i) {
        for (auto& w : os2::pm::desktopView().windows())
          if (w.className == "messagebox" && w.visible) box = w.hwnd;
        if (!box) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (!box) {
        faults.push_back("no box");
        return;
      }
      waitUntilPainted();
      snapshot(c.name);
      faults = pmtest::legibilityFaults(box);
      os2::drivers::KeyStroke enter;
      os2::drivers::keyNamed("Enter", &enter);
      os2::pm::desktopView().deliver(box, WM_CHAR, enter.mp1(), enter.mp2(), std::chrono::seconds(5));
    });
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, c.text, c.title, 0, c.style);
    user.join();
    EXPECT_TRUE(faults.empty()) << c.name << ":" << joined(faults);
  }
}

}  // namespace
