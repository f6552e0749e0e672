#include "os2/wp/object_icons.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "os2/crt.h"
#include "os2/gpi/bitmap_array.h"
#include "os2/wp/icon_art.h"

namespace os2::wp {
namespace {

constexpr size_t kMostIconBytes = 1 << 20;  // icon files are a few KiB

std::shared_ptr<const os2::gpi::Bitmap> decode(std::span<const uint8_t> bytes, std::string* error) {
  std::vector<os2::gpi::IconImage> images;
  std::string imageError;
  if (!os2::gpi::listIconImages(bytes, &images, &imageError)) {
    *error = "not an icon (" + imageError + ")";
    return nullptr;
  }
  // Only the image shown is decoded.
  const os2::gpi::IconImage* best = os2::gpi::pickIcon(images, kIconSize, 1024, 768);
  if (!best) {
    *error = "not an icon (no image)";
    return nullptr;
  }
  os2::gpi::IconImage chosen = *best;
  if (!os2::gpi::decodeIconImage(bytes, &chosen, &imageError)) {
    *error = "not an icon (" + imageError + ")";
    return nullptr;
  }
  return std::make_shared<os2::gpi::Bitmap>(std::move(chosen.image));
}

std::shared_ptr<const os2::gpi::Bitmap> builtIn(const unsigned char* bytes, size_t size) {
  std::string unused;
  return decode({bytes, size}, &unused);
}

}  // namespace

std::shared_ptr<const os2::gpi::Bitmap> builtInIcon(bool folder) {
  // Never destroyed: the desktop paints from any thread until the process ends.
  static const auto* folderIcon =
      new std::shared_ptr<const os2::gpi::Bitmap>(builtIn(kFolderIcon, kFolderIconSize));
  static const auto* programIcon =
      new std::shared_ptr<const os2::gpi::Bitmap>(builtIn(kProgramIcon, kProgramIconSize));
  return folder ? *folderIcon : *programIcon;
}

std::shared_ptr<const os2::gpi::Bitmap> iconFromFile(const std::string& path, std::string* error) {
  std::unique_ptr<std::FILE, decltype(&std::fclose)> file(os2::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) {
    *error = "cannot read the icon " + path;
    return nullptr;
  }
  std::vector<uint8_t> bytes(kMostIconBytes + 1);
  size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
  file.reset();
  if (got > kMostIconBytes) {
    *error = "the icon " + path + " is too large";
    return nullptr;
  }
  bytes.resize(got);
  auto icon = decode(bytes, error);
  if (!icon) *error = path + " is " + *error;
  return icon;
}

}  // namespace os2::wp
