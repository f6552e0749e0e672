// Whether what a record names is still as it was installed.
#pragma once

#include <string>
#include <vector>

#include "os2/dos/installation_record.h"
#include "os2/wp/object_store.h"

namespace os2::installed {

enum class FileState { kIntact, kChanged, kMissing };

// The state of a recorded file on the disk now: intact when its content's
// SHA-256 is the recorded one (its time may differ), changed otherwise,
// missing when no regular file is at its name.
FileState fileState(const dos::RecordedFile& file);

// The desktop object a record names: the one with its object ID (or handle)
// and class; null when there is none.
const wp::DesktopObject* findRecordedObject(wp::ObjectStore& store, const dos::RecordedObject& object);
// Whether a recorded object is on the desktop.
bool objectThere(const dos::RecordedObject& object);

const char* stateName(FileState state);

}  // namespace os2::installed
