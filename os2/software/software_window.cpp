/*
 * Lists the recorded installations in a client window and runs verification and removal on the
 * selected one. Messages reach softwareViewProc, which looks up the window's SoftwareView and
 * hands it to the handlers; painting and hit testing rest on the same row geometry and must change
 * together. Slow work goes through aside() to its own thread and comes back as a Continuation
 * posted with kDone, so a view's fields are touched on the window's thread alone. The map of views
 * is also read by the thread that watches the records, hence viewsLock.
 */
#include "os2/software/software_window.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "os2/gpi/font.h"
#include "os2/installed/lookup.h"
#include "os2/installed/removal.h"
#include "os2/installed/verification.h"
#include "os2/pm/fonts.h"
#include "os2/pm/menu_popup.h"
#include "os2/pm/painter.h"
#include "os2/pm/windows.h"
#include "os2/res.h"
#include "os2/software/software_object.h"
#include "os2/wp/desktop_model.h"
#include "os2/wp/object_openers.h"
#include "os2/wp/shell.h"
#include "os2/wp/shell_frame.h"
#include "os2/wp/shell_scroll_bar.h"
#include "os2/wp/text_viewer.h"

namespace os2::software {
namespace {

namespace colour = os2::pm::colour;

constexpr PCSZ kViewClass = "WPInstalledSoftwareView";
constexpr HMODULE kModule = 0x534F;  // this window's resources, apart from any program's own
constexpr ULONG kMenuId = 1;
constexpr USHORT kVerify = 101, kRemove = 102;
constexpr ULONG kRecordsChanged = WM_USER + 1;
constexpr ULONG kDone = WM_USER + 2;  // mp1: a Continuation, the window's to run and delete
constexpr LONG kWidth = 600, kHeight = 300;
constexpr LONG kCellPadding = 6;
constexpr uint32_t kSelection = 0x000080;  // as the desktop's icon views select
constexpr uint32_t kRule = colour::kShadow;

const MENUITEMDEF kMenuItems[] = {{kVerify, MIS_TEXT, 0, "~Verify", nullptr},
                                  {kRemove, MIS_TEXT, 0, "~Remove...", nullptr}};
const MENUDEF kMenu = {kMenuId, 437, 2, kMenuItems};
const RESOURCEDEF kResources[] = {{RT_MENU, kMenuId, &kMenu, sizeof kMenu}};

const char* const kHeadings[] = {"Name", "Directory", "Date", "Outcome"};
// Must equal the number of headings and of cells that cellsOf() returns, since both are indexed up
// to it.
constexpr size_t kColumns = 4;

// The state of one open window. While there are rows, select() keeps `selected` a valid index;
// with none it is -1, and so it is before the first load.
struct SoftwareView {
  HWND frame = NULLHANDLE;
  HOBJECT object = NULLHANDLE;
  HPOINTER icon = NULLHANDLE;
  std::vector<os2::installed::ListedInstallation> rows;
  int selected = -1;
  int top = 0;        // the first row in view
  bool busy = false;  // work is under way aside
};

std::mutex viewsLock;  // guards views(): the shell's thread changes it, the records' watch reads it
// The map is allocated once and not destroyed at exit, so a detached thread that is still running
// then can reach it.
std::map<HWND, std::shared_ptr<SoftwareView>>& views() {  // by client window
  static auto* all = new std::map<HWND, std::shared_ptr<SoftwareView>>;
  return *all;
}

// Hands out a shared pointer rather than a reference, so the lock is held for the lookup alone and
// the caller may then take its time. Null when the window has no entry.
std::shared_ptr<SoftwareView> viewOf(HWND client) {
  std::lock_guard guard(viewsLock);
  auto it = views().find(client);
  return it == views().end() ? nullptr : it->second;
}

// Returns four cells in the order of kHeadings in both cases; a record with an error shows its
// name and "unreadable" between blanks.
std::vector<std::string> cellsOf(const os2::installed::ListedInstallation& row) {
  if (!row.error.empty()) return {row.name, "", "", "unreadable"};
  return {row.name, row.directory, row.date, row.outcome};
}

std::shared_ptr<const os2::gpi::Font> listFont() { return os2::pm::fontNamed(os2::pm::kSystemFont); }

// The unit of all vertical layout, for the heading as well as the rows. Without a font it is 16 +
// 2 = 18.
LONG rowHeight() {
  auto font = listFont();
  return (font ? font->metrics().lMaxBaselineExt : 16) + 2;
}

// Each column as wide as its widest text, the last taking what is left.
std::vector<LONG> columnLefts(const SoftwareView& view) {
  auto font = listFont();
  // Without a font each byte counts as 7 units, so the columns still get usable widths.
  auto width = [&](const std::string& text) { return font ? font->textWidth(text) : LONG(text.size()) * 7; };
  std::vector<LONG> widths(kColumns);
  for (size_t c = 0; c < kColumns; ++c) widths[c] = width(kHeadings[c]);
  for (const auto& row : view.rows) {
    std::vector<std::string> cells = cellsOf(row);
    for (size_t c = 0; c < kColumns; ++c) widths[c] = std::max(widths[c], width(cells[c]));
  }
  // Each left edge is the sum of the columns before it, with padding on both sides. Widths of 60,
  // 120 and 70 give lefts of 0, 72, 204 and 286.
  std::vector<LONG> lefts(kColumns);
  LONG left = 0;
  for (size_t c = 0; c < kColumns; ++c) {
    lefts[c] = left;
    left += widths[c] + 2 * kCellPadding;
  }
  return lefts;
}

RECTL clientRect(HWND client) {
  RECTL r{};
  WinQueryWindowRect(client, &r);
  return r;
}

// The rows below the heading, from the top.
int rowsInView(HWND client) {
  const RECTL r = clientRect(client);
  // Counts whole rows only: a client 300 high with rows of 18 gives (300 - 18) / 18 = 15. The
  // minimum of 1 keeps paging and scrolling moving in a window too low for a single row.
  return std::max<int>(1, int((r.yTop - r.yBottom - rowHeight()) / rowHeight()));
}

// Presentation Manager's y grows upwards, so later rows have smaller values. With yTop 300, rows
// of 18 and `top` 2, row 4 spans 300 - 18 - 36 = 246 down to 228. A row above the view gets a
// rectangle over or above the heading, so callers start at `top`.
RECTL rowRect(HWND client, const SoftwareView& view, int index) {
  const RECTL r = clientRect(client);
  const LONG top = r.yTop - rowHeight() - (index - view.top) * rowHeight();
  return {r.xLeft, top - rowHeight(), r.xRight, top};
}

// The scroll bar below the heading, while the rows do not all fit.
bool scrolls(HWND client, const SoftwareView& view) { return int(view.rows.size()) > rowsInView(client); }

// Built from the client area less the heading, on each call, so painting and mouse handling get
// the same parts after a resize.
os2::wp::ScrollBarParts scrollBar(HWND client) {
  RECTL r = clientRect(client);
  r.yTop -= rowHeight();
  return os2::wp::scrollBarOf(r);
}

// The reverse of rowRect(): with yTop 300, rows of 18 and `top` 2, a click at y 240 is 42 below
// the heading, and 42 / 18 = 2 makes it row 4. The heading, the scroll bar and the space below the
// last row give -1.
int rowAt(HWND client, const SoftwareView& view, POINTL at) {
  RECTL r = clientRect(client);
  if (scrolls(client, view)) r.xRight -= os2::wp::kScrollBarWidth;
  const LONG fromTop = r.yTop - rowHeight() - at.y;
  // The sign is tested before the division, because -5 / 18 truncates to 0 and a click in the
  // heading would hit the first row in view.
  if (fromTop < 0 || at.x < r.xLeft || at.x >= r.xRight) return -1;
  const int index = view.top + int(fromTop / rowHeight());
  return index < int(view.rows.size()) ? index : -1;
}

// The lines a person reads in the window, for the transcript.
void announce(HWND client, const SoftwareView& view) {
  std::string text;
  for (const auto& row : view.rows) {
    std::vector<std::string> cells = cellsOf(row);
    std::string line;
    for (size_t c = 0; c < kColumns; ++c) line += (c ? "\t" : "") + cells[c];
    text += (text.empty() ? "" : "\n") + line;
  }
  os2::wp::announceContents(client, text.empty() ? "No installation is recorded." : text);
}

// Takes an index out of range and clamps it, so the key handling can pass `selected - 1` or
// `selected + page` without checks. The list scrolls just far enough to show the row: with 15 in
// view from 0, selecting row 15 makes `top` 1.
void select(HWND client, SoftwareView& view, int index) {
  if (view.rows.empty()) {
    view.selected = -1;
    view.top = 0;
  } else {
    view.selected = std::clamp(index, 0, int(view.rows.size()) - 1);
    const int page = rowsInView(client);
    if (view.selected < view.top) view.top = view.selected;
    if (view.selected >= view.top + page) view.top = view.selected - page + 1;
    // Pulls the list back when the rows became fewer or the window taller, so no empty space is
    // left below the last row while others are hidden above. With 20 rows and 15 in view, `top` is
    // at most 5.
    view.top = std::clamp(view.top, 0, std::max(0, int(view.rows.size()) - page));
  }
  WinInvalidateRect(client, nullptr, FALSE);
}

// The rows in view move; the selection stays where it is.
void scrollBy(HWND client, SoftwareView& view, long long step) {
  const long long last = std::max(0, int(view.rows.size()) - rowsInView(client));
  // The sum is formed and clamped as long long and narrowed only afterwards, so a large step
  // cannot overflow the int.
  view.top = int(std::clamp<long long>(view.top + step, 0, last));
  WinInvalidateRect(client, nullptr, FALSE);
}

// The records again; the selection stays on its installation where it is still there.
void reload(HWND client, SoftwareView& view) {
  // Taken before the rows are replaced, since the index belongs to the old list.
  const std::string was = view.selected >= 0 ? view.rows[size_t(view.selected)].name : std::string();
  const int index = view.selected;
  view.rows = os2::installed::listInstallations();
  // The fallback when the name is gone: the same position, which select() clamps. After the last
  // of four rows is removed, index 3 becomes 2; the first load, with -1, starts at row 0.
  int again = index < 0 ? 0 : index;
  for (size_t i = 0; i < view.rows.size(); ++i)
    if (view.rows[i].name == was) again = int(i);
  select(client, view, again);
  announce(client, view);
}

// Draws from back to front: the white ground, the heading, the scroll bar, then each row with its
// selection colour under its text. Another order would paint over what is already there.
void paint(HWND client, const SoftwareView& view) {
  os2::pm::Painter painter(client);
  if (!painter.ok()) return;
  const RECTL& all = painter.bounds();
  painter.fill(all, colour::kWhite);
  const LONG line = rowHeight();
  const std::vector<LONG> lefts = columnLefts(view);
  const RECTL heading{all.xLeft, all.yTop - line, all.xRight, all.yTop};
  painter.fill(heading, colour::kFace);
  painter.frame(heading, colour::kWhite, kRule);  // raised, apart from the menu bar above it
  for (size_t c = 0; c < kColumns; ++c) {
    const LONG right = c + 1 < kColumns ? lefts[c + 1] : all.xRight;
    painter.text({lefts[c] + kCellPadding, heading.yBottom, right, heading.yTop}, kHeadings[c],
                 DT_LEFT | DT_VCENTER, colour::kBlack);
    if (c + 1 < kColumns) painter.fill({right - 1, heading.yBottom + 1, right, heading.yTop - 1}, kRule);
  }
  if (view.rows.empty()) {
    painter.text({all.xLeft, all.yBottom, all.xRight, heading.yBottom - line}, "No installation is recorded.",
                 DT_CENTER | DT_TOP, colour::kShadow);
    return;
  }
  const bool focused = WinQueryFocus(HWND_DESKTOP) == client;
  const bool bar = scrolls(client, view);
  if (bar) {
    os2::wp::paintScrollBar(painter, scrollBar(client), size_t(view.top), view.rows.size(),
                            size_t(rowsInView(client)));
  }
  for (int i = view.top; i < int(view.rows.size()); ++i) {
    RECTL row = rowRect(client, view, i);
    if (bar) row.xRight -= os2::wp::kScrollBarWidth;
    // Stops at the first row wholly below the client. A row cut by the lower edge is still drawn,
    // although rowsInView() does not count it.
    if (row.yTop <= all.yBottom) break;
    const bool selected = i == view.selected;
    if (selected) painter.fill(row, kSelection);
    const std::vector<std::string> cells = cellsOf(view.rows[size_t(i)]);
    for (size_t c = 0; c < kColumns; ++c) {
      // The row's right edge already leaves out the scroll bar, so the minimum keeps a wide
      // column's text from running under it.
      const LONG right = c + 1 < kColumns ? std::min(lefts[c + 1], row.xRight) : row.xRight;
      painter.text({lefts[c] + kCellPadding, row.yBottom, right - kCellPadding, row.yTop}, cells[c],
                   DT_LEFT | DT_VCENTER, selected ? colour::kWhite : colour::kBlack);
    }
    // The cursor: where the keys act, while the list has the focus.
    if (selected && focused)
      painter.dottedFrame({row.xLeft + 1, row.yBottom, row.xRight - 1, row.yTop}, colour::kWhite);
  }
}

void tell(const SoftwareView& view, const std::string& title, const std::string& text, ULONG icon) {
  WinMessageBox(HWND_DESKTOP, view.frame, text.c_str(), title.c_str(), 0, MB_OK | icon | MB_MOVEABLE);
}

// The selected installation's record, or null after telling why there is none.
const os2::installed::ListedInstallation* chosen(const SoftwareView& view) {
  // The pointer returned below leads into view.rows and lasts only until the next reload();
  // callers copy the name out of it before they start any work.
  if (view.selected < 0) {
    WinAlarm(HWND_DESKTOP, WA_WARNING);
    return nullptr;
  }
  const auto& row = view.rows[size_t(view.selected)];
  if (!row.error.empty()) {
    tell(view, os2::wp::kInstalledSoftwareTitle, row.error, MB_ERROR);
    return nullptr;
  }
  return &row;
}

// What a piece of work done aside hands back, run on the window's thread.
using Continuation = std::function<void(HWND client, SoftwareView& view)>;

// Work that reads every file of an installation (a verification, a removal's
// plan and the removal) runs on a thread of its own, so that the desktop
// stays live meanwhile; one at a time, with the wait pointer. What it found
// comes back to the window; nothing does when the window was closed.
void aside(HWND client, SoftwareView& view, std::function<Continuation()> work) {
  // Set here on the window's thread, before the other thread exists. verify() and remove() test it
  // on that same thread, which is what limits the work to one piece at a time.
  view.busy = true;
  WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE));
  std::thread([client, work = std::move(work)] {
    auto then = std::make_unique<Continuation>(work());
    // A successful post makes the message the owner, and release() only forgets the pointer, so it
    // does not matter if the window has already run and deleted the Continuation. After a failed
    // post it is deleted here, and the pointer shape, which onDone() would have reset, is put
    // back.
    if (WinPostMsg(client, kDone, MPFROMP(then.get()), nullptr))
      then.release();
    else
      WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
  }).detach();
}

