// What the installation record keeps of a desktop object that a call
// created or updated (os2/dos/installation_recorder.h).
#pragma once

#include <string>

#include "os2/os2def.h"

namespace os2::wp {

struct DesktopObject;

// Records the object WinCreateObject gave, as the store holds it now
// (`created`: it was not there before), or the call's failure for nullptr;
// nothing outside an installation.
void recordCreation(const DesktopObject* object, bool created);

// The ID by which a record names an object: its object ID, or "#" and its
// handle for an object without one.
std::string recordedId(const std::string& objectId, HOBJECT handle);

}  // namespace os2::wp
