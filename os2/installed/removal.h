// Removing an installation by its record, losing nothing of the user's:
// only the files whose content is still what was installed, the directories
// it made once they are empty and the objects it created go.
#pragma once

#include <string>
#include <vector>

#include "os2/dos/installation_record.h"

namespace os2::installed {

// Why a record may not be removed: a path that is not a plain OS/2 path
// below the record's directory (".", "..", empty names), on Z: (the host
// outside the prefix's drives) or on a drive that is not mapped; a directory
// that is a drive's root. Empty when every path is sound.
std::string unsafePath(const dos::InstallationRecord& record);

struct RemovalPlan {
  std::vector<std::string> files;            // intact: removed
  std::vector<std::string> changedFiles;     // kept: the user's edits
  std::vector<std::string> missingFiles;     // gone already
  std::vector<std::string> directories;      // made by the installation, deepest first: removed when empty
  std::vector<dos::RecordedObject> objects;  // created by it and still there: destroyed
  std::vector<std::string> keptObjects;      // what is kept of the objects, and why
  // Objects this installation created that another one updated since: kept,
  // and from now on that one's own, as if it had created them.
  std::vector<std::pair<std::string, std::string>> handedOver;  // record name, object ID
};

// `others`: the other records of the prefix, whose objects stay.
RemovalPlan planRemoval(const dos::InstallationRecord& record,
                        const std::vector<dos::InstallationRecord>& others = {});

struct RemovalResult {
  std::vector<std::string> removed;  // each line says what went
  std::vector<std::string> kept;     // each line says what stays, and why
  bool failed = false;               // something to be removed could not be
};

// Carries the plan out and leaves in *record what is still there (kept or
// failed); the caller saves the record or, when it names nothing more,
// drops it.
RemovalResult carryOut(const RemovalPlan& plan, dos::InstallationRecord* record);

}  // namespace os2::installed
