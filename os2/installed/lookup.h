// Finding a record by what a person calls it: its own name or the
// installation directory as OS/2 names it.
#pragma once

#include <string>
#include <vector>

#include "os2/dos/installation_record.h"

namespace os2::installed {

// Loads the record NAME names (compared without regard to case; a directory
// with or without its last backslash). false with a message for a person.
bool findRecord(const std::string& name, dos::InstallationRecord* record, std::string* error);

// One line of `installed list`: a record's name, directory, start (as
// "2027-01-04 17:25"), outcome and number of files; for a record that
// cannot be read, its name and the error alone.
struct ListedInstallation {
  std::string name, directory, date, outcome;
  size_t files = 0;
  std::string error;
};
std::vector<ListedInstallation> listInstallations();

// The date an installation started, as "2027-01-04 17:25".
std::string shortDate(const std::string& started);

}  // namespace os2::installed
