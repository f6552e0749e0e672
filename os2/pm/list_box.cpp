// The list box: items of text, kept sorted on request, one selection.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "os2/gpi/font.h"
#include "os2/pm/classes.h"
#include "os2/pm/painter.h"
#include "os2/pm/windows.h"

namespace os2::pm {
namespace {

// selected is an index into items or LIT_NONE, so each insertion or deletion has to adjust it. top
// is the index of the first row painted.
struct ListData : ControlData {
  std::vector<std::string> items;
  LONG selected = LIT_NONE;
  LONG top = 0;
};

MRESULT insertItem(ListData* data, SHORT where, PCSZ text) {
  std::string item = text ? text : "";
  size_t at;
  if (where == LIT_SORTASCENDING || where == LIT_SORTDESCENDING) {
    bool up = where == LIT_SORTASCENDING;
    // A sorted insert goes before the first item that sorts strictly after it, ignoring case, so
    // equal texts keep their order of arrival: "b" put into a, B, c lands at index 2. This relies
    // on the items being in that order already.
    auto it = std::find_if(data->items.begin(), data->items.end(), [&](const std::string& other) {
      int order = strcasecmp(item.c_str(), other.c_str());
      return up ? order < 0 : order > 0;
    });
    at = size_t(it - data->items.begin());
  } else if (where == LIT_END || where < 0 || size_t(where) > data->items.size()) {
    // LIT_END, any other negative value and an index past the end all append.
    at = data->items.size();
  } else {
    at = size_t(where);
  }
  data->items.insert(data->items.begin() + LONG(at), item);
  // Keeps the selection on the same text: with item 2 selected, an insert at 1 or 2 makes it 3,
  // while an insert at 3 leaves it alone.
  if (data->selected != LIT_NONE && LONG(at) <= data->selected) ++data->selected;
  return MRFROMSHORT(at);
}

// mp1 carries the index in its low word and the buffer size, terminator included, in its high
// word. The result is the number of characters copied without the terminator, and 0 for a bad
// index or no buffer.
MRESULT queryItemText(ListData* data, MPARAM mp1, MPARAM mp2) {
  SHORT index = SHORT(SHORT1FROMMP(mp1));
  USHORT length = SHORT2FROMMP(mp1);
  auto* buffer = static_cast<char*>(PVOIDFROMMP(mp2));
  if (index < 0 || size_t(index) >= data->items.size() || !buffer || length == 0) return MRFROMSHORT(0);
  const std::string& item = data->items[size_t(index)];
  // A size of 0 was turned away above, so the subtraction cannot wrap. A size of 5 copies at most
  // 4 characters and leaves room for the null.
  size_t n = std::min<size_t>(item.size(), length - 1u);
  std::memcpy(buffer, item.data(), n);
  buffer[n] = '\0';
  return MRFROMSHORT(n);
}

void onPaint(HWND hwnd, ListData* data) {
  Painter painter(hwnd);
  if (!painter.ok()) return;
  RECTL r = painter.bounds();
  painter.fill(r, colour::kWhite);
  painter.frame(r, colour::kShadow, colour::kWhite);
  LONG line = painter.font() ? painter.font()->metrics().lMaxBaselineExt : 16;
  LONG y = r.yTop - 2;
  // y grows upward, so rows are laid from the top edge down, and a row that would not fit whole is
  // not drawn. With yTop 100, yBottom 0 and 16-pixel lines, y starts at 98 and six rows fit.
  for (size_t i = size_t(data->top); i < data->items.size() && y - line >= r.yBottom; ++i, y -= line) {
    RECTL row{r.xLeft + 2, y - line, r.xRight - 2, y};
    bool on = LONG(i) == data->selected;
    if (on) painter.fill(row, colour::kTitle);
    painter.text(row, data->items[i], DT_LEFT | DT_VCENTER, on ? colour::kWhite : colour::kBlack);
  }
}

}  // namespace

MRESULT listBoxWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto* data = controlData<ListData>(hwnd);
  switch (msg) {
    case LM_INSERTITEM: {
      MRESULT at = insertItem(data, SHORT(SHORT1FROMMP(mp1)), static_cast<PCSZ>(PVOIDFROMMP(mp2)));
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return at;
    }
    case LM_QUERYITEMCOUNT:
      return MRFROMSHORT(data->items.size());
    case LM_DELETEITEM: {
      SHORT index = SHORT(SHORT1FROMMP(mp1));
      if (index < 0 || size_t(index) >= data->items.size()) return MRFROMSHORT(data->items.size());
      data->items.erase(data->items.begin() + index);
      if (data->selected == index) data->selected = LIT_NONE;
      // Items after the deleted one move up by one, and the selection moves with them. LIT_NONE is
      // negative, so a selection just cleared is not touched here.
      if (data->selected > index) --data->selected;
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMSHORT(data->items.size());
    }
    case LM_DELETEALL:
      data->items.clear();
      data->selected = LIT_NONE;
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMSHORT(TRUE);
    case LM_SELECTITEM: {
      SHORT index = SHORT(SHORT1FROMMP(mp1));
      // Has to come before the range check, which would reject LIT_NONE as a negative index.
      if (index == LIT_NONE) {
        data->selected = LIT_NONE;
      } else if (index < 0 || size_t(index) >= data->items.size()) {
        return MRFROMSHORT(FALSE);
      } else if (SHORT1FROMMP(mp2)) {
        data->selected = index;
      } else if (data->selected == index) {
        // A zero in mp2 deselects, but only when the named item is the selected one; otherwise the
        // selection stays as it is.
        data->selected = LIT_NONE;
      }
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMSHORT(TRUE);
    }
    case LM_QUERYSELECTION: {
      // Single selection: the one selected item lies after any start but LIT_FIRST.
      SHORT start = SHORT(SHORT1FROMMP(mp1));
      // The start is exclusive: with item 3 selected, a start of 2 gives 3 and a start of 3 gives
      // LIT_NONE, which ends a caller's loop over the selection.
      if (data->selected == LIT_NONE || (start != LIT_FIRST && data->selected <= start)) {
        return MRFROMSHORT(LIT_NONE);
      }
      return MRFROMSHORT(data->selected);
    }
    case LM_QUERYITEMTEXTLENGTH: {
      SHORT index = SHORT(SHORT1FROMMP(mp1));
      if (index < 0 || size_t(index) >= data->items.size()) return MRFROMSHORT(LIT_NONE);
      return MRFROMSHORT(data->items[size_t(index)].size());
    }
    case LM_QUERYITEMTEXT:
      return queryItemText(data, mp1, mp2);
    case LM_SETITEMTEXT: {
      SHORT index = SHORT(SHORT1FROMMP(mp1));
      if (index < 0 || size_t(index) >= data->items.size()) return MRFROMSHORT(FALSE);
      auto* text = static_cast<PCSZ>(PVOIDFROMMP(mp2));
      // The text is replaced in place, without sorting the list again; a null pointer gives an
      // empty item.
      data->items[size_t(index)] = text ? text : "";
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMSHORT(TRUE);
    }
    case LM_SETTOPINDEX:
      data->top = std::max<LONG>(0, SHORT(SHORT1FROMMP(mp1)));
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMSHORT(TRUE);
    case WM_PAINT:
      onPaint(hwnd, data);
      return nullptr;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace os2::pm
