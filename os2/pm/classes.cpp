/*
 * Resolves a class name to its window procedure and traits. Predefined classes sit in a constant
 * table matched by atom and need no lock; registered ones live in a map by name, guarded by a
 * mutex. Registration refuses atoms, so the two sets never overlap, and lookups hand out copies,
 * so a caller holds nothing that a later registration could change.
 */
#include "os2/pm/classes.h"

#include <cstring>
#include <map>
#include <mutex>

#include "os2/dos/trace.h"
#include "os2/pm/last_error.h"

namespace os2::pm {
namespace {

struct Predefined {
  PCSZ atom;
  const char* name;
  PFNWP proc;
  ClassTraits traits;
};

// Traits: frame-like, shows its text, takes the focus, what it paints.
constexpr ClassTraits kFrame{true, true, true, Coverage::whole};
constexpr ClassTraits kTextControl{false, true, true, Coverage::part};
// Taking no focus matters to dialogs: the mnemonic of such a control moves the focus on to the
// item after it.
constexpr ClassTraits kLabel{false, true, false, Coverage::wholeUnlessBitmap};
constexpr ClassTraits kControl{false, false, true, Coverage::part};
constexpr ClassTraits kWholeControl{false, false, true, Coverage::whole};
constexpr ClassTraits kDecoration{false, false, false, Coverage::part};

}  // namespace

// Each predefined class is its window procedure, in a file of its own, and
// one row of this table.
MRESULT staticWndProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT buttonWndProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT entryFieldWndProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT listBoxWndProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT scrollBarWndProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT sliderWndProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT menuWndProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT titleBarWndProc(HWND, ULONG, MPARAM, MPARAM);

namespace {

const Predefined kPredefined[] = {
    {WC_FRAME, "frame", frameWndProc, kFrame},
    {WC_STATIC, "static", staticWndProc, kLabel},
    {WC_BUTTON, "button", buttonWndProc, kTextControl},
    {WC_ENTRYFIELD, "entryfield", entryFieldWndProc, kTextControl},
    {WC_LISTBOX, "listbox", listBoxWndProc, kControl},
    {WC_SCROLLBAR, "scrollbar", scrollBarWndProc, kControl},
    {WC_SLIDER, "slider", sliderWndProc, kWholeControl},
    {WC_MENU, "menu", menuWndProc, kControl},
    {WC_TITLEBAR, "titlebar", titleBarWndProc, kDecoration},
};

std::mutex registryLock;
// Allocated once and never freed, so the map is still there for threads running while the process
// exits.
std::map<std::string, WindowClass>& registered() {
  static auto* classes = new std::map<std::string, WindowClass>;
  return *classes;
}

// An atom is a number with 0xFFFF in the upper bits, such as 0xFFFF0003, not an address: it must
// not be read as a string.
bool isAtom(PCSZ pszClass) { return (uintptr_t(pszClass) >> 16) == 0xFFFF; }

}  // namespace

ClassTraits dialogTraits() { return kFrame; }

bool findClass(PCSZ pszClass, WindowClass& out) {
  if (!pszClass) return false;
  if (isAtom(pszClass)) {
    for (const Predefined& p : kPredefined) {
      if (p.atom == pszClass) {
        out = {p.name, p.atom, p.proc, 0, 0, p.traits};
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
  OS2_TRACE(pm, WinRegisterClass, hab, pszClassName, pfnWndProc, flStyle, cbWindowData);
  // isAtom comes before *pszClassName, since an atom can't be dereferenced. 4096 bytes of window
  // data pass, 4097 don't.
  if (hab == NULLHANDLE || !pszClassName || isAtom(pszClassName) || !*pszClassName || !pfnWndProc ||
      cbWindowData > 4096) {
    setLastError(PMERR_INVALID_PARAMETERS);
    return FALSE;
  }
  std::lock_guard guard(registryLock);
  // Registering a name again replaces its entry.
  registered()[pszClassName] = {pszClassName, nullptr, pfnWndProc, flStyle, cbWindowData, kControl};
  return TRUE;
}
