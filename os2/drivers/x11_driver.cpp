#include "os2/drivers/x11_driver.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "os2/drivers/scripted_user.h"
#include "os2/drivers/transcript.h"
#include "os2/drivers/x11_errors.h"
#include "os2/drivers/x11_keys.h"
#include "os2/drivers/x11_library.h"
#include "os2/drivers/x11_surface.h"
#include "os2/gpi/codepage.h"
#include "os2/gpi/screen.h"
#include "os2/win_keys.h"
#include "os2/win_messages.h"

namespace os2::drivers {
namespace {

constexpr std::chrono::seconds kOpenLimit{2};
// How long input waits for its window's thread before the next event is
// taken: a busy program lags behind, and a lost display is still noticed.
constexpr std::chrono::milliseconds kInputWait{250};
constexpr Time kDoubleClickTime = 500;  // milliseconds, as PM's default
constexpr int kDoubleClickDistance = 4;

// Filled before the handlers are installed, since they get no other argument of ours to name the
// display with.
char displayName[256];  // for the message when the display goes away

// Xlib ends the program anyway if this handler returns. _exit runs no destructors, so nothing
// tries to use the dead connection or to join a thread that is stuck in it.
int onDisplayLost(Display*) {
  // Xlib cannot go on after this; one line, then out.
  char line[320];
  int n = std::snprintf(line, sizeof line, "PM: the X display %s went away\n", displayName);
  if (n > 0) (void)!write(STDERR_FILENO, line, size_t(std::min<int>(n, int(sizeof line) - 1)));
  _exit(kDisplayLost);
}

// A protocol error: the window was destroyed under us, say. Xlib's own
// handler would print several lines; one is enough, and the program cannot
// show anything any more.
int onProtocolError(Display* display, XErrorEvent* error) {
  char text[160] = "";
  x11().XGetErrorText(display, error->error_code, text, sizeof text);
  char line[320];
  int n = std::snprintf(line, sizeof line, "PM: the X display %s failed: %s\n", displayName, text);
  // snprintf returns the length the full text would have had, which a long name and error text can
  // push past 320; the limit keeps the write inside the buffer.
  if (n > 0) (void)!write(STDERR_FILENO, line, size_t(std::min<int>(n, int(sizeof line) - 1)));
  _exit(kDisplayLost);
}

// XOpenDisplay has no time limit of its own: a display that does not answer
// would hang the program.
Display* openWithin(const std::string& name, bool* noAnswer) {
  // Shared with the thread, which may outlive this call: after a timeout it still sets the value
  // of a promise nobody waits for, and that promise must exist then.
  auto result = std::make_shared<std::promise<Display*>>();
  std::future<Display*> opened = result->get_future();
  std::thread([name, result] { result->set_value(x11().XOpenDisplay(name.c_str())); }).detach();
  *noAnswer = opened.wait_for(kOpenLimit) != std::future_status::ready;
  return *noAnswer ? nullptr : opened.get();
}

// A true-colour visual: the default one if it is, else the deepest the server offers.
bool pickVisual(Display* display, XVisualInfo* info) {
  int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  // A depth of 15 is the least accepted, five bits for each channel; a shallower default leads to
  // the search below.
  if (visual->c_class == TrueColor && DefaultDepth(display, screen) >= 15) {
    info->visual = visual;
    info->depth = DefaultDepth(display, screen);
    return true;
  }
  // The order is the preference: 24 bits before 32, then the 16 and 15 bit visuals. The first
  // match fills `info`.
  for (int depth : {24, 32, 16, 15}) {
    if (x11().XMatchVisualInfo(display, screen, depth, TrueColor, info)) return true;
  }
  return false;
}

unsigned cursorShape(const std::string& name) {
  static const std::map<std::string, unsigned> shapes = {
      {"arrow", XC_left_ptr},
      {"text", XC_xterm},
      {"wait", XC_watch},
      {"size", XC_sizing},
      {"move", XC_fleur},
      {"sizenwse", XC_bottom_right_corner},
      {"sizenesw", XC_bottom_left_corner},
      {"sizewe", XC_sb_h_double_arrow},
      {"sizens", XC_sb_v_double_arrow},
      {"illegal", XC_X_cursor},
  };
  auto it = shapes.find(name);
  return it == shapes.end() ? XC_left_ptr : it->second;  // a program's own pointer shows as the arrow
}

USHORT keyboardFlags(unsigned state) {
  USHORT flags = 0;
  if (state & ShiftMask) flags |= KC_SHIFT;
  if (state & ControlMask) flags |= KC_CTRL;
  if (state & Mod1Mask) flags |= KC_ALT;
  return flags;
}

class X11Driver : public Driver {
 public:
  X11Driver(X11Options options) : options_(std::move(options)), screen_(os2::gpi::desktopScreen()) {}

