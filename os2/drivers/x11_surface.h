// The picture of the screen on the X server's side: one X image the size of
// the window, in shared memory (MIT-SHM) where the server has it and can
// reach ours, else in plain memory sent with each XPutImage. With a scale
// above 1 every pixel of the screen is a square of that many pixels a side.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <string>

#include "os2/drivers/x11_pixels.h"

namespace os2::gpi {
class Screen;
}

namespace os2::drivers {

class X11Surface {
 public:
  X11Surface() = default;
  X11Surface(const X11Surface&) = delete;
  X11Surface& operator=(const X11Surface&) = delete;
  ~X11Surface();

  // For a true-colour visual, `width` x `height` screen pixels at `scale`;
  // false with a reason when no image can be made.
  bool create(Display* display, Visual* visual, int depth, int width, int height, int scale, bool wantShm,
              std::string* reason);
  bool usesShm() const { return shm_; }
  // Lets the screen keep its pixels in the shared image when their layouts
  // agree, so that showing them copies nothing on this side; false when not.
  // The surface must then outlive its use by the screen (it hands the pixels
  // back when destroyed).
  bool share(os2::gpi::Screen& screen);
  const PixelFormat& format() const { return format_; }

  // Copies the area (screen pixels counted from the top left) of the screen
  // into the image and puts it on `drawable`, then waits until the server
  // has it.
  void show(Drawable drawable, GC gc, const os2::gpi::Screen& screen, int x, int y, int width, int height);

 private:
  void put(Drawable drawable, GC gc, int x, int y, int width, int height);

  bool attachShm(Visual* visual, int depth, int width, int height);

  Display* display_ = nullptr;
  XImage* image_ = nullptr;
  XShmSegmentInfo segment_{};
  bool shm_ = false;
  int scale_ = 1;
  os2::gpi::Screen* shared_ = nullptr;  // the screen whose pixels live in the image
  PixelFormat format_;
};

}  // namespace os2::drivers
