// Pictures of objects' icons: the desktop's own folder and program icons,
// or an icon file that a setup string's ICON= names.
#pragma once

#include <memory>
#include <string>

namespace os2::gpi {
class Bitmap;
}

namespace os2::wp {

inline constexpr unsigned kIconSize = 32;

// The built-in icon of a folder or of any other object.
std::shared_ptr<const os2::gpi::Bitmap> builtInIcon(bool folder);
// The icon file at the OS/2 path; null with the reason in *error when it
// cannot be read or is no icon.
std::shared_ptr<const os2::gpi::Bitmap> iconFromFile(const std::string& path, std::string* error);

}  // namespace os2::wp
