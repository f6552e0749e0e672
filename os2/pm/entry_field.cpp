// The entry field: one line of text with a limit, a cursor and a selection,
// edited by the keys a person types.
#include <algorithm>
#include <cstdlib>

#include "os2/gpi/font.h"
#include "os2/pm/classes.h"
#include "os2/pm/fonts.h"
#include "os2/pm/painter.h"
#include "os2/pm/windows.h"

namespace os2::pm {
namespace {

constexpr size_t kDefaultLimit = 32;

// State kept for one field; the text itself is the window's text, not held here. Cursor and anchor
// are boundaries between characters, from 0 to the text's length. They are equal when nothing is
// selected, and either one may be the greater, depending on which way the selection was made.
struct EntryData : ControlData {
  size_t limit = kDefaultLimit;
  size_t cursor = 0;
  size_t anchor = 0;  // the other end of the selection
  // Set by store() and by WM_SETWINDOWPARAMS; EM_QUERYCHANGED reads and clears it.
  bool changed = false;
  bool focused = false;
  bool selecting = false;  // button 1 went down on the field and is held
};

ULONG styleOf(HWND hwnd) { return WinQueryWindowULong(hwnd, QWL_STYLE); }

// The owner is told with a send, so its EN_CHANGE handler runs before this returns and may query
// the field. Callers must therefore have put the cursor and the anchor in their new places first.
void store(HWND hwnd, EntryData* data, const std::string& text) {
  setText(hwnd, text, false);
  data->changed = true;
  WinSendMsg(WinQueryWindow(hwnd, QW_OWNER), WM_CONTROL,
             MPFROM2SHORT(WinQueryWindowUShort(hwnd, QWS_ID), EN_CHANGE), MPFROMHWND(hwnd));
}

// Replaces the selection by `typed`, as far as the limit allows.
void insert(HWND hwnd, EntryData* data, const std::string& typed) {
  // Deleting is the same operation with an empty `typed`. With "abcdef", limit 6, cursor 4, anchor
  // 2 and "X" typed, "cd" is erased, the room is 2, the text becomes "abXef", and cursor and
  // anchor both end at 3.
  std::string text = windowText(hwnd);
  size_t from = std::min({data->cursor, data->anchor, text.size()});
  size_t to = std::min(std::max(data->cursor, data->anchor), text.size());
  text.erase(from, to - from);
  // The sizes are unsigned and EM_SETTEXTLIMIT does not shorten a text already there, so a plain
  // subtraction could wrap to a huge room.
  size_t room = data->limit > text.size() ? data->limit - text.size() : 0;
  // Room is measured after the selection is erased. If there is still none, the alarm sounds;
  // without a selection nothing changes and the owner hears nothing, while with one its removal
  // still goes through.
  if (room == 0 && !typed.empty()) {
    WinAlarm(HWND_DESKTOP, WA_WARNING);
    if (to == from) return;
  }
  std::string part = typed.substr(0, room);
  text.insert(from, part);
  data->cursor = data->anchor = from + part.size();
  store(hwnd, data, text);
}

// Returns true for a key it knows even when the cursor is already at the end it moves towards, so
// that the key is not passed on. Without Shift the anchor follows and the selection collapses:
// cursor 3 and anchor 1 become 2 and 2 on Left.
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
  if (!shift) data->anchor = at;
  return true;
}

MRESULT onChar(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  USHORT flags = SHORT1FROMMP(mp1);
  USHORT ch = SHORT1FROMMP(mp2);
  USHORT vk = SHORT2FROMMP(mp2);
  if (flags & KC_KEYUP) return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);  // Alt alone: the dialog's
  auto* data = controlData<EntryData>(hwnd);
  bool readOnly = styleOf(hwnd) & ES_READONLY;
  if (flags & KC_VIRTUALKEY) {
    if (moveKey(hwnd, data, vk, flags & KC_SHIFT)) {
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMSHORT(TRUE);
    }
    if ((vk == VK_BACKSPACE || vk == VK_DELETE) && !readOnly) {
      std::string text = windowText(hwnd);
      // With nothing selected, the neighbouring character is selected first and insert() then
      // erases it: Backspace at 3 sets the anchor to 2, and the cursor ends at 2. At the text's
      // edge the selection stays empty.
      if (data->cursor == data->anchor) {
        if (vk == VK_BACKSPACE && data->cursor > 0) data->anchor = data->cursor - 1;
        if (vk == VK_DELETE && data->cursor < text.size()) data->anchor = data->cursor + 1;
      }
      insert(hwnd, data, "");
      return MRFROMSHORT(TRUE);
    }
  }
  // A virtual key not handled above can still arrive here as a character. Ctrl and Alt
  // combinations are left to the default procedure, and codes above 0xFF would not fit the one
  // byte stored.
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
  // An average width of 6 and a height of 16 give a margin of 3 by 4. The minimum of 2 leaves
  // space for the two border lines that onPaint draws.
  const FONTMETRICS& m = font->metrics();
  return {std::max<LONG>(2, m.lAveCharWidth / 2), std::max<LONG>(2, m.lMaxBaselineExt / 4)};
}

