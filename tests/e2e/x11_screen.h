// What the tests of the X11 driver see and do on their own X server: the
// program's X window as a picture, xdotool for input, and finding things on
// the picture as a person finds them with the eye.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Pixels as 0x00RRGGBB, top row first.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;
  uint32_t at(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
  bool operator==(const Picture& other) const = default;
};

// A rectangle of a picture: x0 <= x < x1, y0 <= y < y1, top down.
struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int cx() const { return (x0 + x1) / 2; }
  int cy() const { return (y0 + y1) / 2; }
};

// A connection of the test's own to the display, on which a window that
// went meanwhile (the program closed it) makes a call fail rather than end
// the test: X errors are ignored in the test process.
struct _XDisplay* openTestDisplay(const std::string& display);
// The mapped top-level X window titled `title` (any, when empty) on the display; 0 when none.
unsigned long findXWindow(const std::string& display, const std::string& title);
// XGetImage of the whole window; false with the reason.
bool grabWindow(const std::string& display, unsigned long window, Picture* picture, std::string* why);
// Grabs until two grabs 100 ms apart are the same (up to 10 s): what is on
// the screen once the program has stopped drawing.
bool grabSettled(const std::string& display, unsigned long window, Picture* picture, std::string* why);
bool readPng(const std::string& path, Picture* picture);
// How many pixels differ, and the first one that does, for a message.
size_t countDifferences(const Picture& a, const Picture& b, std::string* first);

// What a window manager sends when its close button is clicked:
// WM_PROTOCOLS with WM_DELETE_WINDOW.
bool sendDeleteWindow(const std::string& display, unsigned long window);
// A property of an X window: its type's name, and its bytes (8-bit items)
// or its 32-bit items.
struct XProperty {
  bool found = false;
  std::string type;
  std::string bytes;
  std::vector<unsigned long> items;
};
XProperty readXProperty(const std::string& display, unsigned long window, const std::string& name);
// Gives the keyboard focus to `window`, or to no window when it is 0, as
// another program taking it does.
bool setXFocus(const std::string& display, unsigned long window);
// Runs xdotool with DISPLAY set to `display` only; its exit status.
int xdo(const std::string& display, const std::vector<std::string>& args);
class Xvfb;
// Starts the test's own X server and checks that xdotool runs on it; empty
// when both are there, else why the X tests skip.
std::string startXServerWithInput(Xvfb& xvfb, const std::string& screen,
                                  const std::vector<std::string>& extra = {});

// The title bars on the picture (runs of an active or an inactive title colour at least 40 pixels
// wide, as tall as a title bar), top first.
std::vector<Box> titleBars(const Picture& picture);
// The default push button inside `area`: the rectangle framed in black.
bool defaultButton(const Picture& picture, const Box& area, Box* button);
