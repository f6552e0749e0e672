/*
 * Keeps one desktop object in step with the installation records: it exists while records do. The
 * watch runs on a detached thread that compares a stamp of the records directory every 500 ms. On
 * a difference it first puts the object right and then calls the callback, on that same thread.
 */
#include "os2/software/software_object.h"

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "os2/dos/installation_record.h"
#include "os2/wp.h"
#include "os2/wp/object_openers.h"
#include "os2/wp/object_store.h"

namespace os2::software {
namespace {

constexpr std::chrono::milliseconds kRecordsPoll{500};

// What a change of the records directory changes: a record is written by a
// rename into it, removed or forgotten by an unlink.
struct DirectoryStamp {
  ino_t inode = 0;
  timespec modified{};
  bool operator==(const DirectoryStamp& o) const {
    return inode == o.inode && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
  }
};

// A failed stat leaves the stamp at zero, so a missing directory equals itself, and its appearing
// or vanishing counts as a change.
DirectoryStamp stampOfRecords() {
  DirectoryStamp stamp;
  struct stat st;
  if (stat(os2::dos::recordsDirectory().c_str(), &st) == 0) stamp = {st.st_ino, st.st_mtim};
  return stamp;
}

}  // namespace

void keepSoftwareObject() {
  const bool recorded = !os2::dos::recordNames().empty();
  HOBJECT there = NULLHANDLE;
  {
    // The block closes the store before the object is created or destroyed; an unreadable store
    // leaves the desktop as it is.
    wp::ObjectStore store(wp::ObjectStore::Access::kRead);
    if (!store.ok()) return;
    if (const wp::DesktopObject* object = store.findById(wp::kInstalledSoftwareId)) there = object->handle;
  }
  const std::string setup = std::string("OBJECTID=") + wp::kInstalledSoftwareId;
  if (recorded && !there)
    WinCreateObject(wp::kInstalledSoftwareClass, wp::kInstalledSoftwareTitle, setup.c_str(), wp::kDesktopId,
                    CO_FAILIFEXISTS);
  else if (!recorded && there)
    WinDestroyObject(there);
}

void watchRecords(std::function<void()> changed) {
  std::thread([changed = std::move(changed)] {
    DirectoryStamp seen = stampOfRecords();
    for (;;) {
      std::this_thread::sleep_for(kRecordsPoll);
      DirectoryStamp now = stampOfRecords();
      if (now == seen) continue;
      seen = now;
      keepSoftwareObject();
      changed();
    }
  }).detach();
}

}  // namespace os2::software
