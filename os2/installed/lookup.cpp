// Records by name or by directory.
#include "os2/installed/lookup.h"

#include <strings.h>

#include <vector>

namespace os2::installed {
namespace {

// Turns what a person typed into one loaded record, and lists the records for display. findRecord
// tries the record names first and compares directories only when no name matches;
// listInstallations loads each record in turn and shortens its start time with shortDate. Both
// read the names afresh from dos::recordNames() and keep nothing between calls.
std::string withoutLastBackslash(std::string path) {
  if (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}

}  // namespace

bool findRecord(const std::string& name, dos::InstallationRecord* record, std::string* error) {
  const std::vector<std::string> names = dos::recordNames();
  for (const std::string& candidate : names) {
    // A matching name settles it: if that record cannot be loaded, its error is returned and no
    // directory is tried.
    if (strcasecmp(candidate.c_str(), name.c_str()) == 0) return dos::loadRecord(candidate, record, error);
  }
  // A directory: the record whose installation lies there. A damaged record
  // is passed over here, never taken for another.
  const std::string wanted = withoutLastBackslash(name);
  std::vector<std::string> found;
  for (const std::string& candidate : names) {
    dos::InstallationRecord loaded;
    std::string ignored;
    if (dos::loadRecord(candidate, &loaded, &ignored) &&
        strcasecmp(withoutLastBackslash(loaded.directory).c_str(), wanted.c_str()) == 0)
      found.push_back(candidate);
  }
  if (found.size() == 1) return dos::loadRecord(found[0], record, error);
  *error = found.empty() ? "no installation is recorded as " + name
                         : "more than one installation is recorded in " + name + ": name its record";
  return false;
}

std::vector<ListedInstallation> listInstallations() {
  std::vector<ListedInstallation> out;
  for (const std::string& name : dos::recordNames()) {
    dos::InstallationRecord record;
    ListedInstallation listed;
    if (!dos::loadRecord(name, &record, &listed.error)) {
      listed.name = name;
    } else {
      listed = {record.name,    record.directory,    shortDate(record.started),
                record.outcome, record.files.size(), {}};
    }
    out.push_back(std::move(listed));
  }
  return out;
}

std::string shortDate(const std::string& started) {
  // "2027-01-04T17:25:09" is cut to 16 characters and position 10 becomes a space; a shorter
  // string comes back whole.
  if (started.size() < 16) return started;
  std::string date = started.substr(0, 16);
  date[10] = ' ';
  return date;
}

}  // namespace os2::installed