MRESULT onCreate(HWND hwnd) {
  // The window grows outwards so that the rectangle it was created with stays the text's: with a
  // margin 3 wide, x 50 and width 100 become 47 and 106.
  if (!(styleOf(hwnd) & ES_MARGIN)) return nullptr;
  SWP swp;
  WinQueryWindowPos(hwnd, &swp);
  SIZEL margin = marginOf(fontNamed(windowFont(hwnd)).get());
  WinSetWindowPos(hwnd, NULLHANDLE, swp.x - margin.cx, swp.y - margin.cy, swp.cx + 2 * margin.cx,
                  swp.cy + 2 * margin.cy, SWP_MOVE | SWP_SIZE);
  return nullptr;
}

// Where the text shows: the rectangle of its line, and the first character
// shown (ES_AUTOSCROLL moves the text left far enough to show the cursor).
struct Line {
  RECTL inner{};
  std::string text;  // as shown: '*' for each character of an ES_UNREADABLE field
  size_t first = 0;
};

// Painting and hit testing both take their layout from here, so a click finds the character where
// it was drawn. The scroll position is not stored: it is worked out afresh from the cursor,
// starting at the first character.
Line lineOf(HWND hwnd, const os2::gpi::Font* font, const RECTL& bounds, size_t cursor) {
  Line line;
  line.text = windowText(hwnd);
  // The length stays the same, so cursor and anchor index the masked text as they do the real one.
  if (styleOf(hwnd) & ES_UNREADABLE) line.text.assign(line.text.size(), '*');
  // The line of text takes the field's height inside the border lines.
  bool margin = styleOf(hwnd) & ES_MARGIN;
  LONG left = margin ? marginOf(font).cx : 2;
  LONG down = margin ? 2 : 1;
  line.inner = {bounds.xLeft + left, bounds.yBottom + down, bounds.xRight - left, bounds.yTop - down};
  cursor = std::min(cursor, line.text.size());
  if (font && (styleOf(hwnd) & ES_AUTOSCROLL)) {
    // One column is kept back for the cursor bar, which would otherwise fall outside the rectangle
    // when the text before it fills the width.
    const LONG width = line.inner.xRight - line.inner.xLeft - 1;
    while (line.first < cursor && font->textWidth(line.text.substr(line.first, cursor - line.first)) > width)
      ++line.first;
  }
  return line;
}

RECTL boundsOf(HWND hwnd) {
  RECTL r{};
  WinQueryWindowRect(hwnd, &r);
  return r;
}

// The character boundary nearest to x (window coordinates).
size_t indexAt(HWND hwnd, LONG x) {
  auto font = fontNamed(windowFont(hwnd));
  auto* data = controlData<EntryData>(hwnd);
  Line line = lineOf(hwnd, font.get(), boundsOf(hwnd), data->cursor);
  if (!font) return line.first;
  // Only a strictly smaller distance replaces the best, so a tie goes to the left boundary. With
  // characters 6 wide and the text starting at 2, the boundaries are 2, 8 and 14, and x = 10 gives
  // index 1.
  size_t best = line.first;
  LONG bestDistance = std::abs(x - line.inner.xLeft);
  for (size_t i = line.first + 1; i <= line.text.size(); ++i) {
    LONG at = line.inner.xLeft + font->textWidth(line.text.substr(line.first, i - line.first));
    if (std::abs(x - at) < bestDistance) {
      best = i;
      bestDistance = std::abs(x - at);
    }
  }
  return best;
}

bool isWordChar(char c) { return c != ' ' && c != '\t'; }

