// HPS and HBITMAP handles: the window manager adds the presentation spaces
// and bitmaps it makes, and every graphics call looks its handle up here. A
// stale or foreign handle finds nothing.
#pragma once

#include "os2/gpi/bitmap.h"
#include "os2/gpi/handle_table.h"
#include "os2/gpi/presentation_space.h"

namespace os2::gpi {

HandleTable<PresentationSpace>& presentationSpaces();
HandleTable<const Bitmap>& bitmaps();

}  // namespace os2::gpi
