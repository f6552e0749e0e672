// What an X server gives a person besides the window's pixels, as the tests
// of the X11 driver look at it: the pointer's shape and the bell.
#pragma once

#include <memory>
#include <string>
#include <vector>

// The pointer's picture as the server shows it (XFixes).
struct CursorPicture {
  int width = 0, height = 0, xHot = 0, yHot = 0;
  std::vector<unsigned long> argb;
  bool operator==(const CursorPicture& other) const = default;
};

// Moves the pointer to (x, y) of the screen and takes the picture it shows there.
bool cursorAt(const std::string& display, int x, int y, CursorPicture* picture, std::string* why);
// The picture of a cursor of the X cursor font (XC_left_ptr, XC_fleur, ...),
// shown over a small window of the test's own at the screen's bottom right.
bool fontCursor(const std::string& display, unsigned shape, CursorPicture* picture, std::string* why);

// Counts the bells rung on the display (XKB bell notifications) from the
// moment it is opened.
class BellCounter {
 public:
  BellCounter();
  bool open(const std::string& display, std::string* why);
  ~BellCounter();
  // The bells rung so far, waiting up to `milliseconds` for at least `atLeast`.
  int count(int atLeast, int milliseconds);

 private:
  struct State;
  std::unique_ptr<State> state_;
};