void onDone(HWND client, SoftwareView& view, std::unique_ptr<Continuation> then) {
  // Cleared before the Continuation runs, because that may call aside() again, as the removal does
  // after Yes. Clearing it afterwards would wipe out the mark of the new work.
  view.busy = false;
  WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
  (*then)(client, view);
}

// The installation checked against the disk, for a window of the findings.
Continuation verified(const std::string& name) {
  os2::dos::InstallationRecord record;
  std::string error;
  // Looked up again by name, since the record may have gone since the list was read. The reload
  // after the message then brings the list up to date.
  if (!os2::installed::findRecord(name, &record, &error)) {
    return [error](HWND client, SoftwareView& view) {
      tell(view, os2::wp::kInstalledSoftwareTitle, error, MB_ERROR);
      reload(client, view);
    };
  }
  os2::installed::VerificationReport report = os2::installed::verifyRecord(record);
  std::vector<std::string> lines = {
      report.summary,
      report.intact ? "Everything is as it was installed." : "Not everything is as it was installed.", ""};
  for (std::string& line : report.lines) lines.push_back(std::move(line));
  return [title = "Verify " + record.name, lines = std::move(lines)](HWND, SoftwareView& view) {
    os2::wp::openTextWindow(title, lines, view.icon, view.object);
  };
}

