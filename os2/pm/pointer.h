// Pointers loaded from resources, for those who draw them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "os2/os2def.h"

namespace os2::gpi {
class Bitmap;
}

namespace os2::pm {

// The image of an icon `size` pixels high (or the nearest it has): one loaded
// with WinLoadPointer or a system icon (SPTR_ICONWARNING, ...); null for the
// other system pointers or a handle that names none.
std::shared_ptr<const os2::gpi::Bitmap> pointerPicture(HPOINTER hptr, ULONG size = 16);

// A pointer made from the images of an icon file, as WinLoadFileIcon makes
// one (`name` stands for it in the transcript); NULLHANDLE when the bytes
// hold no icon. It lasts until WinDestroyPointer.
HPOINTER pointerFromIconFile(std::span<const uint8_t> file, const std::string& name);

}  // namespace os2::pm