void onPaint(HWND hwnd) {
  Painter painter(hwnd);
  if (!painter.ok()) return;
  auto* data = controlData<EntryData>(hwnd);
  RECTL r = painter.bounds();
  painter.fill(r, colour::kWhite);
  if (styleOf(hwnd) & ES_MARGIN) {
    // A sunken border two lines deep around the margin.
    painter.frame(r, colour::kShadow, colour::kWhite);
    painter.frame({r.xLeft + 1, r.yBottom + 1, r.xRight - 1, r.yTop - 1}, colour::kBlack, colour::kFace);
  } else {
    painter.frame(r, colour::kShadow, colour::kWhite);
  }
  const os2::gpi::Font* font = painter.font();
  Line line = lineOf(hwnd, font, r, data->cursor);
  const size_t size = line.text.size();
  size_t cursor = std::min(data->cursor, size);
  // Both ends are brought into the shown part, so that the substring lengths below cannot go
  // negative: cursor 8, anchor 2 and first shown 5 highlight 5 to 8.
  size_t from = std::max(std::min({data->cursor, data->anchor, size}), line.first);
  size_t to = std::max(std::min(std::max(data->cursor, data->anchor), size), from);
  if (!font || from == to) {
    painter.text(line.inner, line.text.substr(line.first), DT_LEFT | DT_VCENTER, colour::kBlack);
  } else {
    // Before, in and after the selection: the selection in the highlight colours.
    auto xOf = [&](size_t i) {
      return line.inner.xLeft + font->textWidth(line.text.substr(line.first, i - line.first));
    };
    const LONG a = xOf(from), b = xOf(to);
    painter.text(line.inner, line.text.substr(line.first, from - line.first), DT_LEFT | DT_VCENTER,
                 colour::kBlack);
    painter.fill({a, line.inner.yBottom, std::min(b, line.inner.xRight), line.inner.yTop},
                 colour::kHighlight);
    painter.text({a, line.inner.yBottom, line.inner.xRight, line.inner.yTop},
                 line.text.substr(from, to - from), DT_LEFT | DT_VCENTER, colour::kHighlightText);
    if (b < line.inner.xRight) {
      painter.text({b, line.inner.yBottom, line.inner.xRight, line.inner.yTop}, line.text.substr(to),
                   DT_LEFT | DT_VCENTER, colour::kBlack);
    }
  }
  // Drawn last, or the highlight and the text would cover it.
  if (data->focused && font) {
    LONG x = line.inner.xLeft + font->textWidth(line.text.substr(line.first, cursor - line.first));
    painter.fill({x, line.inner.yBottom + 1, x + 1, line.inner.yTop - 1}, colour::kBlack);
  }
}

// Button 1 puts the cursor where it goes down (Shift keeps the anchor) and,
// held, selects up to where the pointer goes; a double click selects the word.
MRESULT onMouse(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto* data = controlData<EntryData>(hwnd);
  // The coordinate is signed: during a captured drag the pointer may be left of the window, and -5
  // read as unsigned would be 65531, at the far end of the text.
  const size_t at = indexAt(hwnd, SHORT(SHORT1FROMMP(mp1)));
  switch (msg) {
    case WM_BUTTON1DOWN:
      WinSetFocus(HWND_DESKTOP, hwnd);
      data->cursor = at;
      if (!(SHORT2FROMMP(mp2) & KC_SHIFT)) data->anchor = at;
      data->selecting = true;
      // Capture keeps the moves and the release coming when the pointer leaves the field.
      WinSetCapture(HWND_DESKTOP, hwnd);
      break;
    case WM_MOUSEMOVE:
      if (!data->selecting) return WinDefWindowProc(hwnd, msg, mp1, mp2);
      if (data->cursor == at) return MRFROMSHORT(TRUE);
      data->cursor = at;
      break;
    case WM_BUTTON1UP:
      if (!data->selecting) return MRFROMSHORT(TRUE);
      data->selecting = false;
      data->cursor = at;
      // Another window may have taken the capture meanwhile; it must not lose it here.
      if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
      break;
    case WM_BUTTON1DBLCLK: {
      const std::string text = windowText(hwnd);
      // Grows both ways to the nearest blank or tab, so punctuation counts as part of the word: in
      // "one two three" a double click at 5 selects 4 to 7.
      size_t from = std::min(at, text.size()), to = from;
      while (from > 0 && isWordChar(text[from - 1])) --from;
      while (to < text.size() && isWordChar(text[to])) ++to;
      data->anchor = from;
      data->cursor = to;
      break;
    }
  }
  WinInvalidateRect(hwnd, nullptr, FALSE);
  return MRFROMSHORT(TRUE);
}

}  // namespace

MRESULT entryFieldWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE:
      return onCreate(hwnd);
    case WM_CHAR:
      return onChar(hwnd, mp1, mp2);
    case EM_SETTEXTLIMIT:
      controlData<EntryData>(hwnd)->limit = SHORT1FROMMP(mp1);
      return MRFROMSHORT(TRUE);
    case EM_QUERYCHANGED: {
      auto* data = controlData<EntryData>(hwnd);
      bool changed = data->changed;
      data->changed = false;
      return MRFROMSHORT(changed);
    }
    case EM_QUERYSEL: {
      auto* data = controlData<EntryData>(hwnd);
      // The lower end goes in the low half whichever way the selection was made.
      return MRFROM2SHORT(std::min(data->cursor, data->anchor), std::max(data->cursor, data->anchor));
    }
    case EM_SETSEL: {
      auto* data = controlData<EntryData>(hwnd);
      size_t size = windowText(hwnd).size();
      // Ends past the text are cut to its length, so 0 and 0xFFFF select the whole of "hello" as 0
      // to 5.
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
      // The answer is the state before the change, taken from the style read above.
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
    case WM_MOUSEMOVE:
    case WM_BUTTON1UP:
    case WM_BUTTON1DBLCLK:
      return onMouse(hwnd, msg, mp1, mp2);
    case WM_PAINT:
      onPaint(hwnd);
      return nullptr;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace os2::pm
