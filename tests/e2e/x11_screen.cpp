/*
 * Lets a test find a window on an X server, turn its pixels into a picture, send it input and
 * recognise parts of it by colour. Each X helper opens its own connection and closes it before
 * returning, so no X state is carried from call to call except the process-wide error handler.
 * Grabbed windows and PNG files both end up as 0x00RRGGBB pixels, which is what makes them
 * comparable and lets the title bar and button searches test for exact colours. Input goes through
 * xdotool as a child process with a time limit.
 */
#include "e2e/x11_screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <thread>

#include "support/xvfb.h"

extern char** environ;

namespace {

constexpr uint32_t kTitleColour = 0x000080, kInactiveTitleColour = 0x808080;

bool titleColour(uint32_t rgb) { return rgb == kTitleColour || rgb == kInactiveTitleColour; }
constexpr uint32_t kBlack = 0x000000;

// Moves the masked bits down to bit 0 and scales them to 8 bits. With mask 0xFF00, pixel 0x123456
// gives 0x34. A 5-bit channel at its full 31 becomes 31 << 3 = 248, not 255; a 10-bit 1023 becomes
// 1023 >> 2 = 255. An empty mask returns early, since its shift would be the whole width of the
// type.
uint32_t channel(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  uint32_t value = uint32_t((pixel & mask) >> std::countr_zero(mask));
  int width = std::popcount(mask);
  return width >= 8 ? value >> (width - 8) : value << (8 - width);
}

int ignoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

// The handler is set before connecting and holds for the whole process, on other connections too.
// Xlib's default handler would end the process on the first X error. The result is null when the
// display can't be opened; otherwise the caller closes it.
Display* openTestDisplay(const std::string& display) {
  XSetErrorHandler(ignoreXError);
  return XOpenDisplay(display.c_str());
}

unsigned long findXWindow(const std::string& display, const std::string& title) {
  Display* x = openTestDisplay(display);
  if (!x) return 0;
  Window root = DefaultRootWindow(x), parent = 0, *children = nullptr;
  unsigned count = 0;
  unsigned long found = 0;
  // Looks only at direct children of the root, which come bottom to top in stacking order, so of
  // several matches the lowest wins. A window without a name is passed over even when the title is
  // empty.
  if (XQueryTree(x, root, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !found; ++i) {
      XWindowAttributes attributes;
      char* name = nullptr;
      if (XGetWindowAttributes(x, children[i], &attributes) && attributes.map_state == IsViewable &&
          XFetchName(x, children[i], &name) && name) {
        if (title.empty() || title == name) found = children[i];
      }
      if (name) XFree(name);
    }
    if (children) XFree(children);
  }
  XCloseDisplay(x);
  return found;
}

bool grabWindow(const std::string& display, unsigned long window, Picture* picture, std::string* why) {
  Display* x = openTestDisplay(display);
  if (!x) {
    *why = "cannot open " + display;
    return false;
  }
  XWindowAttributes attributes;
  XImage* image = nullptr;
  // XGetImage gives null when the window has gone or isn't viewable, so that case ends in the
  // failure below. The attributes also supply the visual whose masks decode the pixels.
  if (XGetWindowAttributes(x, window, &attributes)) {
    image = XGetImage(x, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes,
                      ZPixmap);
  }
  if (!image) {
    XCloseDisplay(x);
    *why = "XGetImage failed";
    return false;
  }
  picture->width = image->width;
  picture->height = image->height;
  picture->rgb.resize(size_t(image->width) * size_t(image->height));
  Visual* visual = attributes.visual;
  for (int y = 0; y < image->height; ++y) {
    for (int xx = 0; xx < image->width; ++xx) {
      unsigned long pixel = XGetPixel(image, xx, y);
      picture->rgb[size_t(y) * size_t(image->width) + size_t(xx)] = channel(pixel, visual->red_mask) << 16 |
                                                                    channel(pixel, visual->green_mask) << 8 |
                                                                    channel(pixel, visual->blue_mask);
    }
  }
  XDestroyImage(image);
  XCloseDisplay(x);
  return true;
}

bool grabSettled(const std::string& display, unsigned long window, Picture* picture, std::string* why) {
  Picture last;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The first grab is compared with an empty picture, so a window with pixels needs at least two
  // grabs. A failed grab ends the wait at once with its own reason.
  while (std::chrono::steady_clock::now() < deadline) {
    if (!grabWindow(display, window, picture, why)) return false;
    if (*picture == last) return true;
    last = *picture;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  *why = "the window never settled";
  return false;
}

bool readPng(const std::string& path, Picture* picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Must be set between the two read calls: libpng converts to this format, and PNG_IMAGE_SIZE
  // below computes three bytes a pixel from it. The row stride of 0 means rows without padding,
  // which the 3 * i indexing relies on.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return false;
  picture->width = int(image.width);
  picture->height = int(image.height);
  picture->rgb.resize(size_t(image.width) * image.height);
  for (size_t i = 0; i < picture->rgb.size(); ++i) {
    picture->rgb[i] = uint32_t(bytes[3 * i]) << 16 | uint32_t(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
  }
  return true;
}

size_t countDifferences(const Picture& a, const Picture& b, std::string* first) {
  if (a.width != b.width || a.height != b.height) {
    *first = "sizes differ: " + std::to_string(a.width) + "x" + std::to_string(a.height) + " and " +
             std::to_string(b.width) + "x" + std::to_string(b.height);
    // The largest size_t, so that pictures of different sizes can't pass for equal. When nothing
    // differs the result is 0 and the message is left as it was.
    return size_t(-1);
  }
  size_t count = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (a.at(x, y) == b.at(x, y)) continue;
      if (count++ == 0) {
        char text[96];
        std::snprintf(text, sizeof text, "first at (%d, %d): %06X against %06X", x, y, a.at(x, y),
                      b.at(x, y));
        *first = text;
      }
    }
  }
  return count;
}

bool sendDeleteWindow(const std::string& display, unsigned long window) {
  Display* x = openTestDisplay(display);
  if (!x) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window. The result says
  // only that the event could be encoded and sent, not that the program acted on it.
  bool sent = XSendEvent(x, window, False, NoEventMask, &event) != 0;
  XSync(x, False);
  XCloseDisplay(x);
  return sent;
}

XProperty readXProperty(const std::string& display, unsigned long window, const std::string& name) {
  XProperty property;
  Display* x = openTestDisplay(display);
  if (!x) return property;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length counts 32-bit units, so up to 4 MiB are read. A missing property also returns
  // Success, but with type None, hence the second test.
  if (XGetWindowProperty(x, window, XInternAtom(x, name.c_str(), False), 0, 1 << 20, False, AnyPropertyType,
                         &type, &format, &count, &after, &data) == Success &&
      type != None) {
    property.found = true;
    if (char* typeName = XGetAtomName(x, type)) {
      property.type = typeName;
      XFree(typeName);
    }
    // An item size of 16 bits fills neither field; found and type are still set.
    if (format == 8) property.bytes.assign(reinterpret_cast<char*>(data), count);
    // Xlib hands 32-bit items over as longs, sign extended.
    if (format == 32)
      for (unsigned long i = 0; i < count; ++i)
        property.items.push_back(reinterpret_cast<unsigned long*>(data)[i] & 0xFFFFFFFFul);
  }
  if (data) XFree(data);
  XCloseDisplay(x);
  return property;
}

bool setXFocus(const std::string& display, unsigned long window) {
  Display* x = openTestDisplay(display);
  if (!x) return false;
  // A window that can't take the focus raises an X error, which is ignored, so true means only
  // that the display was opened.
  XSetInputFocus(x, window ? Window(window) : None, RevertToNone, CurrentTime);
  XSync(x, False);
  XCloseDisplay(x);
  return true;
}

int xdo(const std::string& display, const std::vector<std::string>& args) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry) {
    // An inherited DISPLAY is dropped, so the one added below is the only one the child can find.
    if (std::string(*entry).rfind("DISPLAY=", 0) != 0) env.push_back(*entry);
  }
  env.push_back("DISPLAY=" + display);
  std::vector<std::string> words = {"xdotool"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  // These pointers lead into the strings of words and env, which must not change until the child
  // has started. All of it is built before the fork, leaving the child nothing to do but exec.
  for (auto& w : words) argv.push_back(w.data());
  for (auto& e : env) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    execvpe("xdotool", argv.data(), envp.data());
    // Reached only when exec fails, for example without xdotool installed. _exit leaves the
    // parent's exit handlers and buffered output alone.
    _exit(127);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // Collects the killed child so that no zombie stays behind. A timeout and a death by signal
      // both give -1, which no exit status can be.
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string startXServerWithInput(Xvfb& xvfb, const std::string& screen,
                                  const std::vector<std::string>& extra) {
  std::string why;
  if (!xvfb.start(screen, &why, extra)) return "no X server for the X11 tests: " + why;
  if (xdo(xvfb.display(), {"version"}) != 0) return "xdotool does not run (scripts/deps installs it)";
  return {};
}

std::vector<Box> titleBars(const Picture& picture) {
  // Rows of long runs of the title colour; a run joins the bar it overlaps
  // in the row above (the icon and the text break the runs unevenly).
  std::vector<Box> bars;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width;) {
      if (!titleColour(picture.at(x, y))) {
        ++x;
        continue;
      }
      // A run keeps to one colour, so an active and an inactive bar side by side stay apart.
      int end = x;
      while (end < picture.width && picture.at(end, y) == picture.at(x, y)) ++end;
      if (end - x >= 40) {
        Box* joined = nullptr;
        for (Box& bar : bars) {
          // y1 is exclusive: a bar last extended in the row above has y1 == y, and one already
          // extended in this row has y1 == y + 1. So when text splits row 12, the first run moves
          // y1 from 12 to 13 and the second still joins.
          if ((bar.y1 == y || bar.y1 == y + 1) && x < bar.x1 && bar.x0 < end) joined = &bar;
        }
        if (joined) {
          joined->x0 = std::min(joined->x0, x);
          joined->x1 = std::max(joined->x1, end);
          joined->y1 = y + 1;
        } else {
          bars.push_back({x, y, end, y + 1});
        }
      }
      x = end;
    }
  }
  std::vector<Box> tall;
  for (const Box& bar : bars) {
    // Drops thin strips of the title colour, those under 8 rows.
    if (bar.y1 - bar.y0 >= 8) tall.push_back(bar);
  }
  return tall;
}

bool defaultButton(const Picture& picture, const Box& area, Box* button) {
  // The button's frame: a black row at least 20 pixels long whose ends
  // go down in black to a black row below.
  for (int y = area.y0; y < area.y1 && y < picture.height; ++y) {
    for (int x = area.x0; x < area.x1 && x < picture.width; ++x) {
      if (picture.at(x, y) != kBlack) continue;
      int end = x;
      while (end < area.x1 && end < picture.width && picture.at(end, y) == kBlack) ++end;
      if (end - x < 20) {
        x = end;
        continue;
      }
      // Follows the two end columns down while both are black; the height comes from them alone. A
      // row from x = 100 to 179 at y = 50 with sides down to y = 72 gives the box {100, 50, 180,
      // 73}. The area limits where the top row may lie, not how far down the sides go.
      int bottom = y + 1;
      while (bottom < picture.height && picture.at(x, bottom) == kBlack &&
             picture.at(end - 1, bottom) == kBlack)
        ++bottom;
      if (bottom - y >= 10) {
        *button = {x, y, end, bottom};
        return true;
      }
      // The pixel at end isn't black or lies outside, so the loop's own step may skip it.
      x = end;
    }
  }
  return false;
}
