// Desktop objects in the installation record.
#include "os2/wp/object_record.h"

#include "os2/dos/installation_recorder.h"
#include "os2/wp/object_store.h"

namespace os2::wp {

std::string recordedId(const std::string& objectId, HOBJECT handle) {
  return objectId.empty() ? "#" + std::to_string(handle) : objectId;
}

void recordCreation(HOBJECT object, bool created) {
  if (!dos::recordingInstallation()) return;
  if (object == NULLHANDLE) {
    dos::noteInstallationFailure();
    return;
  }
  ObjectStore store(ObjectStore::Access::kRead);
  const DesktopObject* found = store.ok() ? store.findByHandle(object) : nullptr;
  if (!found) return;
  dos::RecordedObject recorded;
  recorded.created = created;
  recorded.objectId = recordedId(found->objectId, object);
  recorded.className = found->className;
  recorded.location = found->location;
  recorded.title = found->title;
  dos::recordDesktopObject(recorded);
}

}  // namespace os2::wp
