// Static controls: a bitmap static shows its resource and hands out its
// HBITMAP; a broken bitmap resource gives no handle, not a crash.
#include <vector>

#include "os2/gpi/font.h"
#include "os2/gpi/screen.h"
#include "os2/pm/fonts.h"
#include "os2/pm/mnemonic.h"
#include "os2/pm/paint.h"
#include "os2/pm/tree.h"
#include "pm_fixture.h"

namespace {

using os2::pm::Locked;
using pmtest::PmTest;

// Low byte first, the order bitmap files use. Bits above the sixteenth are dropped, so put32 masks
// or shifts before it calls this.
void put16(std::vector<BYTE>& b, unsigned v) {
  b.push_back(BYTE(v));
  b.push_back(BYTE(v >> 8));
}
void put32(std::vector<BYTE>& b, unsigned v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// An uncompressed OS/2 2.x bitmap file of width x height, 8 bits a pixel.
std::vector<BYTE> bitmapFile(unsigned width, unsigned height) {
  // Bitmap rows are padded to a multiple of four bytes: a width of 249 gives rows of 252.
  unsigned row = (width + 3) & ~3u;
  // File header, info header and 256 palette entries of four bytes come before the pixels, which
  // puts them at 1102.
  unsigned bitsAt = 14 + 64 + 256 * 4;
  std::vector<BYTE> b;
  put16(b, 0x4D42);
  put32(b, bitsAt + row * height);
  put16(b, 0);
  put16(b, 0);
  put32(b, bitsAt);
  put32(b, 64);
  put32(b, width);
  put32(b, height);
  put16(b, 1);
  put16(b, 8);
  while (b.size() < 14 + 64) b.push_back(0);
  // A grey palette: entry i has i in its three colour bytes and zero in the fourth. The headers
  // must already be padded to 78 bytes, or the palette would start in the wrong place.
  for (unsigned i = 0; i < 256; ++i) put32(b, i * 0x010101);
  b.resize(b.size() + row * height, 0x80);
  return b;
}

class StaticTest : public PmTest {};

TEST_F(StaticTest, ABitmapStaticTakesTheBitmapsSizeAndGivesItsHandle) {
  static const std::vector<BYTE> logo = bitmapFile(249, 279);
  // Forty bytes end 26 bytes into the 64-byte info header: the size and depth can still be read,
  // but the palette and pixels are gone.
  static const std::vector<BYTE> broken(logo.begin(), logo.begin() + 40);
  // The template asks for 20 by 16, so a control of 249 by 279 can only have got its size from the
  // bitmap.
  static const DLGITEMDEF items[] = {
      {WC_STATIC, "#61456", 0x80010004, 0, 0, 20, 16, 61456, nullptr},
      {WC_STATIC, "#61457", 0x80010004, 0, 0, 20, 16, 61457, nullptr},
      {WC_STATIC, "#7", 0x80010004, 0, 0, 20, 16, 7, nullptr},  // no such resource
  };
  static const DLGDEF dialog = {300, "Logo", 0x94000280, FCF_TITLEBAR, 0, 0,
                                195, 80,     "8.Helv",   437,          3, items};
  static const RESOURCEDEF resources[] = {
      {RT_DIALOG, 300, &dialog, sizeof dialog},
      {RT_BITMAP, 61456, logo.data(), ULONG(logo.size())},
      {RT_BITMAP, 61457, broken.data(), ULONG(broken.size())},
  };
  ASSERT_TRUE(WinRegisterResources(NULLHANDLE, resources, 3));
  HWND hwnd = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, NULLHANDLE, 300, nullptr);
  // Two of the three statics have no usable bitmap, and the dialog must load all the same.
  ASSERT_NE(hwnd, NULLHANDLE);
  HBITMAP hbm = HBITMAP(LONGFROMMR(WinSendDlgItemMsg(hwnd, 61456, SM_QUERYHANDLE, nullptr, nullptr)));
  ASSERT_NE(hbm, NULLHANDLE);
  BITMAPINFOHEADER info{};
  ASSERT_TRUE(GpiQueryBitmapParameters(hbm, &info));
  EXPECT_EQ(info.cx, 249);
  EXPECT_EQ(info.cy, 279);
  SWP swp;
  WinQueryWindowPos(WinWindowFromID(hwnd, 61456), &swp);
  EXPECT_EQ(swp.cx, 249);
  EXPECT_EQ(swp.cy, 279);
  EXPECT_EQ(WinSendDlgItemMsg(hwnd, 61457, SM_QUERYHANDLE, nullptr, nullptr), nullptr);
  EXPECT_EQ(WinSendDlgItemMsg(hwnd, 7, SM_QUERYHANDLE, nullptr, nullptr), nullptr);
  WinDestroyWindow(hwnd);
  EXPECT_FALSE(GpiQueryBitmapParameters(hbm, &info));  // the static's bitmap went with it
}

// The letter after a tilde is underlined, in statics, buttons and menus
// alike; the text is otherwise drawn as without the tilde.
TEST_F(StaticTest, TheMnemonicLetterIsUnderlined) {
  struct Case {
    PCSZ cls;
    ULONG style;
    const char* marked;
    const char* plain;
  };
  const Case cases[] = {
      {WC_STATIC, SS_TEXT | DT_LEFT | DT_TOP, "~Path", "Path"},
      {WC_BUTTON, BS_PUSHBUTTON, "~Install", "Install"},
      {WC_BUTTON, BS_PUSHBUTTON, "E~xit", "Exit"},
  };
  auto font = os2::pm::fontNamed("8.Helv");
  ASSERT_TRUE(font);
  // With the frame at the desktop's origin, the children's positions serve below as screen
  // coordinates.
  HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "", WS_VISIBLE, 0, 0, 400, 100, NULLHANDLE, HWND_TOP,
                               1, nullptr, nullptr);
  for (const Case& c : cases) {
    HWND marked = WinCreateWindow(frame, c.cls, c.marked, WS_VISIBLE | c.style, 10, 10, 150, 30, frame,
                                  HWND_TOP, 2, nullptr, nullptr);
    HWND plain = WinCreateWindow(frame, c.cls, c.plain, WS_VISIBLE | c.style, 200, 10, 150, 30, frame,
                                 HWND_TOP, 3, nullptr, nullptr);
    for (HWND h : {marked, plain}) {
      // The lock lasts for one pass of the loop, so it is released before the repaint below.
      Locked tree;
      tree->find(h)->font = "8.Helv";
    }
    // The font was written straight into the tree, so the whole frame is invalidated and painted
    // here before any pixel is read.
    WinInvalidateRect(frame, nullptr, TRUE);
    os2::pm::paintDirty(os2::pm::currentTid());
    // Where the two differ, column by column: under the marked letter only.
    std::string shown = os2::pm::withoutMnemonic(c.marked);
    // The index counts in the text as shown, without tildes: 1 for "E~xit".
    size_t at = os2::pm::mnemonicIndex(c.marked);
    // Both start outside the columns 0 to 149. If nothing differs, the span checked last comes to
    // -1000 and the test fails there.
    LONG firstDiff = 1000, lastDiff = -1;
    for (LONG y = 10; y < 40; ++y) {
      for (LONG x = 0; x < 150; ++x) {
        uint32_t a = os2::gpi::desktopScreen().pixel(10 + x, y),
                 b = os2::gpi::desktopScreen().pixel(200 + x, y);
        if (a != b) {
          firstDiff = std::min(firstDiff, x);
          lastDiff = std::max(lastDiff, x);
        }
      }
    }
    // The plain text's first dark column is where both texts begin.
    LONG start = -1;
    // The scan stops after the first column with a pixel whose low byte is under 0x40.
    for (LONG x = 0; x < 150 && start < 0; ++x)
      for (LONG y = 10; y < 40; ++y)
        if ((os2::gpi::desktopScreen().pixel(200 + x, y) & 0xFF) < 0x40) start = x;
    // One column of slack on the left and two on the right: a letter 6 wide starting at column 20
    // allows differences from 19 to 27.
    LONG left = start + font->textWidth(shown.substr(0, at)) - 1;
    LONG right = left + font->textWidth(shown.substr(at, 1)) + 2;
    EXPECT_GE(firstDiff, left) << c.marked;
    EXPECT_LE(lastDiff, right) << c.marked;
    // The differing columns must span the letter's width, less one at most, so a stray dot does
    // not pass for an underline.
    EXPECT_GE(lastDiff - firstDiff + 1, font->textWidth(shown.substr(at, 1)) - 1) << c.marked;
    // The next case puts its controls in the same places with the same ids.
    WinDestroyWindow(marked);
    WinDestroyWindow(plain);
  }
  WinDestroyWindow(frame);
  EXPECT_EQ(os2::pm::mnemonicIndex("~~Tilde"), std::string::npos);  // "~~" shows a tilde and marks nothing
  // Shown as "A ~B C", where the C is at index 5; the doubled tilde counts as one character.
  EXPECT_EQ(os2::pm::mnemonicIndex("A ~~B ~C"), 5u);
}

}  // namespace
