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

// A record against the disk and the desktop, as `installed verify` prints it.
struct VerificationReport {
  std::vector<std::string> lines;  // "intact   C:\DIR\FILE", "missing  WPFolder <ID> "Title"", ...
  std::string summary;             // "NAME (outcome): 5 intact, 0 changed, ..."
  bool intact = true;              // every file intact and every object there
};
VerificationReport verifyRecord(const dos::InstallationRecord& record);

}  // namespace os2::installed
