/*
 * Keeps one table of resource definitions for the whole process, keyed by module, type and ID.
 * WinRegisterResources checks an array of them and copies it in, and findResource hands out
 * pointers into the table. Both take the same mutex.
 */
#include "os2/pm/resources.h"

#include <map>
#include <mutex>
#include <tuple>

#include "os2/dos/trace.h"
#include "os2/pm/last_error.h"
#include "os2/win.h"

namespace os2::pm {
namespace {

using Key = std::tuple<HMODULE, ULONG, ULONG>;

std::mutex registryLock;
std::map<Key, RESOURCEDEF>& registry() {
  static auto* resources = new std::map<Key, RESOURCEDEF>;
  return *resources;
}

bool knownType(ULONG type) {
  return type == RT_POINTER || type == RT_BITMAP || type == RT_MENU || type == RT_DIALOG;
}

}  // namespace

const RESOURCEDEF* findResource(HMODULE hmod, ULONG type, ULONG id) {
  std::lock_guard guard(registryLock);
  auto it = registry().find({hmod, type, id});
  if (it == registry().end()) {
    setLastError(PMERR_RESOURCE_NOT_FOUND);
    return nullptr;
  }
  return &it->second;  // map nodes stay put
}

}  // namespace os2::pm

using namespace os2::pm;

BOOL WinRegisterResources(HMODULE hmod, const RESOURCEDEF* pResources, ULONG cResources) {
  OS2_TRACE(pm, WinRegisterResources, hmod, pResources, cResources);
  if (!pResources && cResources) {
    setLastError(PMERR_INVALID_PARAMETERS);
    return FALSE;
  }
  // Every entry is checked before the first is stored, so one bad entry leaves the table as it
  // was.
  for (ULONG i = 0; i < cResources; ++i) {
    if (!knownType(pResources[i].idType) || !pResources[i].pData) {
      setLastError(PMERR_INVALID_PARAMETERS);
      return FALSE;
    }
  }
  std::lock_guard guard(registryLock);
  for (ULONG i = 0; i < cResources; ++i) {
    const RESOURCEDEF& r = pResources[i];
    // A key registered again replaces the earlier definition. Only the structure is copied, so
    // what pData points to must outlive the entry.
    registry()[{hmod, r.idType, r.idName}] = r;
  }
  return TRUE;
}
