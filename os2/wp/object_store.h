// The Workplace Shell's object store: the file prefix/desktop/objects.ini,
// one section per object, shared by every process of the prefix.
//
//   [0x00030002]
//   Class=WPFolder
//   Title=Vandrel
//   ObjectID=<WP_VNDFOLDER>
//   Location=<WP_DESKTOP>
//   Setup.OPEN=DEFAULT
//
// The desktop itself (class WPDesktop, ID <WP_DESKTOP>) is always there.
// Folders get handles 0x0003nnnn and other objects 0x0002nnnn, nnnn counting
// up in [Store] NextHandle. A change runs under prefix/desktop/.lock and
// the file is replaced through a temporary one, so two processes never lose
// each other's updates and a reader never sees half a file.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "os2/os2def.h"
#include "os2/storage/store_file.h"
#include "os2/wp/setup_string.h"

namespace os2::wp {

struct DesktopObject {
  HOBJECT handle = NULLHANDLE;
  std::string className;
  std::string title;
  std::string objectId;  // empty for an object without one
  std::string location;  // the object ID of the folder that holds it; empty for the desktop
  SetupKeys setup;       // the setup string's keys other than OBJECTID

  bool isFolder() const { return className == "WPFolder" || className == "WPDesktop"; }
};

constexpr const char* kDesktopId = "<WP_DESKTOP>";

class ObjectStore {
 public:
  // kChange locks the store for this object's lifetime (or until close())
  // and reads it; kRead only reads it, which needs no lock since the file is
  // only ever replaced whole, and cannot save.
  enum class Access { kChange, kRead };
  explicit ObjectStore(Access access = Access::kChange);
  ObjectStore(const ObjectStore&) = delete;
  ObjectStore& operator=(const ObjectStore&) = delete;

  // False when the store's directory or lock cannot be had, or its file is unreadable
  // (a store not made yet reads as one holding the desktop alone).
  bool ok() const { return ok_; }

  std::vector<DesktopObject>& objects() { return objects_; }
  DesktopObject* findByHandle(HOBJECT handle);
  // Object IDs compare without regard to case.
  DesktopObject* findById(const std::string& objectId);

  // A handle for a new object; NULLHANDLE when all are used.
  HOBJECT newHandle(bool folder);

  // Writes the objects back; false (and the file unchanged) when it cannot.
  bool save();
  // Gives up the lock before the object ends (the objects stay readable).
  void close() {
    lock_.reset();
    ok_ = false;
  }

 private:
  void load(const std::string& text);

  std::string dir_;
  std::optional<os2::storage::FileLock> lock_;
  bool ok_ = false;
  bool copied_ = false;  // a flushed copy of the store is there
  dev_t device_ = 0;     // the file read, or 0 when there is none
  ino_t inode_ = 0;
  std::string readText_;  // what it held
  ULONG nextHandle_ = 2;  // 1 is the desktop's
  std::vector<DesktopObject> objects_;
};

}  // namespace os2::wp
