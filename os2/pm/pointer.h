// Pointers loaded from resources, for those who draw them.
#pragma once

#include <memory>

#include "os2/os2def.h"

namespace os2::gpi {
class Bitmap;
}

namespace os2::pm {

// The small (16 pixel) image of a pointer loaded with WinLoadPointer; null
// for a system pointer or a handle that names none.
std::shared_ptr<const os2::gpi::Bitmap> pointerPicture(HPOINTER hptr);

}  // namespace os2::pm
