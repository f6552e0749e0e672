// Files and objects of a record against the disk and the desktop.
#include "os2/installed/verification.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "hostio/unique_fd.h"
#include "os2/dos/content_digest.h"
#include "os2/dos/pathmap.h"
#include "os2/wp/object_store.h"

namespace os2::installed {

// Compares a record's files with the disk and its objects with the desktop. fileState maps the
// OS/2 path to the host, then checks type, size and SHA-256 in that order, so that content is read
// only when the size agrees. findRecordedObject matches an object by ID or handle and by class.
// verifyRecord runs both kinds of check over a whole record and turns the results into lines,
// counts and a verdict, changing nothing.
FileState fileState(const dos::RecordedFile& file) {
  dos::MappedPath mapped;
  if (dos::mapPath(file.path.c_str(), mapped) != NO_ERROR || !mapped.exists || mapped.isDirectory ||
      mapped.isOther)
    return FileState::kMissing;
  // O_NONBLOCK keeps the open from waiting if a pipe has taken the file's place; fstat then judges
  // what was really opened, not the name.
  hostio::UniqueFd content(open(mapped.hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat info;
  if (!content || fstat(content.get(), &info) != 0 || !S_ISREG(info.st_mode)) return FileState::kMissing;
  if (info.st_size != file.size) return FileState::kChanged;
  std::string sha256;
  if (!dos::digestOfDescriptor(content.get(), &sha256)) return FileState::kMissing;
  return sha256 == file.sha256 ? FileState::kIntact : FileState::kChanged;
}

const wp::DesktopObject* findRecordedObject(wp::ObjectStore& store, const dos::RecordedObject& object) {
  const wp::DesktopObject* found = nullptr;
  if (object.objectId.size() > 1 && object.objectId[0] == '#') {
    char* end = nullptr;
    // "#123" is handle 123. The digits must reach the end of the string: "#12A" stops at 'A' and
    // finds nothing.
    unsigned long handle = std::strtoul(object.objectId.c_str() + 1, &end, 10);
    if (*end == '\0') found = store.findByHandle(HOBJECT(handle));
  } else {
    found = store.findById(object.objectId);
  }
  // An ID or handle now held by an object of another class is not taken for the recorded one.
  return found && found->className == object.className ? found : nullptr;
}

bool objectThere(const dos::RecordedObject& object) {
  wp::ObjectStore store(wp::ObjectStore::Access::kRead);
  return store.ok() && findRecordedObject(store, object) != nullptr;
}

const char* stateName(FileState state) {
  switch (state) {
    case FileState::kIntact:
      return "intact";
    case FileState::kChanged:
      return "changed";
    case FileState::kMissing:
      break;
  }
  return "missing";
}

VerificationReport verifyRecord(const dos::InstallationRecord& record) {
  VerificationReport report;
  size_t counts[3] = {0, 0, 0}, objectsThere = 0, objectsMissing = 0;
  char line[64];
  for (const auto& file : record.files) {
    FileState state = fileState(file);
    // The state's number is the index, so the order of FileState's values must stay intact,
    // changed, missing to fit the summary.
    ++counts[int(state)];
    // Only the short state word goes through the fixed buffer, padded to eight characters and a
    // space; paths of any length are appended as strings.
    std::snprintf(line, sizeof line, "%-8s ", stateName(state));
    report.lines.push_back(line + file.path);
  }
  for (const auto& object : record.objects) {
    bool there = objectThere(object);
    ++(there ? objectsThere : objectsMissing);
    std::snprintf(line, sizeof line, "%-8s ", there ? "there" : "missing");
    report.lines.push_back(line + object.className + " " + object.objectId + " \"" + object.title + "\"");
  }
  char counted[160];
  std::snprintf(counted, sizeof counted,
                "%zu intact, %zu changed, %zu missing; %zu objects there, %zu missing", counts[0], counts[1],
                counts[2], objectsThere, objectsMissing);
  report.summary = record.name + " (" + record.outcome + "): " + counted;
  // A record without files and objects counts as intact, since all the sums are zero.
  report.intact = counts[1] + counts[2] + objectsMissing == 0;
  return report;
}

}  // namespace os2::installed
