// The removal's checks, plan and deletions.
#include "os2/installed/removal.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "os2/dos/pathmap.h"
#include "os2/dos/platform.h"
#include "os2/installed/lookup.h"
#include "os2/installed/verification.h"
#include "os2/wp.h"
#include "os2/wp/object_record.h"
#include "os2/wp/object_store.h"

namespace os2::installed {
namespace {

// Removes a recorded installation in two stages: Removal::prepare() finds, locks and checks the
// record and has planRemoval sort its entries into a plan, and Removal::finish() has carryOut
// delete by that plan and then saves or drops the record. finish() works on the record, the other
// records and the plan that prepare() stored, so it may be called only after prepare() returned
// true. planRemoval only reads the disk and the desktop, which lets planLines show a plan before
// anything is deleted. carryOut takes files first, then directories, then desktop objects.
bool sameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// "C:\A\B": a drive letter, a colon, a backslash and names that are neither empty, "." nor "..".
bool plainPath(const std::string& path) {
  if (path.size() < 3 || path[1] != ':' || path[2] != '\\' || !dos::driveFromLetter(path[0])) return false;
  if (path.size() == 3) return true;
  std::istringstream names(path.substr(3));
  for (std::string name; std::getline(names, name, '\\');)
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return false;
  // std::getline yields no empty last name for a trailing backslash: "A\" gives just "A". So that
  // case needs its own test here.
  return path.back() != '\\';
}

// True only for a path strictly below the directory, which must not be empty; unsafePath has
// checked it by the time this is called.
bool below(const std::string& path, const std::string& directory) {
  if (path.size() <= directory.size() || strncasecmp(path.c_str(), directory.c_str(), directory.size()) != 0)
    return false;
  // An equal beginning is not enough: C:\APP2\X starts with C:\APP, but the character at position
  // 6 is '2' and not a backslash, so it lies outside.
  return directory.back() == '\\' || path[directory.size()] == '\\';
}

// Returns the first reason against a path, or an empty string. The plain path test comes first
// because the later ones rely on a valid drive letter.
std::string whyUnsafe(const std::string& path, const std::string& directory, bool mayBeTheDirectory) {
  if (!plainPath(path)) return path + " is not a plain OS/2 path";
  const int drive = dos::driveFromLetter(path[0]);
  // Drives count from A as 1, so Z is 25 + 1 = 26.
  if (drive == 'Z' - 'A' + 1) return path + " is on Z:, outside the platform's drives";
  if (!dos::driveState(drive).mapped) return path + " is on a drive that is not mapped";
  if (!(mayBeTheDirectory && sameName(path, directory)) && !below(path, directory))
    return path + " lies outside the installation directory " + directory;
  return {};
}

// NULLHANDLE stands for no match, which includes an object with the right ID but another class.
HOBJECT handleOf(wp::ObjectStore& store, const dos::RecordedObject& object) {
  const wp::DesktopObject* found = findRecordedObject(store, object);
  return found ? found->handle : NULLHANDLE;
}

std::string describe(const dos::RecordedObject& object) {
  return object.className + " " + object.objectId + " \"" + object.title + "\"";
}

}  // namespace

std::string unsafePath(const dos::InstallationRecord& record) {
  // Three characters are a bare root such as C:\, which would put the whole drive inside the
  // installation.
  if (!plainPath(record.directory) || record.directory.size() == 3)
    return "its directory " + record.directory + " is not a directory below a drive's root";
  for (const auto& file : record.files)
    if (std::string why = whyUnsafe(file.path, record.directory, false); !why.empty()) return why;
  // Unlike a file, a recorded directory may be the installation directory itself, since the
  // installation may have made it.
  for (const auto& directory : record.directories)
    if (std::string why = whyUnsafe(directory, record.directory, true); !why.empty()) return why;
  return {};
}

RemovalPlan planRemoval(const dos::InstallationRecord& record,
                        const std::vector<dos::InstallationRecord>& others) {
  RemovalPlan plan;
  for (const auto& file : record.files) {
    switch (fileState(file)) {
      case FileState::kIntact:
        plan.files.push_back(file.path);
        break;
      case FileState::kChanged:
        plan.changedFiles.push_back(file.path);
        break;
      case FileState::kMissing:
        plan.missingFiles.push_back(file.path);
        break;
    }
  }
  plan.directories = record.directories;
  // A directory's path is longer than its parent's, so sorting by length puts C:\APP\BIN (10
  // characters) before C:\APP (6). rmdir would otherwise meet parents that still hold their
  // subdirectories.
  std::sort(plan.directories.begin(), plan.directories.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  wp::ObjectStore store(wp::ObjectStore::Access::kRead);
  for (const auto& object : record.objects) {
    if (!object.created) {
      plan.keptObjects.push_back(describe(object) + " (it was there before; the installation updated it)");
      continue;
    }
    if (!store.ok() || handleOf(store, object) == NULLHANDLE) continue;  // gone already
    // The loops do not stop at a match: when several records name the object, the last one in
    // `others` becomes its new owner.
    const dos::InstallationRecord* user = nullptr;
    for (const auto& other : others)
      for (const auto& theirs : other.objects)
        if (sameName(theirs.objectId, object.objectId)) user = &other;
    if (user) {
      plan.keptObjects.push_back(describe(object) + " (the installation " + user->name + " uses it too)");
      plan.handedOver.emplace_back(user->name, object.objectId);
      continue;
    }
    // A folder goes with what it holds: only while that is the installation's alone.
    bool foreign = false;
    if (object.className == "WPFolder") {
      for (const wp::DesktopObject& inside : store.objects()) {
        if (!sameName(inside.location, object.objectId)) continue;
        const std::string insideId = wp::recordedId(inside.objectId, inside.handle);
        const bool kept = std::any_of(plan.handedOver.begin(), plan.handedOver.end(),
                                      [&](const auto& handed) { return sameName(handed.second, insideId); });
        foreign = foreign || kept ||
                  std::none_of(record.objects.begin(), record.objects.end(), [&](const auto& own) {
                    // Handles are compared because a record can name an object by its ID or by "#"
                    // and a number. An entry the installation only updated does not count as its
                    // own, so it keeps the folder.
                    return own.created && handleOf(store, own) == inside.handle;
                  });
      }
    }
    if (foreign)
      plan.keptObjects.push_back(describe(object) + " (it holds objects that are not the installation's)");
    else
      plan.objects.push_back(object);
  }
  return plan;
}

// An entry leaves *record once its file, directory or object is gone or is no longer the
// installation's concern. What could not be removed stays in it, so that a later removal can try
// again.
RemovalResult carryOut(const RemovalPlan& plan, dos::InstallationRecord* record) {
  RemovalResult result;
  auto forgetFile = [&](const std::string& path) {
    std::erase_if(record->files, [&](const auto& file) { return sameName(file.path, path); });
  };
  for (const std::string& path : plan.files) {
    dos::MappedPath mapped;
    struct stat info;
    // The name must still hold a file of its own: a link put there since is not followed.
    if (dos::mapPath(path.c_str(), mapped) != NO_ERROR || lstat(mapped.hostPath.c_str(), &info) != 0 ||
        !S_ISREG(info.st_mode)) {
      // The entry stays in the record, but this does not count as a failure.
      result.kept.push_back(path + " (no longer a file of its own)");
      continue;
    }
    if (unlink(mapped.hostPath.c_str()) != 0) {
      result.failed = true;
      result.kept.push_back(path + " (" + std::strerror(errno) + ")");
      continue;
    }
    result.removed.push_back(path);
    forgetFile(path);
  }
  // The user's edits are the user's now: kept, and no longer the record's.
  for (const std::string& path : plan.changedFiles) {
    result.kept.push_back(path + " (changed since it was installed)");
    forgetFile(path);
  }
  for (const std::string& path : plan.missingFiles) forgetFile(path);
  for (const std::string& path : plan.directories) {
    dos::MappedPath mapped;
    struct stat info;
    // A directory that is already absent is dropped from the record without a line saying it was
    // removed.
    bool gone = dos::mapPath(path.c_str(), mapped) == NO_ERROR && !mapped.exists;
    // lstat looks at the name itself, so a link to a directory is kept as well.
    if (!gone && (lstat(mapped.hostPath.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))) {
      result.kept.push_back(path + " (no longer a directory)");
      continue;
    }
    // rmdir takes only empty directories, so whatever the user put there survives without a check
    // of its own.
    if (!gone && rmdir(mapped.hostPath.c_str()) != 0) {
      // Systems may report a directory that is not empty with either error. That is an expected
      // outcome and leaves `failed` alone.
      result.failed = result.failed || (errno != ENOTEMPTY && errno != EEXIST);
      result.kept.push_back(path + (errno == ENOTEMPTY || errno == EEXIST
                                        ? std::string(" (not empty)")
                                        : " (" + std::string(std::strerror(errno)) + ")"));
      continue;
    }
    if (!gone) result.removed.push_back(path);
    std::erase_if(record->directories, [&](const std::string& d) { return sameName(d, path); });
  }
  // What is there before the first goes: a folder's objects that go with it are removed too.
  std::vector<bool> there;
  {
    wp::ObjectStore store(wp::ObjectStore::Access::kRead);
    // there[i] belongs to plan.objects[i]; both must keep the same order.
    for (const auto& object : plan.objects)
      there.push_back(store.ok() && handleOf(store, object) != NULLHANDLE);
  }
  for (size_t i = 0; i < plan.objects.size(); ++i) {
    const auto& object = plan.objects[i];
    HOBJECT handle = NULLHANDLE;
    {
      // Each round looks again, because destroying a folder may have taken later objects along.
      // Their handle is then NULLHANDLE, nothing is destroyed twice, and there[i] still gets them
      // reported as removed. The inner block closes the store before WinDestroyObject changes the
      // desktop.
      wp::ObjectStore store(wp::ObjectStore::Access::kRead);
      if (store.ok()) handle = handleOf(store, object);
    }
    if (handle != NULLHANDLE && !WinDestroyObject(handle)) {
      result.failed = true;
      result.kept.push_back(describe(object) + " (the desktop cannot be changed)");
      continue;
    }
    if (there[i]) result.removed.push_back(describe(object));
    std::erase_if(record->objects, [&](const auto& own) { return own.objectId == object.objectId; });
  }
  for (const std::string& kept : plan.keptObjects) result.kept.push_back(kept);
  // Leaves only objects the installation created and did not hand over. Entries it merely updated
  // are dropped, as a removal never destroys them.
  std::erase_if(record->objects, [&](const auto& own) {
    return !own.created || std::any_of(plan.handedOver.begin(), plan.handedOver.end(),
                                       [&](const auto& handed) { return handed.second == own.objectId; });
  });
  return result;
}

}  // namespace os2::installed

namespace os2::installed {

// Follows the order in which carryOut works. The kept objects already carry their reason from
// planRemoval, while changed files get theirs here.
std::vector<std::string> planLines(const RemovalPlan& plan) {
  std::vector<std::string> lines;
  for (const auto& path : plan.files) lines.push_back("remove   " + path);
  for (const auto& path : plan.changedFiles)
    lines.push_back("keep     " + path + " (changed since it was installed)");
  for (const auto& path : plan.missingFiles) lines.push_back("gone     " + path);
  for (const auto& path : plan.directories) lines.push_back("remove   " + path + " (when empty)");
  for (const auto& object : plan.objects) lines.push_back("remove   " + describe(object));
  for (const auto& kept : plan.keptObjects) lines.push_back("keep     " + kept);
  return lines;
}

std::string runningInstallationThere(const dos::InstallationRecord& record) {
  for (const std::string& name : dos::recordNames()) {
    dos::InstallationRecord other;
    std::string ignored;
    // The record itself is among those read, so its own outcome "running" stops the removal too.
    if (!dos::loadRecord(name, &other, &ignored) || other.outcome != "running") continue;
    const std::string& a = other.directory;
    const std::string& b = record.directory;
    size_t shorter = std::min(a.size(), b.size());
    // The directories must agree over the shorter length and the longer one must go on with a
    // backslash: C:\APP meets C:\APP\BIN in either direction, but not C:\APP2.
    if (strncasecmp(a.c_str(), b.c_str(), shorter) == 0 &&
        (a.size() == b.size() || (a.size() > shorter ? a[shorter] : b[shorter]) == '\\'))
      return other.name;
  }
  return {};
}

bool Removal::prepare(const std::string& name, std::string* why) {
  // This first look only finds the record's name, which the lock file needs; the caller may have
  // given a directory.
  if (!findRecord(name, &record_, why)) return false;
  // One removal of a record at a time: a second one refuses, and reads the
  // record only after the lock. The lock file stays: one removed while
  // another process opens it would let two removals hold two locks.
  const std::string lockPath = dos::recordsDirectory() + '/' + record_.name + ".lock";
  // The lock belongs to the open file, so O_CLOEXEC keeps a started program from inheriting it and
  // holding it on.
  lock_ = hostio::UniqueFd(open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  if (!lock_ || flock(lock_.get(), LOCK_EX | LOCK_NB) != 0) {
    lock_ = hostio::UniqueFd();
    *why = record_.name + ": another removal of this installation is under way";
    return false;
  }
  // The name passed is part of the record being filled. That works because findRecord no longer
  // needs it once it loads into *record.
  if (!findRecord(record_.name, &record_, why)) return false;
  if (std::string running = runningInstallationThere(record_); !running.empty()) {
    *why = record_.name + ": an installation into " + record_.directory + " is running (" + running +
           "): nothing is removed";
    return false;
  }
  // The checks come before planning because carryOut unlinks the planned paths without testing
  // them against the directory again.
  if (std::string unsafe = unsafePath(record_); !unsafe.empty()) {
    *why = record_.name + ": the record is refused, " + unsafe + ": nothing is removed";
    return false;
  }
  others_.clear();
  for (const std::string& other : dos::recordNames()) {
    dos::InstallationRecord loaded;
    std::string ignored;
    // Its own record is left out; otherwise each of its objects would seem to be used by another
    // installation and be kept.
    if (other != record_.name && dos::loadRecord(other, &loaded, &ignored))
      others_.push_back(std::move(loaded));
  }
  plan_ = planRemoval(record_, others_);
  return true;
}

Removal::Outcome Removal::finish() {
  Outcome outcome;
  outcome.result = carryOut(plan_, &record_);
  for (dos::InstallationRecord& other : others_) {
    bool changed = false;
    for (const auto& [owner, id] : plan_.handedOver)
      for (auto& object : other.objects)
        if (owner == other.name && object.objectId == id && !object.created) object.created = changed = true;
    if (changed && other.outcome != "running" && dos::saveRecord(other) != 0) outcome.result.failed = true;
  }
  // Holds an errno value, with 0 for success.
  int saved = 0;
  // Directories that were kept do not hold the record back; only files and objects do.
  if (record_.files.empty() && record_.objects.empty()) {
    const std::string base = dos::recordsDirectory() + '/' + record_.name;
    // There may be no journal, so this result is not looked at; only a failure to delete the .ini
    // file is reported.
    unlink((base + ".journal").c_str());
    if (unlink((base + ".ini").c_str()) != 0) saved = errno;
  } else {
    record_.outcome = "partly removed";
    saved = dos::saveRecord(record_);
    // The saved record holds what its journal had (a killed installation's):
    // left, the journal would bring back the entries of what went.
    const std::string journal = dos::recordsDirectory() + '/' + record_.name + ".journal";
    // The journal goes only after a successful save, as until then it may hold entries found
    // nowhere else. ENOENT just means there was none.
    if (saved == 0 && unlink(journal.c_str()) != 0 && errno != ENOENT) saved = errno;
  }
  if (saved != 0)
    outcome.recordError = record_.name + ": the record cannot be written: " + std::strerror(saved);
  // Released last, so the next removal reads the record as this one left it.
  lock_ = hostio::UniqueFd();
  return outcome;
}

}  // namespace os2::installed
