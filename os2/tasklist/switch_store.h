// The task list's store, shared by every process of the prefix: the
// directory prefix/run/tasklist/ holds one file "<handle>.entry" per switch
// entry (its owner process and its SWCNTRL, as key=value lines) and
// ".next", the next handle to give out. Handles are allocated under a lock
// file and never reused, so they are unique across processes; entries are
// written under a temporary name and renamed into place. Each process with
// entries listens on a socket "<pid>-<start time>.sock" beside them.
#pragma once

#include <string>
#include <vector>

#include "os2/shl.h"
#include "os2/tasklist/process_identity.h"

namespace os2::tasklist {

struct SwitchRecord {
  HSWITCH handle = NULLHANDLE;
  ProcessIdentity owner;
  SWCNTRL control{};
};

// The store's directory, created on first use; empty when it cannot be.
std::string storeDirectory();
// Whether the store's lock files can lock (regular files, or not there yet);
// otherwise each that cannot is named on stderr. Without them no process
// could tell that another runs.
bool storeUsable();

// Where the owner process listens for requests to come forward.
std::string socketPath(const ProcessIdentity& owner);

// A new, unique handle; NULLHANDLE when the store cannot be written.
HSWITCH allocateHandle();

bool writeRecord(const SwitchRecord& record);
// False for a missing or unreadable entry.
bool readRecord(HSWITCH handle, SwitchRecord* record);
bool removeRecord(HSWITCH handle);

// The entries of live processes, by handle; entries of dead ones are removed.
std::vector<SwitchRecord> liveRecords();

}  // namespace os2::tasklist
