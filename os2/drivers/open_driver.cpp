// Temporary: until the headless driver lands, only OS2_DISPLAY=null runs.
#include <cstdlib>
#include <string_view>

#include "os2/drivers/driver.h"

namespace os2::drivers {

std::unique_ptr<Driver> openDriver(std::string* reason) {
  const char* display = std::getenv("OS2_DISPLAY");
  if (display && std::string_view(display) == "null") return makeNullDriver();
  if (reason) *reason = "no display driver available yet";
  return nullptr;
}

}  // namespace os2::drivers
