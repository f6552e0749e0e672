#include "os2/pm/classes.h"

#include <cstring>
#include <map>
#include <mutex>

#include "os2/pm/last_error.h"

namespace os2::pm {
namespace {

struct Predefined {
  PCSZ atom;
  const char* name;
  PFNWP proc;
  Kind kind;
};

const Predefined kPredefined[] = {
    {WC_FRAME, "frame", FrameWndProc, Kind::frame},
    {WC_STATIC, "static", StaticWndProc, Kind::control},
    {WC_BUTTON, "button", ButtonWndProc, Kind::control},
    {WC_ENTRYFIELD, "entryfield", EntryFieldWndProc, Kind::control},
    {WC_LISTBOX, "listbox", ListBoxWndProc, Kind::control},
    {WC_SCROLLBAR, "scrollbar", ScrollBarWndProc, Kind::control},
    {WC_SLIDER, "slider", SliderWndProc, Kind::control},
    {WC_MENU, "menu", MenuWndProc, Kind::control},
    {WC_TITLEBAR, "titlebar", TitleBarWndProc, Kind::control},
};

std::mutex registryLock;
std::map<std::string, WindowClass>& registered() {
  static auto* classes = new std::map<std::string, WindowClass>;
  return *classes;
}

bool isAtom(PCSZ pszClass) { return (uintptr_t(pszClass) >> 16) == 0xFFFF; }

}  // namespace

bool findClass(PCSZ pszClass, WindowClass& out) {
  if (!pszClass) return false;
  if (isAtom(pszClass)) {
    for (const Predefined& p : kPredefined) {
      if (p.atom == pszClass) {
        out = {p.name, p.proc, 0, 0, p.kind};
        return true;
      }
    }
    return false;
  }
  std::lock_guard guard(registryLock);
  auto it = registered().find(pszClass);
  if (it == registered().end()) return false;
  out = it->second;
  return true;
}

}  // namespace os2::pm

using namespace os2::pm;

BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData) {
  if (hab == NULLHANDLE || !pszClassName || isAtom(pszClassName) || !*pszClassName || !pfnWndProc ||
      cbWindowData > 4096) {
    setLastError(PMERR_INVALID_PARAMETERS);
    return FALSE;
  }
  std::lock_guard guard(registryLock);
  registered()[pszClassName] = {pszClassName, pfnWndProc, flStyle, cbWindowData, Kind::generic};
  return TRUE;
}
