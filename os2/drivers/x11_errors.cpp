#include "os2/drivers/x11_errors.h"

#include <atomic>

namespace os2::drivers {
namespace {

std::atomic<bool> failed{false};

int noteError(Display*, XErrorEvent*) {
  failed = true;
  return 0;
}

}  // namespace

bool succeeds(Display* display, const std::function<void()>& calls) {
  XSync(display, False);  // errors of earlier calls are not ours to trap
  failed = false;
  XErrorHandler previous = XSetErrorHandler(noteError);
  calls();
  XSync(display, False);
  XSetErrorHandler(previous);
  return !failed;
}

}  // namespace os2::drivers
