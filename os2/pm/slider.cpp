// The slider: a shaft with an arm placed in pixels along the shaft from its
// home end, and a ribbon strip from home to the arm. The increments lie a
// whole number of pixels apart (the scale's spacing, or the most that fits
// the window), so the shaft is as long as they span, centred in the window.
// With SLS_OWNERDRAW its owner may draw the parts (WM_DRAWITEM); what the
// owner does not draw, the slider draws itself.
#include <algorithm>

#include "os2/pm/classes.h"
#include "os2/pm/painter.h"
#include "os2/pm/windows.h"

namespace os2::pm {
namespace {

constexpr LONG kArmWidth = 10;
constexpr LONG kShaftHeight = 8;
// The arm stands as far above and below the shaft's middle as the shaft is
// high: a taller window leaves its rows above and below the arm to what
// shares them (the status dialog's percentage overlaps its lowest rows).
constexpr LONG kArmReach = kShaftHeight;

struct SliderData : ControlData {
  USHORT increments = 2;
  USHORT spacing = 0;  // pixels between increments; 0: the most that fits
  LONG armPixels = 0;  // from the home end of the shaft
};

struct Geometry {
  RECTL shaft;
  RECTL ribbon;
  RECTL arm;
  LONG length;
};

Geometry geometry(HWND hwnd, const SliderData& data) {
  RECTL r;
  WinQueryWindowRect(hwnd, &r);
  ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
  LONG room = std::max<LONG>(1, r.xRight - kArmWidth);
  LONG intervals = data.increments - 1;
  LONG spacing = data.spacing ? data.spacing : std::max<LONG>(1, room / intervals);
  LONG length = std::min(room, spacing * intervals);
  LONG home = kArmWidth / 2 + (room - length) / 2;
  LONG middle = (r.yTop + r.yBottom) / 2;
  if (style & SLS_BOTTOM) middle = kShaftHeight;
  if (style & SLS_TOP) middle = r.yTop - kShaftHeight;
  Geometry g;
  g.length = length;
  g.shaft = {home, middle - kShaftHeight / 2, home + length, middle + kShaftHeight / 2};
  bool homeRight = style & SLS_HOMERIGHT;
  LONG at = std::clamp<LONG>(data.armPixels, 0, length);
  LONG armX = homeRight ? g.shaft.xRight - at : g.shaft.xLeft + at;
  // The ribbon lies in the groove, between its top and bottom lines.
  g.ribbon = homeRight ? RECTL{armX, g.shaft.yBottom + 1, g.shaft.xRight, g.shaft.yTop - 1}
                       : RECTL{g.shaft.xLeft, g.shaft.yBottom + 1, armX, g.shaft.yTop - 1};
  g.arm = {armX - kArmWidth / 2, std::max(r.yBottom + 1, middle - kArmReach), armX + kArmWidth / 2,
           std::min(r.yTop - 1, middle + kArmReach)};
  return g;
}

// Asks the owner to draw the part; true when it did.
bool ownerDraws(HWND hwnd, HPS hps, ULONG part, const RECTL& rect) {
  if (!(WinQueryWindowULong(hwnd, QWL_STYLE) & SLS_OWNERDRAW)) return false;
  OWNERITEM item{hwnd, hps, 0, 0, 0, 0, rect, LONG(part), 0};
  USHORT id = WinQueryWindowUShort(hwnd, QWS_ID);
  return LONGFROMMR(WinSendMsg(WinQueryWindow(hwnd, QW_OWNER), WM_DRAWITEM, MPFROMSHORT(id), &item)) != 0;
}

// The arm stands out of the face as a push button does: lit at its top and
// left, its bottom and right edges in a black line over a shadow line, and
// a notch down its middle.
void paintArm(Painter& painter, const RECTL& arm) {
  painter.fill(arm, colour::kFace);
  painter.frame(arm, colour::kWhite, colour::kBlack);
  painter.frame({arm.xLeft + 1, arm.yBottom + 1, arm.xRight - 1, arm.yTop - 1}, colour::kWhite,
                colour::kShadow);
  LONG middle = (arm.xLeft + arm.xRight) / 2;
  painter.fill({middle - 1, arm.yBottom + 4, middle, arm.yTop - 4}, colour::kShadow);
  painter.fill({middle, arm.yBottom + 4, middle + 1, arm.yTop - 4}, colour::kWhite);
}

void onPaint(HWND hwnd) {
  Painter painter(hwnd);
  if (!painter.ok()) return;
  ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
  Geometry g = geometry(hwnd, *controlData<SliderData>(hwnd));
  if (!ownerDraws(hwnd, painter.hps(), SDA_BACKGROUND, painter.bounds()))
    painter.fill(painter.bounds(), colour::kFace);
  if (!ownerDraws(hwnd, painter.hps(), SDA_SLIDERSHAFT, g.shaft)) {
    painter.fill(g.shaft, colour::kWhite);
    painter.frame(g.shaft, colour::kShadow, colour::kWhite);
  }
  if ((style & SLS_RIBBONSTRIP) && g.ribbon.xRight > g.ribbon.xLeft &&
      !ownerDraws(hwnd, painter.hps(), SDA_RIBBONSTRIP, g.ribbon)) {
    painter.fill(g.ribbon, colour::kShadow);
  }
  if (!ownerDraws(hwnd, painter.hps(), SDA_SLIDERARM, g.arm)) paintArm(painter, g.arm);
}

MRESULT onCreate(HWND hwnd, MPARAM mp1) {
  auto* data = controlData<SliderData>(hwnd);
  if (auto* ctl = static_cast<const SLDCDATA*>(mp1); ctl && ctl->cbSize >= sizeof(SLDCDATA)) {
    data->increments = std::max<USHORT>(ctl->usScale1Increments, 2);
    data->spacing = ctl->usScale1Spacing;
  }
  return nullptr;
}

// SLM_SETSLIDERINFO and SLM_QUERYSLIDERINFO for the arm position.
MRESULT armInfo(HWND hwnd, MPARAM mp1, MPARAM mp2, bool set) {
  auto* data = controlData<SliderData>(hwnd);
  if (SHORT1FROMMP(mp1) != SMA_SLIDERARMPOSITION) return MRFROMSHORT(FALSE);
  LONG length = geometry(hwnd, *data).length;
  bool increments = SHORT2FROMMP(mp1) == SMA_INCREMENTVALUE;
  if (!set) {
    LONG value = increments ? data->armPixels * (data->increments - 1) / length : data->armPixels;
    return MRFROMSHORT(value);
  }
  LONG value = SHORT1FROMMP(mp2);
  data->armPixels = increments ? value * length / (data->increments - 1) : value;
  WinInvalidateRect(hwnd, nullptr, FALSE);
  return MRFROMSHORT(TRUE);
}

}  // namespace

MRESULT sliderWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE:
      return onCreate(hwnd, mp1);
    case SLM_SETSLIDERINFO:
      return armInfo(hwnd, mp1, mp2, true);
    case SLM_QUERYSLIDERINFO:
      return armInfo(hwnd, mp1, mp2, false);
    case WM_PAINT:
      onPaint(hwnd);
      return nullptr;
    case WM_CHAR:
    case WM_BUTTON1DOWN:
      // Read-only sliders take no input; others are moved by the program only.
      return msg == WM_CHAR ? WinDefWindowProc(hwnd, msg, mp1, mp2) : MRFROMSHORT(TRUE);
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace os2::pm
