#include "os2/pm/desktop_view.h"

#include <algorithm>

#include "os2/drivers/recorder.h"
#include "os2/gpi/bitmap.h"
#include "os2/pm/desktop_shell.h"
#include "os2/pm/focus.h"
#include "os2/pm/menu_popup.h"
#include "os2/pm/paint.h"
#include "os2/pm/pointer.h"
#include "os2/pm/queue.h"
#include "os2/pm/tree.h"

namespace os2::pm {
namespace {

bool isMouse(ULONG msg) { return msg >= WM_MOUSEMOVE && msg <= WM_BUTTON3DBLCLK; }

// A window a person can reach: it and its parents enabled, up to the frame
// or dialog that holds it. A dialog inside a disabled owner (a modal dialog
// whose parent is its owner) still takes input.
bool reachable(Tree* tree, const Window& window) {
  for (const Window* w = &window; w; w = tree->find(w->parent)) {
    if (w->style & WS_DISABLED) return false;
    if (isFrameLike(*w)) return true;
  }
  return true;
}

class View : public os2::drivers::Desktop {
 public:
  std::vector<os2::drivers::WindowInfo> windows() override {
    std::vector<os2::drivers::WindowInfo> out;
    tree_changes::OnlyLooking looking;
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    Locked tree;
    for (HWND hwnd : tree->desktopChildren()) add(tree.get(), hwnd, 0, focus, out);
    return out;
  }

  bool deliver(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, std::chrono::milliseconds timeout) override {
    if (hwnd == HWND_DESKTOP) hwnd = desktopShell() ? desktopShell()->inputWindow() : NULLHANDLE;
    HWND target = msg == WM_CHAR ? keyTarget(hwnd) : hwnd;
    if (isMouse(msg)) {
      HWND capture = WinQueryCapture(HWND_DESKTOP);
      bool captureReachable = false;
      if (capture) {
        Locked tree;
        Window* holder = tree->find(capture);
        captureReachable = holder && reachable(tree.get(), *holder) && tree->visible(*holder);
      }
      // A window that holds the mouse and can take no input (a modal dialog
      // came up while a button was down on it) would hold it for ever: it lets go.
      if (capture && !captureReachable) {
        WinSetCapture(HWND_DESKTOP, NULLHANDLE);
        capture = NULLHANDLE;
      }
      if (capture && capture != hwnd) {
        mp1 = moveTo(hwnd, capture, mp1);
        target = capture;
      }
      // On the bare desktop, and nobody has the mouse: the desktop's own.
      if (!target && desktopShell()) target = desktopShell()->inputWindow();
      if (!target) return false;
    }
    std::shared_ptr<MessageQueue> queue;
    {
      Locked tree;
      Window* window = tree->find(target);
      if (!window || !reachable(tree.get(), *window)) return false;
      queue = window->queue;
    }
    // Every driver's input passes here, so record mode sees it all.
    if (auto* recorder = os2::drivers::activeRecorder()) recorder->input(*this, target, msg, mp1, mp2);
    auto token = std::make_shared<InputToken>();
    if (!queue->post(QMSG{target, msg, mp1, mp2, 0, {0, 0}, 0}, token)) return false;
    std::unique_lock guard(token->lock);
    return token->changed.wait_for(guard, timeout, [&] { return token->done; });
  }

  std::vector<os2::drivers::IconInfo> icons() override {
    return desktopShell() ? desktopShell()->icons() : std::vector<os2::drivers::IconInfo>{};
  }

  HWND windowAt(POINTL point, POINTL* local) override {
    *local = point;
    HWND hwnd = WinWindowFromPoint(HWND_DESKTOP, &point, TRUE);
    if (hwnd == HWND_DESKTOP) return NULLHANDLE;
    Locked tree;
    Window* window = tree->find(hwnd);
    if (!window) return NULLHANDLE;
    POINTL origin = tree->screenOrigin(*window);
    *local = {point.x - origin.x, point.y - origin.y};
    return hwnd;
  }

  HWND activeWindow() override {
    HWND active = WinQueryActiveWindow(HWND_DESKTOP);
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    Locked tree;
    // A dialog inside the active frame (the installer's are children of
    // its main window) is where the person works.
    for (Window* w = tree->find(focus); w; w = tree->find(w->parent)) {
      if (isFrameLike(*w)) return w->hwnd;
    }
    return active;
  }

