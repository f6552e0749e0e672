// The entry field: one line of text with a limit, a cursor and a selection,
// edited by the keys a person types.
#include <algorithm>

#include "os2/gpi/font.h"
#include "os2/pm/classes.h"
#include "os2/pm/fonts.h"
#include "os2/pm/painter.h"
#include "os2/pm/windows.h"

namespace os2::pm {
namespace {

constexpr size_t kDefaultLimit = 32;

// The cursor and the anchor are byte offsets into the window's text, and equal offsets mean no
// selection. The text itself lives in the window, so code that uses the offsets clamps them to its
// current length.
struct EntryData : ControlData {
  size_t limit = kDefaultLimit;
  size_t cursor = 0;
  size_t anchor = 0;  // the other end of the selection
  bool changed = false;
  bool focused = false;
};

ULONG styleOf(HWND hwnd) { return WinQueryWindowULong(hwnd, QWL_STYLE); }

void store(HWND hwnd, EntryData* data, const std::string& text) {
  setText(hwnd, text, false);
  // Set before the owner hears EN_CHANGE, so that an owner asking EM_QUERYCHANGED from its handler
  // is answered TRUE.
  data->changed = true;
  WinSendMsg(WinQueryWindow(hwnd, QW_OWNER), WM_CONTROL,
             MPFROM2SHORT(WinQueryWindowUShort(hwnd, QWS_ID), EN_CHANGE), MPFROMHWND(hwnd));
}

// Replaces the selection by `typed`, as far as the limit allows.
void insert(HWND hwnd, EntryData* data, const std::string& typed) {
  std::string text = windowText(hwnd);
  // The selection may run either way: cursor 2 and anchor 5 give from 2 and to 5, as do cursor 5
  // and anchor 2.
  size_t from = std::min({data->cursor, data->anchor, text.size()});
  size_t to = std::min(std::max(data->cursor, data->anchor), text.size());
  text.erase(from, to - from);
  // Counted after the selection is gone: with a limit of 32, a text of 30 and 5 selected, 25
  // remain and 7 fit. A text already longer than the limit gives 0, where a plain subtraction of
  // unsigned sizes would wrap.
  size_t room = data->limit > text.size() ? data->limit - text.size() : 0;
  if (room == 0 && !typed.empty()) {
    WinAlarm(HWND_DESKTOP, WA_WARNING);
    // Without a selection nothing has changed, so nothing is stored and the owner isn't told. With
    // one, its removal is still stored below.
    if (to == from) return;
  }
  std::string part = typed.substr(0, room);
  text.insert(from, part);
  data->cursor = data->anchor = from + part.size();
  store(hwnd, data, text);
}

bool moveKey(HWND hwnd, EntryData* data, USHORT vk, bool shift) {
  size_t size = windowText(hwnd).size();
  size_t& at = data->cursor;
  switch (vk) {
    case VK_LEFT:
      if (at > 0) --at;
      break;
    case VK_RIGHT:
      if (at < size) ++at;
      break;
    case VK_HOME:
      at = 0;
      break;
    case VK_END:
      at = size;
      break;
    default:
      return false;
  }
  // With Shift the anchor stays and the selection stretches to the cursor; without it the
  // selection collapses.
  if (!shift) data->anchor = at;
  return true;
}

MRESULT onChar(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  USHORT flags = SHORT1FROMMP(mp1);
  USHORT ch = SHORT1FROMMP(mp2);
  USHORT vk = SHORT2FROMMP(mp2);
  if (flags & KC_KEYUP) return nullptr;
  auto* data = controlData<EntryData>(hwnd);
  bool readOnly = styleOf(hwnd) & ES_READONLY;
  if (flags & KC_VIRTUALKEY) {
    // Tried before the read-only test, so the cursor and selection can be moved in a read-only
    // field too.
    if (moveKey(hwnd, data, vk, flags & KC_SHIFT)) {
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMSHORT(TRUE);
    }
    if ((vk == VK_BACKSPACE || vk == VK_DELETE) && !readOnly) {
      std::string text = windowText(hwnd);
      if (data->cursor == data->anchor) {
        // Without a selection, the one character to delete is selected by moving the anchor;
        // insert then replaces it by nothing. With the cursor at 3, Backspace removes the byte at
        // 2 and Delete the one at 3.
        if (vk == VK_BACKSPACE && data->cursor > 0) data->anchor = data->cursor - 1;
        if (vk == VK_DELETE && data->cursor < text.size()) data->anchor = data->cursor + 1;
      }
      insert(hwnd, data, "");
      return MRFROMSHORT(TRUE);
    }
  }
  // Takes single-byte characters from the blank to 0xFF; control codes and Ctrl or Alt
  // combinations go on to the default procedure.
  if ((flags & KC_CHAR) && !(flags & (KC_CTRL | KC_ALT)) && ch >= ' ' && ch < 0x100 && !readOnly) {
    insert(hwnd, data, std::string(1, char(ch)));
    return MRFROMSHORT(TRUE);
  }
  return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);  // Tab, Enter, Esc: the dialog's
}

// ES_MARGIN: a border half a character wide and a quarter of one high
// around the rectangle the text takes, outside it.
SIZEL marginOf(const os2::gpi::Font* font) {
  if (!font) return {3, 3};
  const FONTMETRICS& m = font->metrics();
  // An average width of 7 and a height of 17 give a margin of 3 by 4; small fonts get at least 2
  // by 2.
  return {std::max<LONG>(2, m.lAveCharWidth / 2), std::max<LONG>(2, m.lMaxBaselineExt / 4)};
}

MRESULT onCreate(HWND hwnd) {
  if (!(styleOf(hwnd) & ES_MARGIN)) return nullptr;
  SWP swp;
  WinQueryWindowPos(hwnd, &swp);
  SIZEL margin = marginOf(fontNamed(windowFont(hwnd)).get());
  // Grows the window outwards so that the text keeps the rectangle asked for: with a margin of 3,
  // x 100 and width 80 become x 97 and width 86.
  WinSetWindowPos(hwnd, NULLHANDLE, swp.x - margin.cx, swp.y - margin.cy, swp.cx + 2 * margin.cx,
                  swp.cy + 2 * margin.cy, SWP_MOVE | SWP_SIZE);
  return nullptr;
}

void onPaint(HWND hwnd) {
  Painter painter(hwnd);
  if (!painter.ok()) return;
  auto* data = controlData<EntryData>(hwnd);
  RECTL r = painter.bounds();
  painter.fill(r, colour::kWhite);
  painter.frame(r, colour::kShadow, colour::kWhite);
  std::string text = windowText(hwnd);
  // One star for each byte, so the cursor offset still fits the masked text.
  if (styleOf(hwnd) & ES_UNREADABLE) text.assign(text.size(), '*');
  // The line of text takes the field's height inside the border lines.
  LONG left = (styleOf(hwnd) & ES_MARGIN) ? marginOf(painter.font()).cx : 2;
  RECTL inner{r.xLeft + left, r.yBottom + 1, r.xRight - left, r.yTop - 1};
  const os2::gpi::Font* font = painter.font();
  size_t cursor = std::min(data->cursor, text.size());
  // ES_AUTOSCROLL: the text moves left far enough to show the cursor.
  size_t first = 0;
  if (font && (styleOf(hwnd) & ES_AUTOSCROLL)) {
    // Drops characters from the left until the part before the cursor fits, less one pixel for the
    // cursor line. This is worked out anew at each paint, as no scroll position is kept, and it
    // ends at the latest when first reaches the cursor.
    while (first < cursor && font->textWidth(text.substr(first, cursor - first)) > inner.xRight - inner.xLeft - 1)
      ++first;
  }
  std::string shown = text.substr(first);
  painter.text(inner, shown, DT_LEFT | DT_VCENTER, colour::kBlack);
  if (data->focused && font) {
    LONG x = inner.xLeft + font->textWidth(shown.substr(0, cursor - first));
    painter.fill({x, inner.yBottom + 1, x + 1, inner.yTop - 1}, colour::kBlack);
  }
}

}  // namespace

