// The desktop's own icons as OS/2 icon files (drawn by art/mkobjecticons.py).
#pragma once

#include <cstddef>

namespace os2::wp {

extern const unsigned char kFolderIcon[];
extern const size_t kFolderIconSize;
extern const unsigned char kProgramIcon[];
extern const size_t kProgramIconSize;
extern const unsigned char kEditorIcon[];
extern const size_t kEditorIconSize;
extern const unsigned char kSoftwareIcon[];
extern const size_t kSoftwareIconSize;

}  // namespace os2::wp
