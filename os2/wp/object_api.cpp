// The PMWP calls over the object store of object_store.h. Failures set the
// error that WinGetLastError then reports on the calling thread.
#include <strings.h>

#include <functional>

#include "os2/dos/trace.h"
#include "os2/pm/last_error.h"
#include "os2/win.h"
#include "os2/wp.h"
#include "os2/wp/object_openers.h"
#include "os2/wp/object_record.h"
#include "os2/wp/object_store.h"
#include "os2/wp/shell.h"

using os2::wp::DesktopObject;
using os2::wp::ObjectStore;

namespace {

HOBJECT fail(ERRORID error) {
  os2::pm::setLastError(MAKEERRORID(SEVERITY_ERROR, error));
  return NULLHANDLE;
}

BOOL refuse(ERRORID error) {
  fail(error);
  return FALSE;
}

// Saves the store and lets the desktop show the change; the desktop takes
// the new objects while they go to the disk (a flush takes a while).
bool saveAndShow(ObjectStore& store) {
  bool saved = false;
  {
    os2::wp::ShowingObjects showing(store.objects());
    saved = store.save();
  }
  store.close();
  if (!saved) os2::wp::storeChangedHere();  // back to what the file holds
  return saved;
}

bool isCreatableClass(const std::string& name) {
  return name == "WPFolder" || name == "WPProgram" || name == os2::wp::kInstalledSoftwareClass;
}

// The object that a new one with these properties stands for: the one with
// its object ID, or, without an ID, the one of the same class and title in
// the same folder (only where the flag asks to reuse one).
DesktopObject* existingObject(ObjectStore& store, const DesktopObject& wanted, ULONG flags) {
  if (!wanted.objectId.empty()) return store.findById(wanted.objectId);
  if (flags == CO_FAILIFEXISTS) return nullptr;
  for (DesktopObject& object : store.objects()) {
    if (object.className == wanted.className && object.title == wanted.title &&
        strcasecmp(object.location.c_str(), wanted.location.c_str()) == 0)
      return &object;
  }
  return nullptr;
}

// Removes the object and, for a folder, everything inside it.
void removeObject(ObjectStore& store, HOBJECT handle) {
  DesktopObject* object = store.findByHandle(handle);
  if (!object) return;
  const std::string id = object->isFolder() ? object->objectId : std::string();
  std::erase_if(store.objects(), [&](const DesktopObject& o) { return o.handle == handle; });
  if (id.empty()) return;
  std::vector<HOBJECT> inside;
  for (const DesktopObject& o : store.objects())
    if (strcasecmp(o.location.c_str(), id.c_str()) == 0) inside.push_back(o.handle);
  for (HOBJECT h : inside) removeObject(store, h);
}

}  // namespace

namespace {

// The object made or updated is copied to `*made`, as it was saved.
HOBJECT createObject(PCSZ pszClassName, PCSZ pszTitle, PCSZ pszSetupString, PCSZ pszLocation, ULONG ulFlags,
                     DesktopObject* made, bool* created) {
  if (!pszClassName || !isCreatableClass(pszClassName)) return fail(WPERR_INVALID_CLASS);
  if (ulFlags > CO_UPDATEIFEXISTS) return fail(PMERR_INVALID_FLAG);
  DesktopObject wanted;
  wanted.className = pszClassName;
  wanted.title = pszTitle ? pszTitle : "";
  wanted.location = pszLocation ? pszLocation : "";
  wanted.setup = os2::wp::parseSetupString(pszSetupString ? pszSetupString : "");
  if (const std::string* id = os2::wp::findSetupKey(wanted.setup, "OBJECTID")) wanted.objectId = *id;
  std::erase_if(wanted.setup, [](const auto& key) { return key.first == "OBJECTID"; });

  ObjectStore store;
  if (!store.ok()) return fail(WPERR_INI_FILE_WRITE);
  const DesktopObject* folder = store.findById(wanted.location);
  if (!folder || !folder->isFolder()) return fail(WPERR_INVALID_FOLDER);

  if (DesktopObject* existing = existingObject(store, wanted, ulFlags)) {
    if (ulFlags == CO_FAILIFEXISTS || existing->className != wanted.className)
      return fail(WPERR_ALREADY_EXISTS);
    if (ulFlags == CO_UPDATEIFEXISTS) {
      // The setup applies to the object where it is; its place does not change.
      const std::string oldTitle = existing->title;
      const os2::wp::SetupKeys oldSetup = existing->setup;
      existing->title = wanted.title;
      for (const auto& [key, value] : wanted.setup) os2::wp::setSetupKey(&existing->setup, key, value);
      *made = *existing;
      // An update that changes nothing leaves the store as it is on the disk (a flush saved).
      if (existing->title == oldTitle && existing->setup == oldSetup) return made->handle;
      return saveAndShow(store) ? made->handle : fail(WPERR_INI_FILE_WRITE);
    }
    removeObject(store, existing->handle);  // CO_REPLACEIFEXISTS
  }
  wanted.handle = store.newHandle(wanted.isFolder());
  if (wanted.handle == NULLHANDLE) return fail(WPERR_NO_MEMORY);
  store.objects().push_back(wanted);
  *made = wanted;
  *created = true;
  return saveAndShow(store) ? wanted.handle : fail(WPERR_INI_FILE_WRITE);
}

}  // namespace

HOBJECT WinCreateObject(PCSZ pszClassName, PCSZ pszTitle, PCSZ pszSetupString, PCSZ pszLocation,
                        ULONG ulFlags) {
  OS2_TRACE(wp, WinCreateObject, pszClassName, pszTitle, pszSetupString, pszLocation, ulFlags);
  DesktopObject made;
  bool created = false;
  HOBJECT object =
      createObject(pszClassName, pszTitle, pszSetupString, pszLocation, ulFlags, &made, &created);
  os2::wp::recordCreation(object != NULLHANDLE ? &made : nullptr, created);
  return object;
}

BOOL WinDestroyObject(HOBJECT hObject) {
  OS2_TRACE(wp, WinDestroyObject, hObject);
  ObjectStore store;
  if (!store.ok()) return refuse(WPERR_INI_FILE_WRITE);
  const DesktopObject* object = store.findByHandle(hObject);
  if (!object || object->className == "WPDesktop") return refuse(WPERR_OBJECT_NOT_FOUND);
  removeObject(store, hObject);
  return saveAndShow(store) ? TRUE : refuse(WPERR_INI_FILE_WRITE);
}

HOBJECT WinQueryObject(PCSZ pszObjectID) {
  OS2_TRACE(wp, WinQueryObject, pszObjectID);
  ObjectStore store;
  const DesktopObject* object = store.ok() && pszObjectID ? store.findById(pszObjectID) : nullptr;
  return object ? object->handle : fail(WPERR_OBJECT_NOT_FOUND);
}
