/*
 * Reads the pointer's picture through XFixes and counts bells through XKB, each over its own
 * connection to the display. The two cursor helpers open a connection, move the pointer, give the
 * server time to change the cursor and copy the picture, so that a test can compare a place on the
 * screen with a known font cursor. The bell counter keeps its connection from open until its
 * destruction, because notifications queue there between calls to count.
 */
#include "e2e/x11_feedback.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>

#include <chrono>
#include <thread>

#include "e2e/x11_screen.h"

namespace {

// One connection for a helper's work, closed when it goes.
struct Connection {
  Display* x;
  explicit Connection(const std::string& display) : x(openTestDisplay(display)) {}
  ~Connection() {
    if (x) XCloseDisplay(x);
  }
};

bool takeCursor(Display* x, CursorPicture* picture, std::string* why) {
  int event = 0, error = 0;
  if (!XFixesQueryExtension(x, &event, &error)) {
    *why = "the X server has no XFixes";
    return false;
  }
  XFixesCursorImage* image = XFixesGetCursorImage(x);
  if (!image) {
    *why = "XFixesGetCursorImage failed";
    return false;
  }
  picture->width = image->width;
  picture->height = image->height;
  picture->xHot = image->xhot;
  picture->yHot = image->yhot;
  // The pixels come as one unsigned long each, in the same block as the image, so they are copied
  // before XFree releases it.
  picture->argb.assign(image->pixels, image->pixels + size_t(image->width) * image->height);
  XFree(image);
  return true;
}

void moveAndSettle(Display* x, int atX, int atY) {
  // With None as the source window the pointer moves wherever it was, and the target counts from
  // the root window's corner. XSync has the server carry this out before the pause starts.
  XWarpPointer(x, None, DefaultRootWindow(x), 0, 0, 0, 0, atX, atY);
  XSync(x, False);
  // The server changes the cursor as the pointer enters; give it a moment.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

}  // namespace

bool cursorAt(const std::string& display, int x, int y, CursorPicture* picture, std::string* why) {
  Connection connection(display);
  if (!connection.x) {
    *why = "cannot open " + display;
    return false;
  }
  moveAndSettle(connection.x, x, y);
  return takeCursor(connection.x, picture, why);
}

bool fontCursor(const std::string& display, unsigned shape, CursorPicture* picture, std::string* why) {
  Connection connection(display);
  Display* x = connection.x;
  if (!x) {
    *why = "cannot open " + display;
    return false;
  }
  const int screen = DefaultScreen(x);
  // On a 1024 by 768 screen the window starts at (1008, 752) and the pointer goes to (1016, 760),
  // inside it.
  const int size = 16, left = DisplayWidth(x, screen) - size, top = DisplayHeight(x, screen) - size;
  XSetWindowAttributes attributes{};
  // Keeps a window manager from moving or framing the window, which could leave the pointer beside
  // it.
  attributes.override_redirect = True;
  Window window = XCreateWindow(x, DefaultRootWindow(x), left, top, size, size, 0, CopyFromParent,
                                InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
  Cursor cursor = XCreateFontCursor(x, shape);
  XDefineCursor(x, window, cursor);
  XMapRaised(x, window);
  moveAndSettle(x, left + size / 2, top + size / 2);
  bool ok = takeCursor(x, picture, why);
  XDestroyWindow(x, window);
  XFreeCursor(x, cursor);
  XSync(x, False);
  return ok;
}

struct BellCounter::State {
  Display* x = nullptr;
  int xkbEvent = 0;
  int bells = 0;
};

BellCounter::BellCounter() = default;

bool BellCounter::open(const std::string& display, std::string* why) {
  state_ = std::make_unique<State>();
  int major = XkbMajorVersion, minor = XkbMinorVersion, error = 0;
  state_->x =
      XkbOpenDisplay(const_cast<char*>(display.c_str()), &state_->xkbEvent, &error, &major, &minor, nullptr);
  if (!state_->x) {
    *why = "cannot open " + display + " with XKB";
    return false;
  }
  if (!XkbSelectEvents(state_->x, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask)) {
    *why = "XkbSelectEvents failed";
    return false;
  }
  // Waits until the server has the selection; otherwise a bell rung right after open could be
  // missed.
  XSync(state_->x, False);
  return true;
}

BellCounter::~BellCounter() {
  if (state_ && state_->x) XCloseDisplay(state_->x);
}

// Needs an open that returned true. The total runs on between calls: after two bells, count(3,
// 500) waits for one more. With a time of 0 it takes in what has arrived and returns.
int BellCounter::count(int atLeast, int milliseconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (true) {
    while (XPending(state_->x)) {
      XEvent event;
      XNextEvent(state_->x, &event);
      if (event.type == state_->xkbEvent &&
          reinterpret_cast<XkbEvent*>(&event)->any.xkb_type == XkbBellNotify)
        ++state_->bells;
    }
    if (state_->bells >= atLeast || std::chrono::steady_clock::now() >= deadline) return state_->bells;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}
