#include "os2/gpi/handles.h"

namespace os2::gpi {

// Never destroyed: handles may be used by any thread until the process ends.
HandleTable<PresentationSpace>& presentationSpaces() {
  static auto* table = new HandleTable<PresentationSpace>(0x50);
  return *table;
}

HandleTable<const Bitmap>& bitmaps() {
  static auto* table = new HandleTable<const Bitmap>(0x42);
  return *table;
}

}  // namespace os2::gpi
