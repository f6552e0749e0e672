// The picture of the screen on the X server's side: one X image the size of
// the window, in shared memory (MIT-SHM) where the server has it and can
// reach ours, else in plain memory sent with each XPutImage.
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

  // For a true-colour visual; false with a reason when no image can be made.
  bool create(Display* display, Visual* visual, int depth, int width, int height, bool wantShm,
              std::string* reason);
  bool usesShm() const { return shm_; }
  const PixelFormat& format() const { return format_; }

  // Copies the area (X coordinates, top down) of the screen into the image
  // and puts it on `drawable`, then waits until the server has it.
  void show(Drawable drawable, GC gc, const os2::gpi::Screen& screen, int x, int y, int width, int height);

 private:
  bool attachShm(Visual* visual, int depth, int width, int height);

  Display* display_ = nullptr;
  XImage* image_ = nullptr;
  XShmSegmentInfo segment_{};
  bool shm_ = false;
  PixelFormat format_;
};

}  // namespace os2::drivers
