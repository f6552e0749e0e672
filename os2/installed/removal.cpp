// The removal's checks, plan and deletions.
#include "os2/installed/removal.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "os2/dos/pathmap.h"
#include "os2/dos/platform.h"
#include "os2/installed/verification.h"
#include "os2/wp.h"
#include "os2/wp/object_record.h"
#include "os2/wp/object_store.h"

namespace os2::installed {
namespace {

bool sameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// "C:\A\B": a drive letter, a colon, a backslash and names that are neither empty, "." nor "..".
bool plainPath(const std::string& path) {
  if (path.size() < 3 || path[1] != ':' || path[2] != '\\' || !dos::driveFromLetter(path[0])) return false;
  if (path.size() == 3) return true;
  std::istringstream names(path.substr(3));
  for (std::string name; std::getline(names, name, '\\');)
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return false;
  return path.back() != '\\';
}

bool below(const std::string& path, const std::string& directory) {
  if (path.size() <= directory.size() || strncasecmp(path.c_str(), directory.c_str(), directory.size()) != 0)
    return false;
  return directory.back() == '\\' || path[directory.size()] == '\\';
}

std::string whyUnsafe(const std::string& path, const std::string& directory, bool mayBeTheDirectory) {
  if (!plainPath(path)) return path + " is not a plain OS/2 path";
  const int drive = dos::driveFromLetter(path[0]);
  if (drive == 'Z' - 'A' + 1) return path + " is on Z:, outside the platform's drives";
  if (!dos::driveState(drive).mapped) return path + " is on a drive that is not mapped";
  if (!(mayBeTheDirectory && sameName(path, directory)) && !below(path, directory))
    return path + " lies outside the installation directory " + directory;
  return {};
}

HOBJECT handleOf(wp::ObjectStore& store, const dos::RecordedObject& object) {
  const wp::DesktopObject* found = findRecordedObject(store, object);
  return found ? found->handle : NULLHANDLE;
}

std::string describe(const dos::RecordedObject& object) {
  return object.className + " " + object.objectId + " \"" + object.title + "\"";
}

}  // namespace

std::string unsafePath(const dos::InstallationRecord& record) {
  if (!plainPath(record.directory) || record.directory.size() == 3)
    return "its directory " + record.directory + " is not a directory below a drive's root";
  for (const auto& file : record.files)
    if (std::string why = whyUnsafe(file.path, record.directory, false); !why.empty()) return why;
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
  std::sort(plan.directories.begin(), plan.directories.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  wp::ObjectStore store(wp::ObjectStore::Access::kRead);
  for (const auto& object : record.objects) {
    if (!object.created) {
      plan.keptObjects.push_back(describe(object) + " (it was there before; the installation updated it)");
      continue;
    }
    if (!store.ok() || handleOf(store, object) == NULLHANDLE) continue;  // gone already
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
    bool gone = dos::mapPath(path.c_str(), mapped) == NO_ERROR && !mapped.exists;
    if (!gone && (lstat(mapped.hostPath.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))) {
      result.kept.push_back(path + " (no longer a directory)");
      continue;
    }
    if (!gone && rmdir(mapped.hostPath.c_str()) != 0) {
      result.failed = result.failed || (errno != ENOTEMPTY && errno != EEXIST);
      result.kept.push_back(path + (errno == ENOTEMPTY || errno == EEXIST
                                        ? std::string(" (not empty)")
                                        : " (" + std::string(std::strerror(errno)) + ")"));
      continue;
    }
    if (!gone) result.removed.push_back(path);
    std::erase_if(record->directories, [&](const std::string& d) { return sameName(d, path); });
  }
  for (const auto& object : plan.objects) {
    HOBJECT handle = NULLHANDLE;
    {
      wp::ObjectStore store(wp::ObjectStore::Access::kRead);
      if (store.ok()) handle = handleOf(store, object);
    }
    if (handle != NULLHANDLE && !WinDestroyObject(handle)) {
      result.failed = true;
      result.kept.push_back(describe(object) + " (the desktop cannot be changed)");
      continue;
    }
    if (handle != NULLHANDLE) result.removed.push_back(describe(object));
    std::erase_if(record->objects, [&](const auto& own) { return own.objectId == object.objectId; });
  }
  for (const std::string& kept : plan.keptObjects) result.kept.push_back(kept);
  std::erase_if(record->objects, [&](const auto& own) {
    return !own.created || std::any_of(plan.handedOver.begin(), plan.handedOver.end(),
                                       [&](const auto& handed) { return handed.second == own.objectId; });
  });
  return result;
}

}  // namespace os2::installed
