// Finding a record by what a person calls it: its own name or the
// installation directory as OS/2 names it.
#pragma once

#include <string>

#include "os2/dos/installation_record.h"

namespace os2::installed {

// Loads the record NAME names (compared without regard to case; a directory
// with or without its last backslash). false with a message for a person.
bool findRecord(const std::string& name, dos::InstallationRecord* record, std::string* error);

}  // namespace os2::installed
