/*
 * Keeps one X image and brings areas of the screen to a drawable through it. create must succeed
 * first; it tries shared memory and falls back to plain memory, then records the pixel layout.
 * After that show either converts the area into the image or, once share has made the image the
 * screen's own storage, sends it directly. Both ways end in put, which waits for the server.
 */
#include "os2/drivers/x11_surface.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "os2/drivers/x11_errors.h"
#include "os2/drivers/x11_library.h"
#include "os2/gpi/screen.h"

namespace os2::drivers {

X11Surface::~X11Surface() {
  if (!image_) return;
  // The screen must stop using the image's memory before that memory is released below.
  if (shared_) shared_->useStorage(nullptr);
  if (shm_) {
    x11().XShmDetach(display_, &segment_);
    // Waits until the server has handled the detach before this side unmaps the segment.
    x11().XSync(display_, False);
    shmdt(segment_.shmaddr);
    image_->data = nullptr;
  }
  // For an image in plain memory this also frees the calloc block.
  XDestroyImage(image_);
}

bool X11Surface::attachShm(Visual* visual, int depth, int width, int height) {
  if (!x11().XShmQueryExtension(display_)) return false;
  // Made without data first, because its bytes_per_line decides how large the segment must be.
  XImage* image = x11().XShmCreateImage(display_, visual, unsigned(depth), ZPixmap, nullptr, &segment_,
                                        unsigned(width), unsigned(height));
  if (!image) return false;
  segment_.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * unsigned(height), IPC_CREAT | 0600);
  if (segment_.shmid < 0) {
    XDestroyImage(image);
    return false;
  }
  segment_.shmaddr = image->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
  segment_.readOnly = False;
  bool attached = false;
  // shmat reports failure as -1, not as null.
  if (segment_.shmaddr != reinterpret_cast<char*>(-1)) {
    // A server that cannot reach our memory (a remote one) answers with an error.
    attached = succeeds(display_, [&] { x11().XShmAttach(display_, &segment_); });
  }
  // Gone once both sides have let go of it, even if the process dies.
  shmctl(segment_.shmid, IPC_RMID, nullptr);
  if (!attached) {
    if (segment_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(segment_.shmaddr);
    image->data = nullptr;
    XDestroyImage(image);
    return false;
  }
  // Set only on success, so a failed attempt leaves nothing for the destructor and create can make
  // a plain image instead.
  image_ = image;
  return true;
}

bool X11Surface::create(Display* display, Visual* visual, int depth, int width, int height, int scale,
                        bool wantShm, std::string* reason) {
  display_ = display;
  scale_ = scale;
  // From here on width and height count X pixels, not screen pixels.
  width *= scale;
  height *= scale;
  shm_ = wantShm && attachShm(visual, depth, width, height);
  if (!shm_) {
    // Lines are padded to 32 bits, and the final 0 lets Xlib work out bytes_per_line.
    image_ = x11().XCreateImage(display, visual, unsigned(depth), ZPixmap, 0, nullptr, unsigned(width),
                                unsigned(height), 32, 0);
    if (image_)
      image_->data = static_cast<char*>(std::calloc(size_t(image_->bytes_per_line), size_t(height)));
    if (!image_ || !image_->data) {
      *reason = "cannot make an image of " + std::to_string(width) + "x" + std::to_string(height) + " pixels";
      return false;
    }
  }
  int bpp = image_->bits_per_pixel;
  // Only whole bytes per pixel pass, since convertRow writes byte by byte. On this return the
  // image stays in image_ for the destructor to release.
  if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
    *reason = "the X display's " + std::to_string(bpp) + " bits per pixel are not supported";
    return false;
  }
  format_.bitsPerPixel = bpp;
  format_.mostSignificantFirst = image_->byte_order == MSBFirst;
  format_.redMask = visual->red_mask;
  format_.greenMask = visual->green_mask;
  format_.blueMask = visual->blue_mask;
  return true;
}

void X11Surface::show(Drawable drawable, GC gc, const os2::gpi::Screen& screen, int x, int y, int width,
                      int height) {
  x = std::max(x, 0);
  y = std::max(y, 0);
  // Cuts the area to what both image and screen hold, in screen pixels: with an image 1280 wide at
  // scale 2, x 600 and width 100 leave 40.
  width = std::min({width, image_->width / scale_ - x, int(screen.width()) - x});
  height = std::min({height, image_->height / scale_ - y, int(screen.height()) - y});
  if (width <= 0 || height <= 0) return;
  // Sharing requires scale 1, so the coordinates go to put unscaled.
  if (&screen == shared_) {
    // The image is the screen: no drawing while the server reads it.
    screen.read([&](const uint32_t*, LONG, LONG, size_t) { put(drawable, gc, x, y, width, height); });
    return;
  }
  const size_t pixelBytes = size_t(format_.bitsPerPixel / 8);
  const size_t lineBytes = size_t(image_->bytes_per_line);
  const int s = scale_;
  // One screen row stretched sideways; stays empty at scale 1, where rows are converted straight
  // from the screen.
  std::vector<uint32_t> wide(s > 1 ? size_t(width) * size_t(s) : 0);
  screen.read([&](const uint32_t* pixels, LONG, LONG, size_t stride) {
    for (int row = y; row < y + height; ++row) {
      const uint32_t* in = pixels + size_t(row) * stride + size_t(x);
      auto* out = reinterpret_cast<unsigned char*>(image_->data) + size_t(row) * size_t(s) * lineBytes +
                  size_t(x) * size_t(s) * pixelBytes;
      if (s == 1) {
        convertRow(format_, in, size_t(width), out);
        continue;
      }
      // At scale 2 the indexes into the row run 0, 0, 1, 1, 2, 2.
      for (size_t i = 0; i < wide.size(); ++i) wide[i] = in[i / size_t(s)];
      // Converts the stretched row once, then copies the finished bytes to the s - 1 lines below
      // it.
      convertRow(format_, wide.data(), wide.size(), out);
      for (int copy = 1; copy < s; ++copy)
        std::copy_n(out, wide.size() * pixelBytes, out + size_t(copy) * lineBytes);
    }
  });
  put(drawable, gc, x * s, y * s, width * s, height * s);
}

bool X11Surface::share(os2::gpi::Screen& screen) {
  // The screen will write its pixels straight into the image, so size, pixel layout and line
  // length must agree exactly, with no padding after a row.
  if (!shm_ || scale_ != 1 || !format_.isScreenLayout() || image_->width != screen.width() ||
      image_->height != screen.height() || image_->bytes_per_line != image_->width * 4) {
    return false;
  }
  screen.useStorage(reinterpret_cast<uint32_t*>(image_->data));
  shared_ = &screen;
  return true;
}

void X11Surface::put(Drawable drawable, GC gc, int x, int y, int width, int height) {
  if (shm_) {
    // Source and destination positions are the same, as the image covers the whole window. False
    // asks for no completion event; the XSync below does the waiting.
    x11().XShmPutImage(display_, drawable, gc, image_, x, y, x, y, unsigned(width), unsigned(height), False);
  } else {
    x11().XPutImage(display_, drawable, gc, image_, x, y, x, y, unsigned(width), unsigned(height));
  }
  // The next change of the image must not race the server reading it, and
  // what was presented is on the display once this returns.
  x11().XSync(display_, False);
}

}  // namespace os2::drivers
