/*
 * Carries out window manager requests on objects behind handles: one fills through a presentation
 * space, the other decodes a resource and registers the bitmap, and both call reportError before
 * returning failure.
 */
#include "os2/gpi/services.h"

#include <memory>

#include "os2/gpi/bitmap_file.h"
#include "os2/gpi/byte_reader.h"
#include "os2/gpi/error_hook.h"
#include "os2/gpi/handles.h"
#include "os2/pm_errors.h"

namespace os2::gpi {

BOOL fillRect(HPS hps, const RECTL* rect, LONG color) {
  auto ps = presentationSpaces().find(hps);
  if (!ps) {
    reportError(PMERR_INVALID_HPS);
    return FALSE;
  }
  if (!rect || !ps->fillRect(*rect, color)) {
    reportError(PMERR_INVALID_PARAMETERS);
    return FALSE;
  }
  return TRUE;
}

HBITMAP createBitmap(std::span<const uint8_t> resource, std::string* error) {
  ByteReader probe(resource, 0);
  // For an array, decoding starts just past its header, at the first image.
  const size_t offset = probe.u16() == kTypeArray ? kArrayHeaderSize : 0;
  StoredImage image;
  if (!readStoredImage(resource, offset, &image, error)) {
    reportError(PMERR_INVALID_PARAMETERS);
    return NULLHANDLE;
  }
  return bitmaps().add(std::make_shared<const Bitmap>(image.toBitmap()));
}

}  // namespace os2::gpi
