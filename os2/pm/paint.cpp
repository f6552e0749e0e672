#include "os2/pm/paint.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <thread>

#include "os2/dos/trace.h"
#include "os2/gpi/handles.h"
#include "os2/gpi/screen.h"
#include "os2/gpi/services.h"
#include "os2/pm/desktop_shell.h"
#include "os2/pm/dispatch.h"
#include "os2/pm/display.h"
#include "os2/pm/last_error.h"
#include "os2/pm/painter.h"
#include "os2/pm/queue.h"
#include "os2/pm/tree.h"

namespace os2::pm {
namespace {

std::set<HWND>& dirtySet() {  // under the tree lock
  static auto* dirty = new std::set<HWND>;
  return *dirty;
}

// Under the tree lock: for a top-level window that is not dirty as a whole,
// the windows inside it that are to paint again alone (a control's change
// repaints that control where it paints all of its rectangle, else the
// dialog that holds it, not the main window around it).
std::map<HWND, std::set<HWND>>& dirtyInner() {
  static auto* inner = new std::map<HWND, std::set<HWND>>;
  return *inner;
}

// Under the tree lock: for a top-level window, the parts of the screen where
// it and all it holds are to paint again (what changed there: a window gone
// from above it). Only there do they paint, so windows above them that lie
// outside stay as they are.
std::map<HWND, std::vector<RECTL>>& dirtyParts() {
  static auto* parts = new std::map<HWND, std::vector<RECTL>>;
  return *parts;
}

// While this thread paints a window for a part of the screen: that part.
thread_local const RECTL* paintClip = nullptr;

// Under the tree lock: the desktop area filled and not yet shown, and how
// many threads are between taking their dirty windows and showing them.
RECTL desktopDirty{};
int paintsUnderWay = 0;

RECTL screenRect(Tree* tree, const Window& window) {
  POINTL origin = tree->screenOrigin(window);
  return {origin.x, origin.y, origin.x + window.cx, origin.y + window.cy};
}

RECTL intersect(const RECTL& a, const RECTL& b) {
  RECTL r{std::max(a.xLeft, b.xLeft), std::max(a.yBottom, b.yBottom), std::min(a.xRight, b.xRight),
          std::min(a.yTop, b.yTop)};
  if (r.xRight < r.xLeft) r.xRight = r.xLeft;
  if (r.yTop < r.yBottom) r.yTop = r.yBottom;
  return r;
}

// The smallest rectangle holding both; `a` empty holds nothing.
RECTL unite(const RECTL& a, const RECTL& b) {
  if (a.xLeft >= a.xRight || a.yBottom >= a.yTop) return b;
  return {std::min(a.xLeft, b.xLeft), std::min(a.yBottom, b.yBottom), std::max(a.xRight, b.xRight),
          std::max(a.yTop, b.yTop)};
}

}  // namespace

RECTL shownArea(Tree* tree, const Window& window) {
  RECTL clip = screenRect(tree, window);
  for (Window* parent = tree->find(window.parent); parent; parent = tree->find(parent->parent)) {
    clip = intersect(clip, screenRect(tree, *parent));
  }
  return clip;
}

namespace {

// The visible windows of thread `tid` from hwnd down; a procedure only ever
// runs on its window's own thread.
void collectVisible(Tree* tree, HWND hwnd, ULONG tid, std::vector<HWND>& out) {
  Window* window = tree->find(hwnd);
  if (!window || !(window->style & WS_VISIBLE) || window->tid != tid) return;
  out.push_back(hwnd);
  if (window->style & WS_MINIMIZED) return;  // a minimised frame shows its icon only
  // Children are painted bottom first so that the topmost ends up in front.
  for (auto it = window->children.rbegin(); it != window->children.rend(); ++it)
    collectVisible(tree, *it, tid, out);
}

bool overlaps(const RECTL& a, const RECTL& b) {
  return a.xLeft < b.xRight && b.xLeft < a.xRight && a.yBottom < b.yTop && b.yBottom < a.yTop;
}

// Whether the window paints every pixel of its rectangle, so that it can
// paint again alone: its class says (classes.cpp).
bool paintsWhole(const Window& window) {
  switch (window.traits.paints) {
    case Coverage::whole:
      return true;
    case Coverage::wholeUnlessBitmap:
      return (window.style & 0x7F & ~SS_AUTOSIZE) != SS_BITMAP;
    case Coverage::part:
      return false;
  }
  return false;
}

// The window nearest to hwnd (itself included) below the top-level window
// `top` that paints every pixel of its rectangle; NULLHANDLE when there is none.
HWND innerWhole(Tree* tree, HWND hwnd, HWND top) {
  for (Window* w = tree->find(hwnd); w && w->hwnd != top; w = tree->find(w->parent)) {
    if (paintsWhole(*w)) return w->hwnd;
  }
  return NULLHANDLE;
}

// The range of `all` (painting order) that the window at `at` and all it holds take.
std::pair<size_t, size_t> rangeAt(Tree* tree, const std::vector<HWND>& all, size_t at) {
  auto last =
      std::find_if(all.begin() + at + 1, all.end(), [&](HWND h) { return !tree->isDescendant(h, all[at]); });
  return {at, size_t(last - all.begin())};
}

// Adds to `ranges` the window at `at` with all it holds and every window
// painted after it that overlaps what is added, so that they paint again in
// order as a paint of the whole would; false, adding nothing, when one of
// those does not paint every pixel of its rectangle (it would draw over
// itself) or is minimised.
bool paintsAlone(Tree* tree, const std::vector<HWND>& all, size_t at,
                 std::vector<std::pair<size_t, size_t>>& ranges, RECTL& covered) {
  std::vector<std::pair<size_t, size_t>> added{rangeAt(tree, all, at)};
  std::vector<RECTL> clips{shownArea(tree, *tree->find(all[at]))};
  for (size_t later = added.back().second; later < all.size();) {
    const Window& window = *tree->find(all[later]);
    const RECTL clip = shownArea(tree, window);
    if (std::none_of(clips.begin(), clips.end(), [&](const RECTL& c) { return overlaps(c, clip); })) {
      ++later;
      continue;
    }
    if (!paintsWhole(window) || (window.style & WS_MINIMIZED)) return false;
    added.push_back(rangeAt(tree, all, later));
    clips.push_back(clip);
    later = added.back().second;
  }
  if (tree->find(all[at])->style & WS_MINIMIZED) return false;
  ranges.insert(ranges.end(), added.begin(), added.end());
  for (const RECTL& clip : clips) covered = unite(covered, clip);
  return true;
}

// Adds to `order` the windows of `inners` and all they hold, and their area
// to `area`, out of `all` (a top-level window's visible windows in painting
// order, the top-level window first), with what is painted after them over
// them (paintsAlone). An inner that cannot paint again alone gives way to the
// nearest window holding it that paints whole; one held by another paints
// with it. False, adding nothing, when there is no such window below the
// top-level one: the whole then paints.
bool paintInner(Tree* tree, const std::vector<HWND>& all, const std::set<HWND>& inners,
                std::vector<HWND>& order, RECTL& area) {
  std::vector<std::pair<size_t, size_t>> ranges;  // [first, last) in `all`
  RECTL covered{};
  for (HWND candidate : inners) {
    for (;;) {
      auto first = std::find(all.begin(), all.end(), candidate);
      if (first == all.end()) break;  // hidden or gone: nothing to show
      if (paintsAlone(tree, all, size_t(first - all.begin()), ranges, covered)) break;
      candidate = innerWhole(tree, tree->find(candidate)->parent, all.front());
      if (!candidate) return false;
    }
  }
  // Ranges are nested or apart: an outer one comes first and holds the inner ones.
  std::sort(ranges.begin(), ranges.end());
  size_t end = 0;
  for (const auto& [first, last] : ranges) {
    if (first < end) continue;
    order.insert(order.end(), all.begin() + first, all.begin() + last);
    end = last;
  }
  if (!ranges.empty()) area = unite(area, covered);
  return true;
}

// Another thread's window above what this thread has just painted may have
// been painted first and drawn over now: it paints again, so that the screen
// ends up in z-order whichever thread came first. Needs the tree lock.
void markOverlapping(Tree* tree, const RECTL& painted, ULONG tid,
                     std::vector<std::shared_ptr<MessageQueue>>& wake) {
  auto& top = tree->desktopChildren();
  // Windows above this thread's lowest one, topmost first.
  auto lowest = std::find_if(top.rbegin(), top.rend(), [&](HWND h) { return tree->find(h)->tid == tid; });
  for (auto it = top.begin(); lowest != top.rend() && it != lowest.base() - 1; ++it) {
    Window* window = tree->find(*it);
    if (window->tid == tid || !tree->visible(*window) || !overlaps(screenRect(tree, *window), painted))
      continue;
    dirtyParts()[*it].push_back(painted);
    wake.push_back(window->queue);
  }
}

HPS makePS(HWND hwnd) {
  Locked tree;
  Window* window = tree->find(hwnd);
  if (!window) return NULLHANDLE;
  RECTL clip = shownArea(tree.get(), *window);
  if (paintClip) clip = intersect(clip, *paintClip);
  auto ps = std::make_shared<os2::gpi::PresentationSpace>(os2::gpi::desktopScreen(),
                                                          tree->screenOrigin(*window), clip);
  return os2::gpi::presentationSpaces().add(ps);
}

// `from` less `cut`: up to four rectangles, added to `out`.
void subtract(const RECTL& from, const RECTL& cut, std::vector<RECTL>& out) {
  if (!overlaps(from, cut)) {
    out.push_back(from);
    return;
  }
  if (cut.yTop < from.yTop) out.push_back({from.xLeft, cut.yTop, from.xRight, from.yTop});
  if (cut.yBottom > from.yBottom) out.push_back({from.xLeft, from.yBottom, from.xRight, cut.yBottom});
  const LONG bottom = std::max(from.yBottom, cut.yBottom), top = std::min(from.yTop, cut.yTop);
  if (cut.xLeft > from.xLeft) out.push_back({from.xLeft, bottom, cut.xLeft, top});
  if (cut.xRight < from.xRight) out.push_back({cut.xRight, bottom, from.xRight, top});
}

// The parts of `area` where the desktop shows: no frame covers them (a frame
// paints every pixel of its rectangle; a minimised one its icon only).
std::vector<RECTL> bareDesktop(Tree* tree, const RECTL& area) {
  std::vector<RECTL> pieces{area};
  for (HWND hwnd : tree->desktopChildren()) {
    const Window& window = *tree->find(hwnd);
    if (!tree->visible(window) || !isFrameLike(window) || (window.style & WS_MINIMIZED)) continue;
    const RECTL cover = screenRect(tree, window);
    std::vector<RECTL> rest;
    for (const RECTL& piece : pieces) subtract(piece, cover, rest);
    pieces = std::move(rest);
  }
  return pieces;
}

// Shows the desktop's own pixels that are painted and not shown yet.
void presentDesktop() {
  RECTL area;
  {
    Locked tree;
    area = desktopDirty;
    desktopDirty = {};
  }
  if (area.xLeft >= area.xRight) return;
  os2::trace::note(os2::trace::driver, "present", area.xLeft, area.yBottom, area.xRight, area.yTop);
  display().present(os2::gpi::desktopScreen(), area);
}

}  // namespace

void invalidate(HWND hwnd) {
  if (hwnd == NULLHANDLE) return invalidateArea(os2::gpi::desktopScreen().bounds());
  std::vector<std::shared_ptr<MessageQueue>> wake;
  {
    Locked tree;
    auto& top = tree->desktopChildren();
    Window* window = tree->find(hwnd);
    while (window && window->parent != HWND_DESKTOP) window = tree->find(window->parent);
    if (!window) return;  // not on the desktop: nothing to see
    auto from = std::find(top.begin(), top.end(), window->hwnd) + 1;
    HWND inner = innerWhole(tree.get(), hwnd, window->hwnd);
    for (auto it = top.begin(); it != from; ++it) {
      if (inner && *it == window->hwnd && !dirtySet().count(*it)) {
        dirtyInner()[*it].insert(inner);
      } else {
        dirtySet().insert(*it);
      }
      wake.push_back(tree->find(*it)->queue);
    }
  }
  for (auto& queue : wake) queue->requestPaint();
}

void invalidateArea(const RECTL& area) {
  std::vector<std::shared_ptr<MessageQueue>> wake;
  {
    Locked tree;
    const RECTL bounds = os2::gpi::desktopScreen().bounds();
    const RECTL changed = intersect(area, bounds);
    if (changed.xLeft >= changed.xRight || changed.yBottom >= changed.yTop) return;
    paintDesktopBackground(bareDesktop(tree.get(), changed));
    desktopDirty = unite(desktopDirty, changed);
    // Every window that shows there repaints there alone.
    for (HWND hwnd : tree->desktopChildren()) {
      Window* window = tree->find(hwnd);
      if (!tree->visible(*window) || !overlaps(screenRect(tree.get(), *window), changed)) continue;
      dirtyParts()[hwnd].push_back(changed);
      wake.push_back(window->queue);
    }
  }
  for (auto& queue : wake) queue->requestPaint();
  // No window paints over the desktop there: show it as it is.
  if (wake.empty()) presentDesktop();
}

namespace {

// Whether a window of `marks` (a map keyed by window) still has something to
// show; the entries of destroyed windows go.
template <typename Marks>
bool anyShown(Tree* tree, Marks& marks) {
  for (auto it = marks.begin(); it != marks.end();) {
    Window* window = tree->find(it->first);
    if (!window) {
      it = marks.erase(it);
      continue;
    }
    if (tree->visible(*window)) return true;
    ++it;
  }
  return false;
}

// A window destroyed before its thread painted it, or one that is hidden,
// has nothing left to show.
bool idleLocked(Tree* tree) {
  auto& dirty = dirtySet();
  for (auto it = dirty.begin(); it != dirty.end();) {
    Window* window = tree->find(*it);
    if (!window) {
      it = dirty.erase(it);
      continue;
    }
    if (tree->visible(*window)) return false;
    ++it;
  }
  if (anyShown(tree, dirtyInner()) || anyShown(tree, dirtyParts())) return false;
  return paintsUnderWay == 0 && desktopDirty.xRight == desktopDirty.xLeft;
}

}  // namespace

bool paintIdle() {
  Locked tree;
  return idleLocked(tree.get());
}

bool whenPaintIdle(std::chrono::milliseconds timeout, const std::function<void()>& then) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    {
      Locked tree;
      if (idleLocked(tree.get())) {
        then();
        return true;
      }
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool paintDirty(ULONG tid) {
  struct Paint {
    HWND hwnd;
    std::optional<RECTL> part;  // paints only there
  };
  std::vector<Paint> order;
  RECTL area{};
  {
    Locked tree;
    auto& top = tree->desktopChildren();
    for (auto it = top.rbegin(); it != top.rend(); ++it) {
      Window* window = tree->find(*it);
      if (window->tid != tid) continue;
      bool whole = dirtySet().erase(*it) > 0;
      std::set<HWND> inners;
      if (auto entry = dirtyInner().find(*it); entry != dirtyInner().end()) {
        inners = std::move(entry->second);
        dirtyInner().erase(entry);
      }
      std::vector<RECTL> parts;
      if (auto entry = dirtyParts().find(*it); entry != dirtyParts().end()) {
        parts = std::move(entry->second);
        dirtyParts().erase(entry);
      }
      if ((!whole && inners.empty() && parts.empty()) || !tree->visible(*window)) continue;
      std::vector<HWND> all, alone;
      collectVisible(tree.get(), *it, tid, all);
      if (whole || !paintInner(tree.get(), all, inners, alone, area)) {
        for (HWND hwnd : all) order.push_back({hwnd, std::nullopt});
        area = unite(area, screenRect(tree.get(), *window));
        continue;
      }
      for (HWND hwnd : alone) order.push_back({hwnd, std::nullopt});
      for (const RECTL& part : parts) {
        const RECTL clip = intersect(part, screenRect(tree.get(), *window));
        if (clip.xLeft >= clip.xRight || clip.yBottom >= clip.yTop) continue;
        for (HWND hwnd : all) order.push_back({hwnd, clip});
        area = unite(area, clip);
      }
    }
    // The desktop shows once a window is painted over it, or at once when
    // no window is shown.
    bool noneShown =
        std::none_of(top.begin(), top.end(), [&](HWND h) { return tree->visible(*tree->find(h)); });
    if (!order.empty() || noneShown) {
      area = unite(area, desktopDirty);
      desktopDirty = {};
    }
    if (area.xLeft >= area.xRight) return !order.empty();
    ++paintsUnderWay;
  }
  struct Shown {
    const RECTL& area;
    ULONG tid;
    ~Shown() {
      std::vector<std::shared_ptr<MessageQueue>> wake;
      {
        Locked tree;
        --paintsUnderWay;
        markOverlapping(tree.get(), area, tid, wake);
      }
      os2::trace::note(os2::trace::driver, "present", area.xLeft, area.yBottom, area.xRight, area.yTop);
      display().present(os2::gpi::desktopScreen(), area);
      for (auto& queue : wake) queue->requestPaint();
    }
  } shown{area, tid};
  struct Unclipped {
    ~Unclipped() { paintClip = nullptr; }
  } unclipped;
  for (const Paint& paint : order) {
    paintClip = paint.part ? &*paint.part : nullptr;
    callWindowProc(paint.hwnd, WM_PAINT, nullptr, nullptr);
  }
  return !order.empty();
}

}  // namespace os2::pm

using namespace os2::pm;

HPS WinBeginPaint(HWND hwnd, [[maybe_unused]] HPS hpsPaint, PRECTL prclPaint) {
  OS2_TRACE(pm, WinBeginPaint, hwnd, hpsPaint, prclPaint);
  HPS hps = makePS(hwnd);
  if (!hps) return badWindow(NULLHANDLE);
  if (prclPaint) WinQueryWindowRect(hwnd, prclPaint);
  return hps;
}

BOOL WinEndPaint(HPS hps) {
  OS2_TRACE(pm, WinEndPaint, hps);
  return WinReleasePS(hps);
}

HPS WinGetPS(HWND hwnd) {
  OS2_TRACE(pm, WinGetPS, hwnd);
  HPS hps = makePS(hwnd);
  return hps ? hps : badWindow(NULLHANDLE);
}

BOOL WinReleasePS(HPS hps) {
  OS2_TRACE(pm, WinReleasePS, hps);
  if (os2::gpi::presentationSpaces().remove(hps)) return TRUE;
  setLastError(PMERR_INVALID_HPS);
  return FALSE;
}

// Graphics reports its errors through the hook WinInitialize sets, so they
// reach WinGetLastError as well.
BOOL WinFillRect(HPS hps, PRECTL prcl, LONG lColor) {
  OS2_TRACE(pm, WinFillRect, hps, prcl, lColor);
  return os2::gpi::fillRect(hps, prcl, lColor);
}

BOOL WinInvalidateRect(HWND hwnd, [[maybe_unused]] PRECTL prcl, [[maybe_unused]] BOOL fIncludeChildren) {
  OS2_TRACE(pm, WinInvalidateRect, hwnd, prcl, fIncludeChildren);
  if (hwnd == HWND_DESKTOP) {
    invalidate(NULLHANDLE);
    return TRUE;
  }
  if (!WinIsWindow(NULLHANDLE, hwnd)) return badWindow(FALSE);
  invalidate(hwnd);
  return TRUE;
}
