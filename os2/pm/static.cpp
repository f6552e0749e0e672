// Static controls: text (aligned, optionally word-wrapped), bitmaps, and the
// system's icons (SS_SYSICON, its text "#" and the SPTR_ value).
#include <algorithm>
#include <cstdlib>

#include "os2/gpi/handles.h"
#include "os2/gpi/services.h"
#include "os2/pm/classes.h"
#include "os2/pm/dialog.h"
#include "os2/pm/painter.h"
#include "os2/pm/pointer.h"
#include "os2/pm/resources.h"
#include "os2/pm/windows.h"

namespace os2::pm {
namespace {

// ownsBitmap is true only for a bitmap that onCreate loaded itself. A handle set through
// SM_SETHANDLE stays the caller's and is not removed here.
struct StaticData : ControlData {
  HBITMAP bitmap = NULLHANDLE;
  bool ownsBitmap = false;
  ~StaticData() override {
    if (ownsBitmap) os2::gpi::bitmaps().remove(bitmap);
  }
};

// The kind sits in the low seven bits of the style. SS_AUTOSIZE is masked out, so that a text with
// that flag still compares equal to SS_TEXT.
ULONG kind(HWND hwnd) { return WinQueryWindowULong(hwnd, QWL_STYLE) & 0x7F & ~SS_AUTOSIZE; }

// "#61456" names bitmap resource 61456 of the module the dialog comes from.
HBITMAP loadBitmap(const std::string& name) {
  // At least one character must follow the "#". Text that is no number parses as 0, so "#abc"
  // looks for ID 0.
  if (name.size() < 2 || name[0] != '#') return NULLHANDLE;
  ULONG id = ULONG(std::strtoul(name.c_str() + 1, nullptr, 10));
  const RESOURCEDEF* res = findResource(loadingModule(), RT_BITMAP, id);
  if (!res) return NULLHANDLE;
  std::string error;
  return os2::gpi::createBitmap({static_cast<const uint8_t*>(res->pData), res->cbData}, &error);
}

MRESULT onCreate(HWND hwnd) {
  if (kind(hwnd) != SS_BITMAP) return nullptr;
  auto* data = controlData<StaticData>(hwnd);
  data->bitmap = loadBitmap(windowText(hwnd));
  data->ownsBitmap = data->bitmap != NULLHANDLE;
  // The window takes the size of its bitmap; SWP_SIZE alone leaves the position as it is. When no
  // bitmap is found, the size stays.
  if (auto bitmap = os2::gpi::bitmaps().find(data->bitmap)) {
    WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, LONG(bitmap->width()), LONG(bitmap->height()), SWP_SIZE);
  }
  return nullptr;
}

void onPaint(HWND hwnd) {
  Painter painter(hwnd);
  if (!painter.ok()) return;
  ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
  if (kind(hwnd) == SS_BITMAP) {
    if (auto bitmap = os2::gpi::bitmaps().find(controlData<StaticData>(hwnd)->bitmap)) {
      painter.bitmap(*bitmap, {0, 0});
    }
    // Leaves before the fill below, so a bitmap control never paints the face colour, even when it
    // has no bitmap.
    return;
  }
  painter.fill(painter.bounds(), colour::kFace);
  if (kind(hwnd) == SS_SYSICON) {
    std::string name = windowText(hwnd);
    // The comparison adds 1 to skip a leading "#", so "#14" and "14" both give 14.
    HPOINTER icon = WinQuerySysPointer(
        HWND_DESKTOP, LONG(std::strtol(name.c_str() + (name[0] == '#'), nullptr, 10)), FALSE);
    // The picture is asked for at the shorter side and then centred: a window of 40 by 32 asks for
    // 32, and a picture 32 wide starts at x = 4.
    const RECTL& r = painter.bounds();
    if (auto picture = pointerPicture(icon, ULONG(std::min(r.xRight, r.yTop)))) {
      painter.bitmap(*picture,
                     {(r.xRight - LONG(picture->width())) / 2, (r.yTop - LONG(picture->height())) / 2});
    }
    return;
  }
  if (kind(hwnd) == SS_TEXT) {
    // The second byte of the style goes to the text drawing as its flags for alignment and word
    // wrap.
    painter.text(painter.bounds(), windowText(hwnd), (style & 0xFF00) | DT_MNEMONIC,
                 (style & WS_DISABLED) ? colour::kDisabledText : colour::kBlack);
  }
}

}  // namespace

MRESULT staticWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE:
      return onCreate(hwnd);
    case SM_QUERYHANDLE:
      return MRFROMLONG(controlData<StaticData>(hwnd)->bitmap);
    case SM_SETHANDLE: {
      auto* data = controlData<StaticData>(hwnd);
      // The loaded bitmap goes before its handle is overwritten, as nothing else here remembers
      // it.
      if (data->ownsBitmap) os2::gpi::bitmaps().remove(data->bitmap);
      data->bitmap = HBITMAP(LONGFROMMP(mp1));
      data->ownsBitmap = false;
      return MRFROMSHORT(TRUE);
    }
    case WM_PAINT:
      onPaint(hwnd);
      return nullptr;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace os2::pm