  // The thread goes first, because it uses the display and the pipe; the byte ends its poll at
  // once. The surface and the other X resources follow while the connection is still open. This
  // also cleans up after an open that failed halfway, hence the tests for what was made.
  ~X11Driver() override {
    stop_ = true;
    if (wakeWrite_ >= 0) (void)!write(wakeWrite_, "x", 1);
    if (thread_.joinable()) thread_.join();
    if (display_) {
      surface_.reset();
      for (auto& [name, cursor] : cursors_) x11().XFreeCursor(display_, cursor);
      if (gc_) x11().XFreeGC(display_, gc_);
      if (window_) x11().XDestroyWindow(display_, window_);
      x11().XCloseDisplay(display_);
    }
    if (wakeRead_ >= 0) close(wakeRead_);
    if (wakeWrite_ >= 0) close(wakeWrite_);
  }

  bool open(std::string* reason);

  void attach(Desktop& desktop) override {
    // Set before the thread starts, as its first event may already need the desktop.
    desktop_ = &desktop;
    thread_ = std::thread([this] { eventLoop(); });
    if (!options_.steps.empty()) startScriptedUser(std::move(options_.steps), desktop);
  }

  void present(const os2::gpi::Screen& screen, const RECTL& dirty) override {
    const LONG height = screen.height();
    std::lock_guard guard(xlock_);
    surface_->show(window_, gc_, screen, dirty.xLeft, height - dirty.yTop, dirty.xRight - dirty.xLeft,
                   dirty.yTop - dirty.yBottom);
    // A frame activated or retitled repaints its title bar: the event
    // thread looks whether the window's name and icon must follow (and
    // takes the events Xlib read meanwhile).
    if (!lookMayHaveChanged_.exchange(true)) (void)!write(wakeWrite_, "x", 1);
  }

  void notify(const Event& event) override {
    // Called without xlock_, which setCursor takes itself.
    if (event.kind == Event::Kind::pointer) setCursor(event.text);
    if (event.kind == Event::Kind::alarm) {
      std::lock_guard guard(xlock_);
      x11().XBell(display_, 0);
      x11().XFlush(display_);
    }
    if (transcript_) transcript_->write(event);
  }

 private:
  void eventLoop();
  void handle(const XEvent& event);
  void mouse(ULONG msg, int x, int y, unsigned state);
  void button(const XButtonEvent& event, bool press);
  void key(XKeyEvent& event);
  void keyUp(XKeyEvent& event);
  void toActive(ULONG msg, MPARAM mp1, MPARAM mp2);
  void setCursor(const std::string& name);
  // Names the X window after the active frame and gives it that frame's
  // icon, when they changed (event thread).
  void followActiveFrame();
  void setName(const std::string& title);
  void setIcon(ULONG icon);
  // Events that Xlib read while it waited for a reply sit in its queue,
  // where poll() cannot see them: wake the loop. Needs xlock_.
  void wakeIfQueued() {
    if (x11().XQLength(display_) > 0) (void)!write(wakeWrite_, "x", 1);
  }

  X11Options options_;
  os2::gpi::Screen& screen_;
  std::unique_ptr<Transcript> transcript_;
  Desktop* desktop_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  int wakeRead_ = -1, wakeWrite_ = -1;

  std::mutex xlock_;  // every Xlib call on display_
  Display* display_ = nullptr;
  Window window_ = 0;
  GC gc_ = nullptr;
  Atom deleteWindow_ = 0;
  std::unique_ptr<X11Surface> surface_;
  std::map<std::string, Cursor> cursors_;
  bool focusTaken_ = false;
  std::atomic<bool> lookMayHaveChanged_{false};
  FrameLook shown_;  // what the X window's name and icon show (event thread)

