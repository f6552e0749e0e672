#include "os2/drivers/x11_errors.h"

#include <atomic>

#include "os2/drivers/x11_library.h"

namespace os2::drivers {
namespace {

std::atomic<bool> failed{false};

int noteError(Display*, XErrorEvent*) {
  failed = true;
  return 0;
}

}  // namespace

bool succeeds(Display* display, const std::function<void()>& calls) {
  x11().XSync(display, False);  // errors of earlier calls are not ours to trap
  failed = false;
  XErrorHandler previous = x11().XSetErrorHandler(noteError);
  calls();
  x11().XSync(display, False);
  x11().XSetErrorHandler(previous);
  return !failed;
}

}  // namespace os2::drivers
