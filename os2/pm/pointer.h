// Pointers loaded from resources, for those who draw them.
#pragma once

#include <memory>

#include "os2/os2def.h"

namespace os2::gpi {
class Bitmap;
}

namespace os2::pm {

// The image of an icon `size` pixels high (or the nearest it has): one loaded
// with WinLoadPointer or a system icon (SPTR_ICONWARNING, ...); null for the
// other system pointers or a handle that names none.
std::shared_ptr<const os2::gpi::Bitmap> pointerPicture(HPOINTER hptr, ULONG size = 16);

}  // namespace os2::pm