MRESULT entryFieldWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE:
      return onCreate(hwnd);
    case WM_CHAR:
      return onChar(hwnd, mp1, mp2);
    case EM_SETTEXTLIMIT:
      // A text already longer than the new limit isn't cut; insert only refuses to add to it.
      controlData<EntryData>(hwnd)->limit = SHORT1FROMMP(mp1);
      return MRFROMSHORT(TRUE);
    case EM_QUERYCHANGED: {
      auto* data = controlData<EntryData>(hwnd);
      bool changed = data->changed;
      // Asking clears the flag, so each answer covers the time since the last question.
      data->changed = false;
      return MRFROMSHORT(changed);
    }
    case EM_QUERYSEL: {
      auto* data = controlData<EntryData>(hwnd);
      // The lower offset goes in the low word, whichever end the cursor is at.
      return MRFROM2SHORT(std::min(data->cursor, data->anchor), std::max(data->cursor, data->anchor));
    }
    case EM_SETSEL: {
      auto* data = controlData<EntryData>(hwnd);
      size_t size = windowText(hwnd).size();
      // Offsets past the end are clamped, so 0 and 0xFFFF select the whole text and leave the
      // cursor at its end.
      data->anchor = std::min<size_t>(SHORT1FROMMP(mp1), size);
      data->cursor = std::min<size_t>(SHORT2FROMMP(mp1), size);
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMSHORT(TRUE);
    }
    case EM_QUERYREADONLY:
      return MRFROMSHORT((styleOf(hwnd) & ES_READONLY) != 0);
    case EM_SETREADONLY: {
      ULONG style = styleOf(hwnd);
      WinSetWindowULong(hwnd, QWL_STYLE, SHORT1FROMMP(mp1) ? style | ES_READONLY : style & ~ES_READONLY);
      // Answers the state before the change.
      return MRFROMSHORT((style & ES_READONLY) != 0);
    }
    case WM_SETWINDOWPARAMS: {
      // A new text from the program: the cursor goes to its end.
      auto* data = controlData<EntryData>(hwnd);
      data->cursor = data->anchor = windowText(hwnd).size();
      data->changed = true;
      return MRFROMSHORT(TRUE);
    }
    case WM_SETFOCUS:
      controlData<EntryData>(hwnd)->focused = SHORT1FROMMP(mp2) != 0;
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return nullptr;
    case WM_BUTTON1DOWN:
      // A click takes the focus but leaves the cursor and selection where they were.
      WinSetFocus(HWND_DESKTOP, hwnd);
      return MRFROMSHORT(TRUE);
    case WM_PAINT:
      onPaint(hwnd);
      return nullptr;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace os2::pm
