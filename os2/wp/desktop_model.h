// What the desktop shows: the object store read and checked. Objects of
// unknown classes, objects outside every folder the desktop reaches (a
// folder inside itself, a loop of folders), programs whose file is missing
// and icons that cannot be read are each named once on stderr; the rest
// is shown.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "os2/os2def.h"
#include "os2/wp/object_store.h"

namespace os2::gpi {
class Bitmap;
}

namespace os2::wp {

struct ShellObject {
  DesktopObject stored;
  std::shared_ptr<const os2::gpi::Bitmap> icon;
  HPOINTER pointer = NULLHANDLE;  // the same icon for the title bar of its window
  bool folder() const { return stored.isFolder(); }
  const std::string& title() const { return stored.title; }
  // A setup key's value, empty when it is not given.
  std::string setup(const char* key) const;
};

// Names each problem once per process, on stderr.
class ProblemLog {
 public:
  void name(const DesktopObject& object, const std::string& why);

 private:
  std::set<std::string> named_;
};

class DesktopModel {
 public:
  // Reads the store; false (and the model empty) when it cannot be read.
  // With `saving`, takes those objects (being saved by this process) instead.
  bool read(ProblemLog& problems, const std::vector<DesktopObject>* saving = nullptr);

  // The objects shown inside the folder with this object ID, in store order.
  std::vector<const ShellObject*> contentsOf(const std::string& folderId) const;
  const ShellObject* byHandle(HOBJECT handle) const;

 private:
  bool reachesDesktop(const DesktopObject& object, ProblemLog& problems) const;

  std::vector<ShellObject> objects_;
};

}  // namespace os2::wp
