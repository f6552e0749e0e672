// Text, visibility, enabling and window words.
#include <cstring>

#include "os2/dos/trace.h"
#include "os2/pm/dispatch.h"
#include "os2/pm/display.h"
#include "os2/pm/last_error.h"
#include "os2/pm/paint.h"
#include "os2/pm/queue.h"
#include "os2/pm/tree.h"
#include "os2/pm/windows.h"

using namespace os2::pm;

namespace {

// Takes the tree lock itself, so call it only after the caller's own Locked scope has ended:
// std::mutex is not recursive. A window that is gone counts as another thread's.
bool sameThread(HWND hwnd) {
  Locked tree;
  Window* window = tree->find(hwnd);
  return window && window->tid == currentTid();
}

// The `width` bytes of window words at `index`; null, with the error set, when
// they are not all within the window's words.
unsigned char* windowWord(Window* window, LONG index, size_t width) {
  // With 4 bytes of words and a width of 2, index 2 passes (2 + 2 = 4) and 3 fails. Negative
  // indexes are refused before the cast, because size_t(-1) + 2 would wrap round to 1 and pass.
  if (index < 0 || size_t(index) + width > window->words.size()) {
    setLastError(PMERR_PARAMETER_OUT_OF_RANGE);
    return nullptr;
  }
  return &window->words[size_t(index)];
}

}  // namespace

namespace os2::pm {

// Stores the text and returns false only when there is no such window. What to report is decided
// under the lock and copied to locals, so the repaint and the report can run after it is released.
bool setText(HWND hwnd, const std::string& text, bool announce) {
  std::string title;
  bool changed = false;
  ULONG id = 0;
  {
    Locked tree;
    Window* window = tree->find(hwnd);
    if (!window) return false;
    changed = window->text != text;
    window->text = text;
    id = window->id;
    if (changed && announce && !window->messageBox) {
      // Climbs from the window to the nearest frame or dialog, itself included, whose title will
      // name the place of the change in the report.
      Window* frame = isFrameLike(*window) ? window : tree->find(window->parent);
      while (frame && !isFrameLike(*frame)) frame = tree->find(frame->parent);
      // From here `changed` means "report it". A hidden frame, or a control whose text nobody
      // sees, keeps the report back, though the text is stored all the same.
      if (frame && tree->visible(*frame) && (window->traits.showsText || frame == window)) {
        // Read after the new text was stored, so a frame that renames itself is reported under its
        // new title.
        title = frame->text;
      } else {
        changed = false;
      }
    } else {
      changed = false;
    }
  }
  // Done even when the text is the same as before; only the report depends on a change.
  invalidate(hwnd);
  if (changed) report(os2::drivers::Event::Kind::textChanged, title, text, id);
  return true;
}

}  // namespace os2::pm

// A null pszText sets an empty text.
BOOL WinSetWindowText(HWND hwnd, PCSZ pszText) {
  OS2_TRACE(pm, WinSetWindowText, hwnd, pszText);
  if (!setText(hwnd, pszText ? pszText : "", true)) return badWindow(FALSE);
  WinSendMsg(hwnd, WM_SETWINDOWPARAMS, nullptr, nullptr);  // the control hears it on its own thread
  return TRUE;
}

LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer) {
  OS2_TRACE(pm, WinQueryWindowText, hwnd, cchBufferMax, pchBuffer);
  Window window;
  if (!snapshotWindow(hwnd, window)) return badWindow(0);
  // Also keeps cchBufferMax - 1 below from going negative, which as a size_t would be a huge
  // length.
  if (!pchBuffer || cchBufferMax <= 0) return 0;
  // Leaves room for the terminator: "Hello" into a buffer of 5 copies 4 characters, "Hell", and
  // returns 4.
  size_t n = std::min<size_t>(window.text.size(), size_t(cchBufferMax - 1));
  std::memcpy(pchBuffer, window.text.data(), n);
  pchBuffer[n] = '\0';
  return LONG(n);
}

LONG WinQueryWindowTextLength(HWND hwnd) {
  OS2_TRACE(pm, WinQueryWindowTextLength, hwnd);
  Window window;
  if (!snapshotWindow(hwnd, window)) return badWindow(0);
  return LONG(window.text.size());
}

BOOL WinShowWindow(HWND hwnd, BOOL fShow) {
  OS2_TRACE(pm, WinShowWindow, hwnd, fShow);
  bool changed;
  RECTL shown{};
  {
    Locked tree;
    Window* window = tree->find(hwnd);
    if (!window) return badWindow(FALSE);
    // Compares the window's own bit, not whether it can be seen: showing a child of a hidden
    // parent is a change too.
    changed = bool(window->style & WS_VISIBLE) != bool(fShow);
    // Must come before the bit is cleared, since a hidden window no longer counts as visible.
    // Hiding uses the rectangle below to repaint what the window covered.
    if (tree->visible(*window)) shown = shownArea(tree.get(), *window);
    if (fShow) {
      window->style |= WS_VISIBLE;
    } else {
      window->style &= ~WS_VISIBLE;
    }
  }
  if (!changed) return TRUE;
  // WM_SHOW goes out only when the caller is on the window's own thread. The lock is free by now
  // and the style already holds the new state.
  if (sameThread(hwnd)) callWindowProc(hwnd, WM_SHOW, MPFROMSHORT(fShow ? TRUE : FALSE), nullptr);
  if (fShow) reportIfShown(hwnd);
  if (fShow)
    invalidate(hwnd);
  else
    invalidateArea(shown);
  return TRUE;
}

