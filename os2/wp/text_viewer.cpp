/*
 * Shows lines of text in a scrolling, read-only window. The lines come from a file or from the
 * caller; openTextWindow expands their tabs, sizes a shell frame to them and enters the view in a
 * map keyed by client window. The window procedure looks the view up there for each message, and a
 * window outside the map gets default handling. Keys and clicks both end in scrollTo, which keeps
 * the top line in range, reports the visible text and asks for a repaint. The class must be
 * registered before a window is opened.
 */
#include "os2/wp/text_viewer.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "os2/crt.h"
#include "os2/gpi/font.h"
#include "os2/gpi/handles.h"
#include "os2/gpi/presentation_space.h"
#include "os2/gpi/screen.h"
#include "os2/pm/fonts.h"
#include "os2/pm/painter.h"
#include "os2/pm/windows.h"
#include "os2/wp/shell.h"
#include "os2/wp/shell_frame.h"
#include "os2/wp/shell_scroll_bar.h"

namespace os2::wp {
namespace {

constexpr PCSZ kViewerClass = "WPTextView";
constexpr LONG kWidth = 560, kHeight = 380;  // the least width; a wider file gets more
constexpr LONG kFrameSides = 16;             // both sizing borders, with room to spare
constexpr LONG kTextMargin = 4;
constexpr size_t kMostBytes = 8u << 20;  // a larger file shows its first 8 MiB
constexpr int kTabWidth = 8;

struct TextView {
  std::vector<std::string> lines;
  size_t top = 0;  // the first line in view
  HOBJECT object = NULLHANDLE;
};

// Only on the shell's thread, where every viewer lives.
std::map<HWND, std::shared_ptr<TextView>>& views() {
  // Allocated once and never freed, so no destructor takes the map away while the process ends.
  static auto* all = new std::map<HWND, std::shared_ptr<TextView>>;
  return *all;
}

// The columns of a file line up: its tables, its indented blocks.
std::shared_ptr<const os2::gpi::Font> viewFont() { return os2::pm::fontNamed(os2::pm::kMonospacedFont); }

LONG lineHeight() {
  auto font = viewFont();
  // At least 1, because linesInView divides by it.
  return font ? std::max<LONG>(1, font->metrics().lMaxBaselineExt) : 16;
}

// Wide enough for the file's longest line, so that nothing is cut at the
// right, within the screen.
LONG viewerWidth(const std::vector<std::string>& lines) {
  auto font = viewFont();
  size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  const LONG charWidth = font ? std::max<LONG>(1, font->metrics().lAveCharWidth) : 8;
  // A longest line of 100 characters at a width of 8 asks for 800 + 8 + 16 = 824, plus the scroll
  // bar. The cap of 1000 characters keeps the product small.
  const LONG wanted =
      LONG(std::min<size_t>(longest, 1000)) * charWidth + 2 * kTextMargin + kScrollBarWidth + kFrameSides;
  const RECTL screen = os2::gpi::desktopScreen().bounds();
  // The upper bound is raised to kWidth on a narrower screen, because std::clamp needs a low bound
  // that does not exceed the high one.
  return std::clamp(wanted, kWidth, std::max(kWidth, screen.xRight - screen.xLeft));
}

std::string expandTabs(const std::string& line) {
  std::string out;
  for (char c : line) {
    if (c == '\t') {
      // Pads to the next multiple of 8 columns: after two characters a tab adds 6 spaces, and at
      // column 8 it adds a full 8.
      out.append(kTabWidth - out.size() % kTabWidth, ' ');
    } else if (static_cast<unsigned char>(c) >= 0x20 || c < 0) {
      // Other control characters below 0x20 are dropped; bytes from 0x80 up are kept.
      out += c;
    }
  }
  return out;
}

bool readLines(const std::string& path, std::vector<std::string>* lines, std::string* why) {
  std::unique_ptr<std::FILE, decltype(&std::fclose)> file(os2::fopen(path.c_str(), "r"), &std::fclose);
  if (!file) {
    *why = "The file " + path + " cannot be opened.";
    return false;
  }
  std::string line;
  size_t total = 0;
  // An int keeps EOF distinct from the byte 0xFF. The limit is tested before the read, so no byte
  // is taken and then lost.
  for (int c; total < kMostBytes && (c = std::getc(file.get())) != EOF; ++total) {
    if (c == '\n') {
      lines->push_back(expandTabs(line));
      line.clear();
    } else {
      line += char(c);
    }
  }
  // EOF from getc can mean an error as well as the end, and the stream must be asked which before
  // reset closes it.
  bool failed = std::ferror(file.get());
  file.reset();
  if (failed) {
    *why = "The file " + path + " cannot be read.";
    return false;
  }
  // Text after the last newline, or cut off by the limit, still counts as a line; a file ending in
  // a newline gets no empty line after it.
  if (!line.empty()) lines->push_back(expandTabs(line));
  return true;
}

size_t linesInView(HWND client) {
  RECTL r{};
  WinQueryWindowRect(client, &r);
  // Whole lines only: a client 380 high with lines of 16 holds (380 - 8) / 16 = 23. The minimum of
  // 1 keeps Page Up and Page Down moving in a tiny window.
  return size_t(std::max<LONG>(1, (r.yTop - r.yBottom - 2 * kTextMargin) / lineHeight()));
}

// The top line that puts the last line at the foot of the view: 100 lines with 23 in view give 77.
// The comparison keeps the unsigned subtraction from wrapping when the text fits.
size_t lastTop(HWND client, const TextView& view) {
  size_t page = linesInView(client);
  return view.lines.size() > page ? view.lines.size() - page : 0;
}

// The lines in view become the window's text, reported while it is shown.
void announce(HWND client, const TextView& view) {
  std::string text;
  size_t end = std::min(view.lines.size(), view.top + linesInView(client));
  for (size_t i = view.top; i < end; ++i) text += (i == view.top ? "" : "\n") + view.lines[i];
  announceContents(client, text);
}

void scrollTo(HWND client, TextView& view, long long top) {
  size_t to = size_t(std::clamp<long long>(top, 0, (long long)lastTop(client, view)));
  if (to == view.top) return;
  view.top = to;
  announce(client, view);
  WinInvalidateRect(client, nullptr, FALSE);
}

void paint(HWND client, const TextView& view) {
  os2::pm::Painter painter(client);
  if (!painter.ok()) return;
  const RECTL& all = painter.bounds();
  RECTL text = {all.xLeft, all.yBottom, all.xRight - kScrollBarWidth, all.yTop};
  painter.fill(text, os2::pm::colour::kWhite);
  auto ps = os2::gpi::presentationSpaces().find(painter.hps());
  auto font = viewFont();
  if (ps && font) {
    ps->setFont(font);
    LONG height = lineHeight(), y = all.yTop - kTextMargin;
    // The origin is at the lower left, so y, the top edge of a line, falls from line to line. A
    // line whose bottom would pass the lower edge is not drawn.
    for (size_t i = view.top; i < view.lines.size() && y - height >= all.yBottom; ++i, y -= height)
      ps->drawText({kTextMargin, y - font->metrics().lMaxAscender}, view.lines[i], os2::pm::colour::kBlack);
  }
  paintScrollBar(painter, scrollBarOf(all), view.top, view.lines.size(), linesInView(client));
}

MRESULT onChar(HWND client, TextView& view, MPARAM mp1, MPARAM mp2) {
  USHORT flags = SHORT1FROMMP(mp1), vk = SHORT2FROMMP(mp2);
  if ((flags & (KC_KEYUP | KC_ALT | KC_CTRL)) || !(flags & KC_VIRTUALKEY))
    return WinDefWindowProc(client, WM_CHAR, mp1, mp2);  // on to the frame: Alt+F4 and the like
  long long top = (long long)view.top, page = (long long)linesInView(client);
  switch (vk) {
    case VK_UP:
      scrollTo(client, view, top - 1);
      break;
    case VK_DOWN:
      scrollTo(client, view, top + 1);
      break;
    case VK_PAGEUP:
      scrollTo(client, view, top - page);
      break;
    case VK_PAGEDOWN:
      scrollTo(client, view, top + page);
      break;
    case VK_HOME:
      scrollTo(client, view, 0);
      break;
    case VK_END:
      scrollTo(client, view, (long long)lastTop(client, view));
      break;
    default:
      return WinDefWindowProc(client, WM_CHAR, mp1, mp2);
  }
  return MRFROMSHORT(TRUE);
}

// A click on an arrow scrolls a line; on the shaft, a page up above the
// thumb's middle and down below it.
void onClick(HWND client, TextView& view, MPARAM mp1) {
  WinSetFocus(HWND_DESKTOP, client);
  RECTL r{};
  WinQueryWindowRect(client, &r);
  // Each coordinate is a signed 16-bit half of mp1; the casts keep a negative one negative.
  LONG x = SHORT(SHORT1FROMMP(mp1)), y = SHORT(SHORT2FROMMP(mp1));
  const long long step =
      scrollBarStep(scrollBarOf(r), x, y, view.top, view.lines.size(), linesInView(client));
  if (step) scrollTo(client, view, (long long)view.top + step);
}

MRESULT textViewProc(HWND client, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto it = views().find(client);
  if (it == views().end()) return WinDefWindowProc(client, msg, mp1, mp2);
  // Holding a reference keeps the view alive until the handler returns, even after WM_DESTROY
  // erases the map's entry.
  std::shared_ptr<TextView> view = it->second;
  switch (msg) {
    case WM_PAINT:
      paint(client, *view);
      return nullptr;
    case WM_CHAR:
      return onChar(client, *view, mp1, mp2);
    case WM_BUTTON1DOWN:
      onClick(client, *view, mp1);
      return MRFROMSHORT(TRUE);
    case WM_SIZE:
      // More or fewer lines fit: the view keeps its top line where it can.
      scrollTo(client, *view, (long long)std::min(view->top, lastTop(client, *view)));
      // scrollTo reports only when the top line changes, but a new height changes how many lines
      // show even when the top stays.
      announce(client, *view);
      WinInvalidateRect(client, nullptr, FALSE);
      return nullptr;
    case WM_DESTROY:
      // Balances the programStarted call in openTextWindow.
      programEnded(view->object);
      views().erase(client);
      return nullptr;
    default:
      return WinDefWindowProc(client, msg, mp1, mp2);
  }
}

}  // namespace

void registerTextViewerClass(HAB hab) { WinRegisterClass(hab, kViewerClass, textViewProc, 0, 0); }

bool openTextViewer(const std::string& path, const std::string& title, HPOINTER icon, HOBJECT object,
                    std::string* why) {
  std::vector<std::string> lines;
  if (!readLines(path, &lines, why)) return false;
  // The lines are already expanded here; the second pass in openTextWindow finds no tabs and
  // changes nothing.
  if (!openTextWindow(title, std::move(lines), icon, object)) {
    *why = "The window for " + path + " cannot be created.";
    return false;
  }
  return true;
}

HWND openTextWindow(const std::string& title, std::vector<std::string> lines, HPOINTER icon, HOBJECT object) {
  auto view = std::make_shared<TextView>();
  view->object = object;
  for (std::string& line : lines) view->lines.push_back(expandTabs(line));
  HWND client = NULLHANDLE;
  HWND frame = openShellFrame(title, kViewerClass, viewerWidth(view->lines), kHeight, icon, &client);
  if (!frame) return NULLHANDLE;
  // The client handle is known only now, so messages sent to it during creation got default
  // handling, and the first report has to be made here. A failed creation returns earlier, with
  // neither the map nor the object touched.
  views()[client] = view;
  programStarted(object);
  announce(client, *view);
  return frame;
}

}  // namespace os2::wp
