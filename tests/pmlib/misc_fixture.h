// The window helpers' test fixture: a window standing for the dialog, real
// controls in it, and a recording class that logs what a control is sent.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "os2/pm/pm_fixture.h"
#include "os2/win.h"

namespace pmlibtest {

// A message as a window of the recording class received it.
struct Received {
  ULONG id;
  ULONG msg;
  ULONG mp1;
  ULONG mp2;
  bool operator==(const Received&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Received& r) {
  return out << "{id " << r.id << ", msg 0x" << std::hex << r.msg << ", 0x" << r.mp1 << ", 0x" << r.mp2
             << std::dec << "}";
}

inline std::vector<Received> received;
inline HWND focusChainAnswer = NULLHANDLE;  // what a recorder answers to WM_QUERYFOCUSCHAIN

// Records the messages that the helpers send to a control, and answers as a
// window that has nothing of its own to do.
inline MRESULT recorderProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case LM_QUERYSELECTION:
    case LM_QUERYITEMTEXT:
    case LM_SELECTITEM:
    case LM_INSERTITEM:
    case EM_SETTEXTLIMIT:
    case BM_SETCHECK:
    case SBM_SETPOS:
    case SBM_SETSCROLLBAR:
    case WM_SETICON:
    case WM_UPDATEFRAME:
    case WM_COMMAND:
      received.push_back({WinQueryWindowUShort(hwnd, QWS_ID), msg, LONGFROMMP(mp1), LONGFROMMP(mp2)});
      return MRFROMLONG(msg == LM_QUERYSELECTION ? ULONG(USHORT(LIT_NONE)) : 0);
    case WM_QUERYFOCUSCHAIN:
      received.push_back({WinQueryWindowUShort(hwnd, QWS_ID), msg, LONGFROMMP(mp1), LONGFROMMP(mp2)});
      return MRFROMLONG(focusChainAnswer ? focusChainAnswer : hwnd);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

inline constexpr PCSZ kRecorder = "PmlibRecorder";

// A visible window of 300 x 200 on the desktop stands for the dialog; tests
// put real controls or recorders into it.
class MiscTest : public pmtest::PmTest {
 protected:
  void SetUp() override {
    PmTest::SetUp();
    ASSERT_TRUE(WinRegisterClass(hab_, kRecorder, recorderProc, 0, 0));
    dialog = WinCreateWindow(HWND_DESKTOP, kRecorder, "", WS_VISIBLE, 0, 0, 300, 200, NULLHANDLE, HWND_TOP, 1,
                             nullptr, nullptr);
    ASSERT_NE(dialog, NULLHANDLE);
    received.clear();
    focusChainAnswer = NULLHANDLE;
  }
  void TearDown() override {
    WinDestroyWindow(dialog);
    PmTest::TearDown();
  }

  HWND control(PCSZ windowClass, ULONG id, ULONG style = 0, LONG x = 0, LONG y = 0, LONG cx = 50,
               LONG cy = 20) {
    HWND hwnd = WinCreateWindow(dialog, windowClass, "", WS_VISIBLE | style, x, y, cx, cy, dialog, HWND_TOP,
                                id, nullptr, nullptr);
    EXPECT_NE(hwnd, NULLHANDLE) << id;
    return hwnd;
  }
  HWND recorder(ULONG id) { return control(kRecorder, id); }

  std::string text(ULONG id) {
    char buffer[512] = "";
    WinQueryDlgItemText(dialog, id, sizeof buffer, buffer);
    return buffer;
  }

  static SWP where(HWND hwnd) {
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    return swp;
  }

  HWND dialog = NULLHANDLE;
};

}  // namespace pmlibtest
