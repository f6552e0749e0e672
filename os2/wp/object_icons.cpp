/*
 * Turns icon file bytes into an ObjectIcon: a decoded picture for the icon views and a pointer for
 * title bars. Built-in icons are made once, all four on the first call to builtInIcon, and handed
 * out as copies sharing the same bitmap. iconFromFile reads and decodes its file on every call, so
 * an edited file shows its new picture, while pointerFor reuses the pointer already made for the
 * same path and bytes.
 */
#include "os2/wp/object_icons.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "os2/crt.h"
#include "os2/gpi/bitmap_array.h"
#include "os2/pm/pointer.h"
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
  // A copy, because decoding fills in its image, which is then moved into the shared bitmap.
  os2::gpi::IconImage chosen = *best;
  if (!os2::gpi::decodeIconImage(bytes, &chosen, &imageError)) {
    *error = "not an icon (" + imageError + ")";
    return nullptr;
  }
  return std::make_shared<os2::gpi::Bitmap>(std::move(chosen.image));
}

// The error text is dropped: a picture that fails to decode stays null, and IconView::paint then
// draws the title alone.
ObjectIcon builtIn(const unsigned char* bytes, size_t size, const char* name) {
  std::string unused;
  return {decode({bytes, size}, &unused), os2::pm::pointerFromIconFile({bytes, size}, name)};
}

// A pointer for each version of each icon file read: a window keeps showing
// the one it got while a newer file makes another.
HPOINTER pointerFor(const std::string& path, const std::vector<uint8_t>& bytes) {
  static std::mutex lock;
  static auto* made = new std::map<std::pair<std::string, std::vector<uint8_t>>, HPOINTER>;
  // Held while the pointer is made too, so two threads asking for the same icon cannot make it
  // twice. A null result stays null in the map and is tried again at the next call.
  std::lock_guard guard(lock);
  HPOINTER& pointer = (*made)[{path, bytes}];
  if (!pointer) pointer = os2::pm::pointerFromIconFile(bytes, "icon " + path);
  return pointer;
}

}  // namespace

ObjectIcon builtInIcon(IconKind kind) {
  // Never destroyed: the desktop paints from any thread until the process ends.
  static const auto* folderIcon = new ObjectIcon(builtIn(kFolderIcon, kFolderIconSize, "folder icon"));
  static const auto* programIcon = new ObjectIcon(builtIn(kProgramIcon, kProgramIconSize, "program icon"));
  static const auto* editorIcon = new ObjectIcon(builtIn(kEditorIcon, kEditorIconSize, "editor icon"));
  static const auto* softwareIcon =
      new ObjectIcon(builtIn(kSoftwareIcon, kSoftwareIconSize, "installed software icon"));
  switch (kind) {
    case IconKind::folder:
      return *folderIcon;
    case IconKind::editor:
      return *editorIcon;
    case IconKind::installedSoftware:
      return *softwareIcon;
    case IconKind::program:
      break;
  }
  return *programIcon;
}

ObjectIcon iconFromFile(const std::string& path, std::string* error) {
  std::unique_ptr<std::FILE, decltype(&std::fclose)> file(os2::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) {
    *error = "cannot read the icon " + path;
    return {};
  }
  // One byte more than allowed, so an oversized file shows itself: exactly 1048576 bytes pass,
  // while a longer file fills the buffer and is refused without reading the rest.
  std::vector<uint8_t> bytes(kMostIconBytes + 1);
  size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
  file.reset();
  if (got > kMostIconBytes) {
    *error = "the icon " + path + " is too large";
    return {};
  }
  bytes.resize(got);
  auto icon = decode(bytes, error);
  // decode's text completes the sentence, as in "C:\A.ICO is not an icon (no image)".
  if (!icon) {
    *error = path + " is " + *error;
    return {};
  }
  return {icon, pointerFor(path, bytes)};
}

}  // namespace os2::wp