BOOL WinIsWindowVisible(HWND hwnd) {
  OS2_TRACE(pm, WinIsWindowVisible, hwnd);
  Locked tree;
  Window* window = tree->find(hwnd);
  if (!window) return badWindow(FALSE);
  return tree->visible(*window);
}

BOOL WinEnableWindow(HWND hwnd, BOOL fEnable) {
  OS2_TRACE(pm, WinEnableWindow, hwnd, fEnable);
  bool changed;
  bool looksAlike;
  {
    Locked tree;
    Window* window = tree->find(hwnd);
    if (!window) return badWindow(FALSE);
    // WS_DISABLED is the opposite of fEnable, so equal values mean a change: a disabled window
    // (true) being enabled (true) changes, an enabled one (false) being enabled does not.
    changed = bool(window->style & WS_DISABLED) == bool(fEnable);
    // A frame or dialog looks the same either way (a modal loop disables its
    // owner), and its controls show only their own state.
    looksAlike = isFrameLike(*window);
    if (fEnable) {
      window->style &= ~WS_DISABLED;
    } else {
      window->style |= WS_DISABLED;
    }
  }
  if (changed && sameThread(hwnd))
    callWindowProc(hwnd, WM_ENABLE, MPFROMSHORT(fEnable ? TRUE : FALSE), nullptr);
  if (changed && !looksAlike) invalidate(hwnd);
  return TRUE;
}

BOOL WinIsWindowEnabled(HWND hwnd) {
  OS2_TRACE(pm, WinIsWindowEnabled, hwnd);
  Locked tree;
  Window* window = tree->find(hwnd);
  if (!window) return badWindow(FALSE);
  // Looks at the window's own bit only; a disabled parent makes no difference.
  return !(window->style & WS_DISABLED);
}

USHORT WinQueryWindowUShort(HWND hwnd, LONG index) {
  OS2_TRACE(pm, WinQueryWindowUShort, hwnd, index);
  Locked tree;
  Window* window = tree->find(hwnd);
  if (!window) return badWindow(USHORT(0));
  // The ID is a field of its own, not part of the window words, and only its low 16 bits come
  // back: 0x12345 reads as 0x2345.
  if (index == QWS_ID) return USHORT(window->id);
  const unsigned char* word = windowWord(window, index, 2);
  if (!word) return 0;
  USHORT value;
  // Copied bytewise because any index in range is accepted, even one not aligned for the type.
  std::memcpy(&value, word, 2);
  return value;
}

BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT us) {
  OS2_TRACE(pm, WinSetWindowUShort, hwnd, index, us);
  Locked tree;
  Window* window = tree->find(hwnd);
  if (!window) return badWindow(FALSE);
  if (index == QWS_ID) {
    window->id = us;
    return TRUE;
  }
  unsigned char* word = windowWord(window, index, 2);
  if (!word) return FALSE;
  std::memcpy(word, &us, 2);
  return TRUE;
}

ULONG WinQueryWindowULong(HWND hwnd, LONG index) {
  OS2_TRACE(pm, WinQueryWindowULong, hwnd, index);
  Locked tree;
  Window* window = tree->find(hwnd);
  if (!window) return badWindow(ULONG(0));
  if (index == QWL_STYLE) return window->style;
  const unsigned char* word = windowWord(window, index, 4);
  if (!word) return 0;
  ULONG value;
  std::memcpy(&value, word, 4);
  return value;
}

BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul) {
  OS2_TRACE(pm, WinSetWindowULong, hwnd, index, ul);
  Locked tree;
  Window* window = tree->find(hwnd);
  if (!window) return badWindow(FALSE);
  if (index == QWL_STYLE) {
    // Replaces the whole style without messages or repainting; WinShowWindow and WinEnableWindow
    // are the calls that tell the window of a change.
    window->style = ul;
    return TRUE;
  }
  unsigned char* word = windowWord(window, index, 4);
  if (!word) return FALSE;
  std::memcpy(word, &ul, 4);
  return TRUE;
}

PVOID WinQueryWindowPtr(HWND hwnd, LONG index) {
  OS2_TRACE(pm, WinQueryWindowPtr, hwnd, index);
  Locked tree;
  Window* window = tree->find(hwnd);
  if (!window) return badWindow(PVOID(nullptr));
  // Pointers are kept by exact index, apart from the window words: one stored here is not seen by
  // WinQueryWindowULong at the same index. An index never set gives null without an error.
  auto it = window->pointers.find(index);
  return it == window->pointers.end() ? nullptr : it->second;
}

BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p) {
  OS2_TRACE(pm, WinSetWindowPtr, hwnd, index, p);
  Locked tree;
  Window* window = tree->find(hwnd);
  if (!window) return badWindow(FALSE);
  // The index is checked as if the pointer took a 4-byte word, though it goes into the map. A
  // window with 4 bytes of words therefore has index 0 only.
  if (index < 0 || size_t(index) + 4 > window->words.size()) {
    setLastError(PMERR_PARAMETER_OUT_OF_RANGE);
    return FALSE;
  }
  window->pointers[index] = p;
  return TRUE;
}