  // The last press, for double clicks (event thread only).
  unsigned lastButton_ = 0;
  Time lastPress_ = 0;
  bool altAlone_ = false;  // Alt is down and no other key or button went down since
  int lastX_ = 0, lastY_ = 0;
};

bool X11Driver::open(std::string* reason) {
  if (!loadX11(reason)) return false;
  std::string name = options_.display.empty() ? x11().XDisplayName(nullptr) : options_.display;
  if (name.empty()) {
    *reason = "no X display: DISPLAY is not set";
    return false;
  }
  std::snprintf(displayName, sizeof displayName, "%s", name.c_str());
  x11().XSetIOErrorHandler(onDisplayLost);
  x11().XSetErrorHandler(onProtocolError);
  bool noAnswer = false;
  display_ = openWithin(name, &noAnswer);
  if (!display_) {
    *reason = noAnswer ? "the X display '" + name + "' does not answer"
                       : "cannot open the X display '" + name + "'";
    return false;
  }
  XVisualInfo visual{};
  if (!pickVisual(display_, &visual)) {
    *reason = "the X display '" + name + "' has no true-colour visual";
    return false;
  }
  const int width = int(screen_.width()), height = int(screen_.height());
  const int scale = options_.scale;
  int screen = DefaultScreen(display_);
  Window root = RootWindow(display_, screen);
  XSetWindowAttributes attributes{};
  attributes.colormap = x11().XCreateColormap(display_, root, visual.visual, AllocNone);
  attributes.background_pixmap = None;  // every pixel comes from the screen
  attributes.border_pixel = 0;
  attributes.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                          PointerMotionMask | FocusChangeMask | StructureNotifyMask;
  window_ = x11().XCreateWindow(display_, root, 0, 0, unsigned(width * scale), unsigned(height * scale), 0,
                                visual.depth, InputOutput, visual.visual,
                                CWColormap | CWBackPixmap | CWBorderPixel | CWEventMask, &attributes);
  gc_ = x11().XCreateGC(display_, window_, 0, nullptr);
  surface_ = std::make_unique<X11Surface>();
  if (!surface_->create(display_, visual.visual, visual.depth, width, height, scale, options_.shm, reason))
    return false;
  surface_->share(screen_);

  XSizeHints* size = x11().XAllocSizeHints();
  size->flags = PMinSize | PMaxSize;
  size->min_width = size->max_width = width * scale;
  size->min_height = size->max_height = height * scale;
  // The program's name and the platform's class, for a window manager's rules.
  XClassHint* names = x11().XAllocClassHint();
  std::string title = options_.title.empty() ? "PM" : options_.title;
  names->res_name = title.data();
  names->res_class = const_cast<char*>("OS2PM");
  XTextProperty text{};
  char* titleText = title.data();
  x11().XStringListToTextProperty(&titleText, 1, &text);
  x11().XSetWMProperties(display_, window_, &text, &text, nullptr, 0, size, nullptr, names);
  x11().XFree(text.value);
  x11().XFree(size);
  x11().XFree(names);
  x11().XChangeProperty(display_, window_, x11().XInternAtom(display_, "_NET_WM_NAME", False),
                        x11().XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
  deleteWindow_ = x11().XInternAtom(display_, "WM_DELETE_WINDOW", False);
  x11().XSetWMProtocols(display_, window_, &deleteWindow_, 1);
  x11().XDefineCursor(display_, window_, x11().XCreateFontCursor(display_, XC_left_ptr));
  x11().XMapWindow(display_, window_);
  x11().XSync(display_, False);

  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
    *reason = "cannot make a pipe for the X11 driver";
    return false;
  }
  wakeRead_ = pipeEnds[0];
  wakeWrite_ = pipeEnds[1];
  if (options_.transcript) transcript_ = std::make_unique<Transcript>(options_.transcript);
  return true;
}

void X11Driver::eventLoop() {
  std::vector<XEvent> batch;
  while (!stop_) {
    {
      std::lock_guard guard(xlock_);
      while (x11().XPending(display_)) {
        batch.emplace_back();
        x11().XNextEvent(display_, &batch.back());
      }
    }
    for (size_t i = 0; i < batch.size(); ++i) {
      // Only the last of a run of motions matters.
      if (batch[i].type == MotionNotify && i + 1 < batch.size() && batch[i + 1].type == MotionNotify)
        continue;
      handle(batch[i]);
    }
    batch.clear();
    pollfd waits[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    if (poll(waits, 2, 1000) > 0 && (waits[1].revents & POLLIN)) {
      char drain[64];
      (void)!read(wakeRead_, drain, sizeof drain);
    }
    if (lookMayHaveChanged_.exchange(false)) followActiveFrame();
  }
}

// A title as one line of text: tabs and line ends as blanks, none at the end
// (the installer's minimised title ends in tabs).
std::string titleLine(std::string text) {
  for (char& c : text)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void X11Driver::followActiveFrame() {
  FrameLook look = desktop_->activeFrameLook();
  look.title = titleLine(look.title);
  // A frame whose title is blank for a moment (restoring), or one without
  // an icon, leaves the name or the icon as it was.
  if (!look.title.empty() && look.title != shown_.title) setName(look.title);
  if (look.icon && look.icon != shown_.icon) setIcon(look.icon);
}

void X11Driver::setName(const std::string& title) {
  shown_.title = title;
  // WM_NAME in Latin-1, _NET_WM_NAME in UTF-8, from the code page 437 title.
  std::string latin1, utf8;
  for (unsigned char c : title) {
    char32_t u = os2::gpi::unicodeFromCp437(c);
    latin1 += u < 0x100 ? char(u) : '?';
    if (u < 0x80) {
      utf8 += char(u);
    } else if (u < 0x800) {
      utf8 += char(0xC0 | (u >> 6));
      utf8 += char(0x80 | (u & 0x3F));
    } else {
      utf8 += char(0xE0 | (u >> 12));
      utf8 += char(0x80 | ((u >> 6) & 0x3F));
      utf8 += char(0x80 | (u & 0x3F));
    }
  }
  std::lock_guard guard(xlock_);
  x11().XChangeProperty(display_, window_, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(latin1.data()), int(latin1.size()));
  x11().XChangeProperty(display_, window_, x11().XInternAtom(display_, "_NET_WM_NAME", False),
                        x11().XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(utf8.data()), int(utf8.size()));
  x11().XFlush(display_);
}

void X11Driver::setIcon(ULONG icon) {
  shown_.icon = icon;
  // _NET_WM_ICON: for each size its width, height and ARGB pixels, top row
  // first, each a CARDINAL, which Xlib takes as a long.
  std::vector<long> data;
  for (ULONG size : {16u, 32u, 40u}) {
    IconPicture picture = desktop_->iconPicture(icon, size);
    if (picture.size != size) continue;  // a size it lacks would come scaled or twice
    data.push_back(long(picture.size));
    data.push_back(long(picture.size));
    for (uint32_t argb : picture.argb) data.push_back(long(argb));
  }
  if (data.empty()) return;
  std::lock_guard guard(xlock_);
  x11().XChangeProperty(display_, window_, x11().XInternAtom(display_, "_NET_WM_ICON", False), XA_CARDINAL,
                        32, PropModeReplace, reinterpret_cast<const unsigned char*>(data.data()),
                        int(data.size()));
  x11().XFlush(display_);
}

void X11Driver::handle(const XEvent& event) {
  switch (event.type) {
    case Expose: {
      const XExposeEvent& e = event.xexpose;
      const int s = options_.scale;  // the area in the screen's pixels, whole ones
      std::lock_guard guard(xlock_);
      surface_->show(window_, gc_, screen_, e.x / s, e.y / s, (e.x + e.width + s - 1) / s - e.x / s,
                     (e.y + e.height + s - 1) / s - e.y / s);
      wakeIfQueued();
      break;
    }
    case MapNotify: {
      std::lock_guard guard(xlock_);
      // A window manager may have unmapped it again already: then it gives the focus itself.
      if (!focusTaken_)
        succeeds(display_, [&] { x11().XSetInputFocus(display_, window_, RevertToParent, CurrentTime); });
      focusTaken_ = true;
      break;
    }
    case MotionNotify:
      mouse(WM_MOUSEMOVE, event.xmotion.x, event.xmotion.y, event.xmotion.state);
      break;
    case ButtonPress:
    case ButtonRelease:
      altAlone_ = false;
      button(event.xbutton, event.type == ButtonPress);
      break;
    case KeyPress: {
      XKeyEvent copy = event.xkey;
      key(copy);
      break;
    }
    case KeyRelease: {
      XKeyEvent copy = event.xkey;
      keyUp(copy);
      break;
    }
    case FocusIn:
    case FocusOut:
      if (event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab) break;
      if (event.xfocus.detail == NotifyInferior || event.xfocus.detail == NotifyPointer) break;
      desktop_->screenFocus(event.type == FocusIn);
      toActive(WM_ACTIVATE, MPFROMSHORT(event.type == FocusIn), nullptr);
      break;
    case ClientMessage:
      if (event.xclient.format == 32 && Atom(event.xclient.data.l[0]) == deleteWindow_) {
        toActive(WM_CLOSE, nullptr, nullptr);
      }
      break;
    default:
      break;
  }
}

void X11Driver::mouse(ULONG msg, int x, int y, unsigned state) {
  x /= options_.scale;
  y /= options_.scale;
  POINTL at{x, LONG(screen_.height()) - 1 - y};
  POINTL local = at;
  HWND hwnd = desktop_->windowAt(at, &local);  // NULLHANDLE on the desktop: a capture may still take it
  desktop_->deliver(hwnd, msg, MPFROM2SHORT(local.x, local.y), MPFROM2SHORT(0, keyboardFlags(state)),
                    kInputWait);
}

void X11Driver::button(const XButtonEvent& event, bool press) {
  // X numbers the middle button 2, PM the right one.
  static const int pmButton[] = {0, 1, 3, 2};
  if (event.button < 1 || event.button > 3) return;  // the wheel is not a PM button
  // Each button has three messages in a row: down, up, double click. The right button, X number 3,
  // maps to 2 and so to WM_BUTTON1DOWN + 3; the middle one maps to 3 and to WM_BUTTON1DOWN + 6.
  const ULONG base = WM_BUTTON1DOWN + 3 * ULONG(pmButton[event.button] - 1);
  ULONG msg = press ? base : base + 1;
  if (press) {
    // lastButton_ starts at 0, which no press has, so the first press is never a double click.
    bool again = event.button == lastButton_ && event.time - lastPress_ <= kDoubleClickTime &&
                 std::abs(event.x - lastX_) <= kDoubleClickDistance &&
                 std::abs(event.y - lastY_) <= kDoubleClickDistance;
    if (again) msg = base + 2;  // WM_BUTTONnDBLCLK in place of the second press
    // Forgetting the button after a double click makes a third quick press single again: presses
    // at 0, 200 and 400 ms give down, double click, down.
    lastButton_ = again ? 0 : event.button;
    lastPress_ = event.time;
    lastX_ = event.x;
    lastY_ = event.y;
  }
  mouse(msg, event.x, event.y, event.state);
}

bool isAlt(KeySym keysym) { return keysym == XK_Alt_L || keysym == XK_Alt_R || keysym == XK_Meta_L; }

// Alt pressed and released with nothing in between is a key of its own (it
// takes the keyboard to the menu bar): PM's lone key-up of VK_ALT.
void X11Driver::keyUp(XKeyEvent& event) {
  KeySym keysym = NoSymbol;
  char text[16];
  x11().XLookupString(&event, text, sizeof text, &keysym, nullptr);
  if (!isAlt(keysym) || !altAlone_) return;
  altAlone_ = false;
  KeyStroke stroke = loneAlt();
  stroke.flags |= KC_SCANCODE;
  stroke.scan = static_cast<unsigned char>(event.keycode >= 8 && event.keycode < 264 ? event.keycode - 8 : 0);
  toActive(WM_CHAR, stroke.mp1(), stroke.mp2());
}

void X11Driver::key(XKeyEvent& event) {
  KeySym keysym = NoSymbol;
  char text[16];
  x11().XLookupString(&event, text, sizeof text, &keysym, nullptr);
  altAlone_ = isAlt(keysym);
  KeyModifiers modifiers{(event.state & ShiftMask) != 0, (event.state & ControlMask) != 0,
                         (event.state & Mod1Mask) != 0};
  KeyStroke stroke;
  if (!strokeFromKeysym(keysym, event.keycode, modifiers, &stroke)) return;
  toActive(WM_CHAR, stroke.mp1(), stroke.mp2());
}

// Input without a position goes to the active window and is dropped when there is none.
void X11Driver::toActive(ULONG msg, MPARAM mp1, MPARAM mp2) {
  HWND active = desktop_->activeWindow();
  if (!active) return;
  // The handle is known only here, so the caller passes null for it.
  if (msg == WM_ACTIVATE) mp2 = MPFROMHWND(active);
  desktop_->deliver(active, msg, mp1, mp2, kInputWait);
}

void X11Driver::setCursor(const std::string& name) {
  std::lock_guard guard(xlock_);
  // A name seen for the first time gets an entry of 0, filled below. Each name is made into a
  // cursor once and kept until the destructor frees it.
  Cursor& cursor = cursors_[name];
  if (!cursor) {
    if (name == "none") {
      // An empty pointer: a one-pixel shape with nothing in its mask.
      char nothing = 0;
      Pixmap blank = x11().XCreateBitmapFromData(display_, window_, &nothing, 1, 1);
      XColor black{};
      cursor = x11().XCreatePixmapCursor(display_, blank, blank, &black, &black, 0, 0);
      // The server keeps what the cursor needs, so the bitmap can go at once.
      x11().XFreePixmap(display_, blank);
    } else {
      cursor = x11().XCreateFontCursor(display_, cursorShape(name));
    }
  }
  x11().XDefineCursor(display_, window_, cursor);
  // Nothing else need follow soon, and an unflushed request would leave the old pointer showing.
  x11().XFlush(display_);
}

}  // namespace

std::unique_ptr<Driver> openX11Driver(X11Options options, std::string* reason) {
  auto driver = std::make_unique<X11Driver>(std::move(options));
  // A failed open destroys the driver here. No thread runs yet, as only attach starts it.
  if (!driver->open(reason)) return nullptr;
  return driver;
}

}  // namespace os2::drivers
