// The PMGPI calls, over the presentation spaces and bitmaps of handles.h.
#include <algorithm>
#include <cstring>

#include "os2/dos/trace.h"
#include "os2/gpi.h"
#include "os2/gpi/error_hook.h"
#include "os2/gpi/font.h"
#include "os2/gpi/handles.h"
#include "os2/pm_errors.h"

using os2::gpi::bitmaps;
using os2::gpi::presentationSpaces;
using os2::gpi::reportError;

BOOL GpiQueryBitmapParameters(HBITMAP hbm, PBITMAPINFOHEADER pbmpData) {
  OS2_TRACE(gpi, GpiQueryBitmapParameters, hbm, pbmpData);
  // The shared pointer keeps the bitmap alive through this call even if another thread deletes the
  // handle meanwhile.
  auto bitmap = bitmaps().find(hbm);
  if (!bitmap) {
    reportError(PMERR_INV_HBITMAP);
    return FALSE;
  }
  if (!pbmpData) {
    reportError(PMERR_INVALID_PARAMETERS);
    return FALSE;
  }
  pbmpData->cbFix = sizeof(BITMAPINFOHEADER);
  // The 1.x header holds 16-bit sizes; larger bitmaps are refused when decoded.
  pbmpData->cx = static_cast<USHORT>(bitmap->width());
  pbmpData->cy = static_cast<USHORT>(bitmap->height());
  pbmpData->cPlanes = 1;
  pbmpData->cBitCount = bitmap->bitCount();
  return TRUE;
}

BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics) {
  OS2_TRACE(gpi, GpiQueryFontMetrics, hps, lMetricsLength, pfmMetrics);
  auto ps = presentationSpaces().find(hps);
  if (!ps) {
    reportError(PMERR_INVALID_HPS);
    return FALSE;
  }
  // A length of 0 is accepted even with a null pointer and copies nothing. A negative one must be
  // refused before the cast to size_t below, which would turn it into a huge count.
  if (lMetricsLength < 0 || (lMetricsLength > 0 && !pfmMetrics)) {
    reportError(PMERR_INV_LENGTH_OR_COUNT);
    return FALSE;
  }
  // The first query on a presentation space may open its font here, so it can take longer or fail
  // for want of a font.
  auto font = ps->font();
  if (!font) {
    reportError(PMERR_FONT_NOT_LOADED);
    return FALSE;
  }
  // As many bytes as the caller asks for, at most the whole record.
  const size_t length = std::min<size_t>(static_cast<size_t>(lMetricsLength), sizeof(FONTMETRICS));
  if (length) std::memcpy(pfmMetrics, &font->metrics(), length);
  return TRUE;
}

BOOL GpiSetColor(HPS hps, LONG lColor) {
  OS2_TRACE(gpi, GpiSetColor, hps, lColor);
  auto ps = presentationSpaces().find(hps);
  if (!ps) {
    reportError(PMERR_INVALID_HPS);
    return FALSE;
  }
  // An unknown colour is refused before anything is stored, so the former colour stays in force.
  if (!ps->setColor(lColor)) {
    reportError(PMERR_INV_COLOR_ATTR);
    return FALSE;
  }
  return TRUE;
}

LONG GpiQueryColor(HPS hps) {
  OS2_TRACE(gpi, GpiQueryColor, hps);
  auto ps = presentationSpaces().find(hps);
  if (!ps) {
    reportError(PMERR_INVALID_HPS);
    return CLR_ERROR;
  }
  // Gives the value as it was set, not its RGB; CLR_DEFAULT until a colour has been set.
  return ps->color();
}

BOOL GpiDeleteBitmap(HBITMAP hbm) {
  OS2_TRACE(gpi, GpiDeleteBitmap, hbm);
  // Only the table's reference is dropped, so a call that has already found the bitmap can finish
  // with it. Deleting the same handle twice fails the second time, as handles are not reused.
  if (!bitmaps().remove(hbm)) {
    reportError(PMERR_INV_HBITMAP);
    return FALSE;
  }
  return TRUE;
}
