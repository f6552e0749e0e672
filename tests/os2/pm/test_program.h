// The tests' own small PM program: its dialogs, registered as the program's
// resources, and helpers that play the user from another thread.
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "os2/drivers/keys.h"
#include "os2/os2.h"
#include "os2/pm/desktop_view.h"

namespace pmtest {

enum : ULONG {
  IDD_ASK = 100,
  IDD_CHILD = 101,
  IDC_ENTRY = 10,
  IDC_HIDDEN = 30,
  IDC_SLIDER = 40,
  IDT_PERCENT = 50,
};

inline const SLDCDATA kSliderData = {sizeof(SLDCDATA), 201, 0, 201, 0};

inline const DLGITEMDEF kAskItems[] = {
    {WC_ENTRYFIELD, "", 0x8003000C, 56, 20, 112, 8, IDC_ENTRY, nullptr},
    {WC_STATIC, "~Path", 0x80010001, 5, 20, 48, 8, 60, nullptr},
    {WC_BUTTON, "~Install", 0x80020400, 83, 3, 35, 12, DID_OK, nullptr},
    {WC_BUTTON, "~Cancel", 0x80020000, 125, 3, 35, 12, DID_CANCEL, nullptr},
    {WC_BUTTON, "~Abort", 0x0800, 10, 3, 35, 12, IDC_HIDDEN, nullptr},
    {WC_SLIDER, "", 0x800301C8, 1, 32, 167, 16, IDC_SLIDER, &kSliderData},
    {WC_STATIC, "0%", 0x80010501, 72, 50, 25, 8, IDT_PERCENT, nullptr},
};
inline const DLGDEF kAsk = {
    IDD_ASK, "Test Dialog", 0x94000080, FCF_TITLEBAR | FCF_SYSMENU, 20, 20, 173, 70, "8.Helv", 437,
    7,       kAskItems};

inline const DLGITEMDEF kChildItems[] = {
    {WC_BUTTON, "OK", 0x80020400, 10, 3, 35, 12, DID_OK, nullptr},
};
inline const DLGDEF kChild = {
    IDD_CHILD, "Child Dialog", 0x94000080, FCF_TITLEBAR, 30, 30, 80, 40, "8.Helv", 437, 1, kChildItems};

inline void registerTestResources() {
  static const RESOURCEDEF resources[] = {
      {RT_DIALOG, IDD_ASK, &kAsk, sizeof kAsk},
      {RT_DIALOG, IDD_CHILD, &kChild, sizeof kChild},
  };
  WinRegisterResources(NULLHANDLE, resources, 2);
}

// The visible frame or dialog with this title, waiting up to five seconds.
inline HWND waitForWindow(const std::string& title) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    for (auto& w : os2::pm::desktopView().windows()) {
      if ((w.frameLike || w.className == "messagebox") && w.visible && w.text == title) {
        return w.hwnd;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return NULLHANDLE;
}

// Waits up to five seconds until the control `id` of `parent` reads `text`.
inline bool waitForControlText(HWND parent, ULONG id, const std::string& text) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    for (auto& w : os2::pm::desktopView().windows()) {
      if (w.parent == parent && w.id == id && w.text == text) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Gives a window a key, as the keyboard would, and waits until it is handled.
inline bool pressKey(HWND hwnd, const std::string& name) {
  os2::drivers::KeyStroke key;
  if (!os2::drivers::keyNamed(name, &key)) return false;
  return os2::pm::desktopView().deliver(hwnd, WM_CHAR, key.mp1(), key.mp2(), std::chrono::seconds(5));
}

inline bool clickAt(HWND hwnd, LONG x, LONG y) {
  auto& view = os2::pm::desktopView();
  return view.deliver(hwnd, WM_BUTTON1DOWN, MPFROM2SHORT(x, y), nullptr, std::chrono::seconds(5)) &&
         view.deliver(hwnd, WM_BUTTON1UP, MPFROM2SHORT(x, y), nullptr, std::chrono::seconds(5));
}

}  // namespace pmtest
