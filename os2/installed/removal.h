// Removing an installation by its record, losing nothing of the user's:
// only the files whose content is still what was installed, the directories
// it made once they are empty and the objects it created go.
#pragma once

#include <string>
#include <vector>

#include "hostio/unique_fd.h"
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

// What the plan does, a line each: "remove   PATH", "keep     PATH (why)", ...
std::vector<std::string> planLines(const RemovalPlan& plan);

// One removal of a record from its look to its end, as the installed
// command and the desktop's window make it: the record's lock (one removal
// of a record at a time) is held from prepare() until this ends.
class Removal {
 public:
  // Takes the lock, reads the record NAME again under it and plans; false,
  // with nothing removed and the reason for a person in *why, when another
  // removal of it is under way, an installation runs into its directory, it
  // cannot be read or a path of it is refused.
  bool prepare(const std::string& name, std::string* why);
  const dos::InstallationRecord& record() const { return record_; }
  const RemovalPlan& plan() const { return plan_; }

  struct Outcome {
    RemovalResult result;
    std::string recordError;  // the record could not be written or removed: why
  };
  // Carries the plan out, hands objects over to the records that use them
  // too, and saves what is left of the record ("partly removed") or drops it.
  Outcome finish();

 private:
  hostio::UniqueFd lock_;
  dos::InstallationRecord record_;
  std::vector<dos::InstallationRecord> others_;
  RemovalPlan plan_;
};

// Whether an installation runs into the record's directory, or one below or
// above it: the running record's name, or empty.
std::string runningInstallationThere(const dos::InstallationRecord& record);

}  // namespace os2::installed
