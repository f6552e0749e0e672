// Objects' icons: the desktop's own folder, program and system editor icons,
// or an icon file that a setup string's ICON= names. Each is a picture for
// the icon views and a pointer for the title bar of the object's window.
#pragma once

#include <memory>
#include <string>

#include "os2/os2def.h"

namespace os2::gpi {
class Bitmap;
}

namespace os2::wp {

inline constexpr unsigned kIconSize = 32;

struct ObjectIcon {
  std::shared_ptr<const os2::gpi::Bitmap> picture;  // kIconSize high, or the nearest the file has
  HPOINTER pointer = NULLHANDLE;                    // every size the file has; kept for the process
};

enum class IconKind { folder, program, editor, installedSoftware };

// The built-in icon of a folder, of the system editor, of another program or
// of the installed software.
ObjectIcon builtInIcon(IconKind kind);
// The icon file at the OS/2 path; no picture, with the reason in *error,
// when it cannot be read or is no icon.
ObjectIcon iconFromFile(const std::string& path, std::string* error);

}  // namespace os2::wp
