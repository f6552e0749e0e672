// The scroll bar: a range and a slider position within it.
#include <algorithm>

#include "os2/pm/classes.h"
#include "os2/pm/painter.h"
#include "os2/pm/windows.h"

namespace os2::pm {
namespace {

struct ScrollData : ControlData {
  SHORT first = 0;
  SHORT last = 0;
  SHORT position = 0;
};

void onPaint(HWND hwnd, const ScrollData* data) {
  Painter painter(hwnd);
  if (!painter.ok()) return;
  RECTL r = painter.bounds();
  painter.fill(r, colour::kShadow);
  bool vertical = WinQueryWindowULong(hwnd, QWL_STYLE) & SBS_VERT;
  // At least 1, so that an empty range (first equal to last) does not divide by zero below.
  LONG span = std::max<LONG>(1, data->last - data->first);
  LONG length = vertical ? r.yTop : r.xRight;
  LONG thumb = std::min<LONG>(16, length);
  // The slider's travel is the length less the thumb. With range 0 to 100, position 50 and length
  // 116, the thumb is 16 and starts at 50 * 100 / 100 = 50.
  LONG at = (data->position - data->first) * (length - thumb) / span;
  // Window coordinates grow upwards, so a vertical bar measures from yTop down: the first position
  // is at the top.
  RECTL box =
      vertical ? RECTL{0, r.yTop - at - thumb, r.xRight, r.yTop - at} : RECTL{at, 0, at + thumb, r.yTop};
  painter.fill(box, colour::kFace);
  painter.frame(box, colour::kWhite, colour::kBlack);
}

}  // namespace

MRESULT scrollBarWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto* data = controlData<ScrollData>(hwnd);
  switch (msg) {
    case SBM_SETSCROLLBAR:
      data->first = SHORT(SHORT1FROMMP(mp2));
      data->last = SHORT(SHORT2FROMMP(mp2));
      // std::clamp needs its lower bound first, so a reversed range is swapped before the position
      // is fitted into it.
      if (data->first > data->last) std::swap(data->first, data->last);
      data->position = std::clamp<SHORT>(SHORT(SHORT1FROMMP(mp1)), data->first, data->last);
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMSHORT(TRUE);
    case SBM_SETPOS:
      // Clamped to the range held now, which is 0 to 0 until one is set, so the range has to be
      // set before the position.
      data->position = std::clamp<SHORT>(SHORT(SHORT1FROMMP(mp1)), data->first, data->last);
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMSHORT(TRUE);
    case SBM_QUERYPOS:
      return MRFROMSHORT(data->position);
    case SBM_QUERYRANGE:
      return MRFROM2SHORT(data->first, data->last);
    case WM_PAINT:
      onPaint(hwnd, data);
      return nullptr;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace os2::pm