void verify(HWND client, SoftwareView& view) {
  // The pop-up passes !busy for its items, but the menu bar, Enter and a double click come
  // straight here, so the test is needed as well.
  if (view.busy) return (void)WinAlarm(HWND_DESKTOP, WA_WARNING);
  const auto* row = chosen(view);
  if (!row) return;
  aside(client, view, [name = row->name] { return verified(name); });
}

// Picks the wording by number: 1 gives "1 file", while 0 and 2 give "0 files" and "2 files".
std::string counted(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// What the confirmation says will go and stay.
std::string question(const os2::installed::Removal& removal) {
  const auto& record = removal.record();
  const auto& plan = removal.plan();
  std::string text = "Remove the installation " + record.name + " from " + record.directory + "?\n\n";
  text += counted(plan.files.size(), "file", "files") + ", " +
          counted(plan.directories.size(), "directory", "directories") + " (once empty) and " +
          counted(plan.objects.size(), "desktop object", "desktop objects") + " go.";
  // The sentences about what stays appear only when there is something to name, so a plain removal
  // asks a short question.
  if (!plan.changedFiles.empty())
    text += " " + counted(plan.changedFiles.size(), "file changed since the installation stays.",
                          "files changed since the installation stay.");
  if (!plan.keptObjects.empty())
    text += " " + counted(plan.keptObjects.size(), "desktop object stays.", "desktop objects stay.");
  return text;
}

// After Yes: the removal carried out; the store changes on this thread, the
// shell's showing each change meanwhile.
Continuation carryOut(const std::shared_ptr<os2::installed::Removal>& removal) {
  const os2::installed::Removal::Outcome outcome = removal->finish();
  // Called here at once rather than left to the watch on the records, which looks only every half
  // second.
  keepSoftwareObject();  // gone with the last record
  const std::string name = removal->record().name;
  std::vector<std::string> lines = {name + ": " + std::to_string(outcome.result.removed.size()) +
                                        " removed, " + std::to_string(outcome.result.kept.size()) + " kept",
                                    ""};
  for (const auto& path : outcome.result.removed) lines.push_back("removed  " + path);
  for (const auto& kept : outcome.result.kept) lines.push_back("kept     " + kept);
  std::string error = outcome.recordError;
  // An error about the record itself comes first; the general sentence is used only when there is
  // none.
  if (outcome.result.failed && error.empty())
    error = name + ": not everything could be removed; the record keeps what is left.";
  return [name, lines = std::move(lines), error](HWND client, SoftwareView& view) {
    // The message box waits for an answer, so it comes last, when the list is already fresh and
    // the window of results is open.
    reload(client, view);
    os2::wp::openTextWindow("Removed " + name, lines, view.icon, view.object);
    if (!error.empty()) tell(view, "Remove " + name, error, MB_ERROR);
  };
}

// The plan made: a refusal is a box; else the question, and with Yes the removal.
Continuation askToRemove(const std::shared_ptr<os2::installed::Removal>& removal, bool prepared,
                         const std::string& name, const std::string& why) {
  // The removal is shared because std::function copies its captures; the last copy to go destroys
  // it.
  return [removal, prepared, name, why](HWND client, SoftwareView& view) {
    const std::string title = "Remove " + name;
    if (!prepared) {
      tell(view, title, why, MB_ERROR);
      return reload(client, view);
    }
    const ULONG answer = WinMessageBox(HWND_DESKTOP, view.frame, question(*removal).c_str(), title.c_str(), 0,
                                       MB_YESNO | MB_QUERY | MB_DEFBUTTON2 | MB_MOVEABLE);
    if (answer != MBID_YES) return;  // the lock goes with the removal
    // Passes on the same prepared object, so what is carried out is the plan the question
    // described.
    aside(client, view, [removal] { return carryOut(removal); });
  };
}

void remove(HWND client, SoftwareView& view) {
  if (view.busy) return (void)WinAlarm(HWND_DESKTOP, WA_WARNING);
  const auto* row = chosen(view);
  if (!row) return;
  // The name is copied into the work because a reload can replace the rows while the thread runs.
  aside(client, view, [name = row->name] {
    auto removal = std::make_shared<os2::installed::Removal>();
    std::string why;
    const bool prepared = removal->prepare(name, &why);
    return askToRemove(removal, prepared, name, why);
  });
}

void popUp(HWND client, SoftwareView& view, POINTL at) {
  if (view.selected < 0) return;
  // The menu is placed in screen coordinates, while `at` is relative to the client: an origin of
  // 100, 200 and a point of 24, 228 give 124, 428.
  const POINTL origin = os2::pm::screenOriginOf(client);
  const std::vector<os2::pm::PopupItem> items = {{kVerify, "~Verify", !view.busy},
                                                 {kRemove, "~Remove...", !view.busy}};
  // The frame owns it, as it owns the menu bar: the choice reaches the client through it.
  os2::pm::openPopupMenu(view.frame, items, {origin.x + at.x, origin.y + at.y}, false);
}

MRESULT onChar(HWND client, SoftwareView& view, MPARAM mp1, MPARAM mp2) {
  const USHORT flags = SHORT1FROMMP(mp1), vk = SHORT2FROMMP(mp2);
  if ((flags & KC_KEYUP) || !(flags & KC_VIRTUALKEY) || (flags & (KC_ALT | KC_CTRL)))
    return WinDefWindowProc(client, WM_CHAR, mp1, mp2);  // on to the frame: Alt+F4, mnemonics
  const bool shift = flags & KC_SHIFT;
  const int page = rowsInView(client);
  switch (vk) {
    case VK_UP:
      select(client, view, view.selected - 1);
      break;
    case VK_DOWN:
      select(client, view, view.selected + 1);
      break;
    case VK_PAGEUP:
      select(client, view, view.selected - page);
      break;
    case VK_PAGEDOWN:
      select(client, view, view.selected + page);
      break;
    case VK_HOME:
      select(client, view, 0);
      break;
    case VK_END:
      select(client, view, int(view.rows.size()) - 1);
      break;
    case VK_NEWLINE:
    case VK_ENTER:
      verify(client, view);
      break;
    case VK_DELETE:
      remove(client, view);
      break;
    case VK_F10:
      // Plain F10 goes on to the default handling; only Shift+F10 is the list's own.
      if (!shift) return WinDefWindowProc(client, WM_CHAR, mp1, mp2);
      if (view.selected >= 0) {
        const RECTL row = rowRect(client, view, view.selected);
        popUp(client, view, {row.xLeft + 24, row.yBottom});
      }
      break;
    default:
      return WinDefWindowProc(client, WM_CHAR, mp1, mp2);
  }
  return MRFROMSHORT(TRUE);
}

MRESULT softwareViewProc(HWND client, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // This copy keeps the view alive until the handler returns, even if the window is destroyed and
  // its entry erased meanwhile.
  std::shared_ptr<SoftwareView> view = viewOf(client);
  // Messages sent while the window is being created arrive before openSoftwareWindow() has entered
  // the view, and get the default handling.
  if (!view) return WinDefWindowProc(client, msg, mp1, mp2);
  switch (msg) {
    case WM_PAINT:
      paint(client, *view);
      return nullptr;
    case WM_SETFOCUS:
      WinInvalidateRect(client, nullptr, FALSE);  // the cursor shows or goes
      return nullptr;
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN: {
      WinSetFocus(HWND_DESKTOP, client);
      const POINTL at = os2::wp::mousePoint(mp1);
      // Tested before the rows, and for button 1 only; button 2 on the bar does nothing, as
      // rowAt() gives -1 there.
      if (msg == WM_BUTTON1DOWN && scrolls(client, *view) &&
          os2::wp::onScrollBar(scrollBar(client), at.x, at.y)) {
        scrollBy(client, *view,
                 os2::wp::scrollBarStep(scrollBar(client), at.x, at.y, size_t(view->top), view->rows.size(),
                                        size_t(rowsInView(client))));
        return MRFROMSHORT(TRUE);
      }
      const int index = rowAt(client, *view, at);
      if (index >= 0) select(client, *view, index);
      if (msg == WM_BUTTON2DOWN && index >= 0) popUp(client, *view, at);
      return MRFROMSHORT(TRUE);
    }
    case WM_BUTTON1DBLCLK:
      // The first click of the pair has already selected the row, so verify() can act on the
      // selection.
      if (rowAt(client, *view, os2::wp::mousePoint(mp1)) >= 0) verify(client, *view);
      return MRFROMSHORT(TRUE);
    case WM_CHAR:
      return onChar(client, *view, mp1, mp2);
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == kVerify) verify(client, *view);
      if (SHORT1FROMMP(mp1) == kRemove) remove(client, *view);
      return nullptr;
    case kRecordsChanged:
      reload(client, *view);
      return nullptr;
    case kDone:
      onDone(client, *view, std::unique_ptr<Continuation>(static_cast<Continuation*>(PVOIDFROMMP(mp1))));
      return nullptr;
    case WM_SIZE:
      // Selecting the same row again fits `top` to the new height, keeps the selection in view and
      // repaints.
      select(client, *view, view->selected);
      return nullptr;
    case WM_DESTROY: {
      // The counterpart of programStarted() in openSoftwareWindow(); each opening needs exactly
      // one of both.
      os2::wp::programEnded(view->object);
      std::lock_guard guard(viewsLock);
      views().erase(client);
      return nullptr;
    }
    default:
      return WinDefWindowProc(client, msg, mp1, mp2);
  }
}

}  // namespace

