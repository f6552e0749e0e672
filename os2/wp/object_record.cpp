// Desktop objects in the installation record.
#include "os2/wp/object_record.h"

#include "os2/dos/installation_recorder.h"
#include "os2/wp/object_store.h"

namespace os2::wp {

// An object without an ID is recorded by its handle: 74 gives "#74".
std::string recordedId(const std::string& objectId, HOBJECT handle) {
  return objectId.empty() ? "#" + std::to_string(handle) : objectId;
}

// WinCreateObject calls this after every attempt, with null when it failed; the failure is then
// noted instead of an object. Nothing happens unless an installation is being recorded.
void recordCreation(const DesktopObject* object, bool created) {
  if (!dos::recordingInstallation()) return;
  if (!object) {
    dos::noteInstallationFailure();
    return;
  }
  dos::RecordedObject recorded;
  recorded.created = created;
  recorded.objectId = recordedId(object->objectId, object->handle);
  recorded.className = object->className;
  recorded.location = object->location;
  recorded.title = object->title;
  dos::recordDesktopObject(recorded);
}

}  // namespace os2::wp