  os2::drivers::FrameLook activeFrameLook() override {
    tree_changes::OnlyLooking looking;
    HWND active = WinQueryActiveWindow(HWND_DESKTOP);
    Locked tree;
    // Up to the desktop through parents, and on through the owner of a box
    // or dialog on the desktop, as far as there is one.
    Window* top = tree->find(active);
    for (int steps = 0; top && steps < 64; ++steps) {
      Window* up = tree->find(top->parent);
      if (!up) up = tree->find(top->owner);
      if (!up) break;
      top = up;
    }
    if (!top) return {};
    return {top->text, top->icon};
  }

  os2::drivers::IconPicture iconPicture(ULONG icon, ULONG size) override {
    std::shared_ptr<const os2::gpi::Bitmap> picture = pointerPicture(icon, size);
    if (!picture || picture->width() != picture->height()) return {};
    os2::drivers::IconPicture out{picture->width(), {}};
    out.argb.reserve(size_t(out.size) * out.size);
    for (ULONG y = out.size; y-- > 0;) {  // the bitmap's rows come bottom first
      const uint32_t* row = picture->row(y);
      out.argb.insert(out.argb.end(), row, row + out.size);
    }
    return out;
  }

  void screenFocus(bool focused) override { setScreenFocus(focused); }

  bool whenSettled(std::chrono::milliseconds timeout, const std::function<void()>& then) override {
    return whenPaintIdle(timeout, then);
  }

  unsigned long changes() override { return tree_changes::count(); }

  void waitForChange(unsigned long seen, std::chrono::steady_clock::time_point deadline) override {
    tree_changes::waitAfter(seen, deadline);
  }

 private:
  static void add(Tree* tree, HWND hwnd, int depth, HWND focus, std::vector<os2::drivers::WindowInfo>& out) {
    Window* w = tree->find(hwnd);
    if (!w) return;
    os2::drivers::WindowInfo info;
    info.hwnd = hwnd;
    info.parent = w->parent == HWND_DESKTOP || w->parent == HWND_OBJECT ? NULLHANDLE : w->parent;
    info.owner = w->owner;
    info.depth = depth;
    info.id = w->id;
    info.className = w->messageBox ? "messagebox" : w->className;
    info.frameLike = isFrameLike(*w) && !w->messageBox;
    info.text = w->text;
    info.style = w->style;
    info.visible = tree->visible(*w);
    info.enabled = reachable(tree, *w);
    info.focused = hwnd == focus;
    POINTL origin = tree->screenOrigin(*w);
    info.rect = {origin.x, origin.y, origin.x + w->cx, origin.y + w->cy};
    if (!w->items.empty()) {
      std::vector<RECTL> rects = menuItemRects(*w);
      for (size_t i = 0; i < w->items.size(); ++i) {
        auto& [id, text] = w->items[i];
        bool enabled =
            std::find(w->disabledItems.begin(), w->disabledItems.end(), id) == w->disabledItems.end();
        info.items.push_back({id, text, i < rects.size() ? rects[i] : RECTL{}, enabled});
      }
    }
    out.push_back(std::move(info));
    for (HWND child : w->children) add(tree, child, depth + 1, focus, out);
  }

  // Mouse coordinates of `from` as coordinates of `to`.
  // NULLHANDLE for `from` means screen coordinates.
  static MPARAM moveTo(HWND from, HWND to, MPARAM mp1) {
    Locked tree;
    Window* a = tree->find(from);
    Window* b = tree->find(to);
    if ((from && !a) || !b) return mp1;
    POINTL pa = a ? tree->screenOrigin(*a) : POINTL{0, 0}, pb = tree->screenOrigin(*b);
    LONG x = SHORT(SHORT1FROMMP(mp1)) + pa.x - pb.x;
    LONG y = SHORT(SHORT2FROMMP(mp1)) + pa.y - pb.y;
    return MPFROM2SHORT(x, y);
  }
};

}  // namespace

os2::drivers::Desktop& desktopView() {
  static View* view = new View;
  return *view;
}

}  // namespace os2::pm