void registerSoftwareWindowClass(HAB hab) {
  WinRegisterResources(kModule, kResources, 1);
  WinRegisterClass(hab, kViewClass, softwareViewProc, 0, 0);
}

void openSoftwareWindow(const os2::wp::ShellObject& object) {
  {
    std::unique_lock guard(viewsLock);
    if (!views().empty()) {
      // Copies the map entry, so the view outlives the lock. The lock goes before bringForward(),
      // since a message handled on this thread would take it again in viewOf(), and std::mutex is
      // not recursive.
      auto [client, view] = *views().begin();
      guard.unlock();
      return os2::wp::bringForward(view->frame, client);
    }
  }
  static std::once_flag registered;
  std::call_once(registered, [] { registerSoftwareWindowClass(WinInitialize(0)); });  // the shell's own
  HWND client = NULLHANDLE;
  HWND frame = os2::wp::openShellFrame(object.title(), kViewClass, kWidth, kHeight, object.pointer, &client);
  if (!frame) return;
  auto view = std::make_shared<SoftwareView>();
  view->frame = frame;
  view->object = object.stored.handle;
  view->icon = object.pointer;
  {
    // Entered before the first reload, so that the messages which follow find their view.
    std::lock_guard guard(viewsLock);
    views()[client] = view;
  }
  WinLoadMenu(frame, kModule, kMenuId);
  os2::wp::programStarted(view->object);
  reload(client, *view);
}

void recordsChanged() {
  std::lock_guard guard(viewsLock);
  // Posting does not wait for the window. Sending under the lock could deadlock, as the window's
  // procedure needs viewsLock to find its view.
  for (auto& [client, view] : views()) WinPostMsg(client, kRecordsChanged, nullptr, nullptr);
}

}  // namespace os2::software
