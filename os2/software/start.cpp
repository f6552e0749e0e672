// The installed software's start in the desktop program.
#include "os2/software.h"
#include "os2/software/software_object.h"
#include "os2/software/software_window.h"
#include "os2/wp/desktop_model.h"
#include "os2/wp/object_openers.h"

// The opener is registered before the object can appear. The object is put right once here because
// the watch acts only on later changes.
void startInstalledSoftware() {
  os2::wp::registerObjectOpener(os2::wp::kInstalledSoftwareClass, [](const os2::wp::ShellObject& object) {
    os2::software::openSoftwareWindow(object);
  });
  os2::software::keepSoftwareObject();
  os2::software::watchRecords(&os2::software::recordsChanged);
}
