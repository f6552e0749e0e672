#include "os2/drivers/driver.h"

namespace os2::drivers {
namespace {

class NullDriver : public Driver {
 public:
  void attach(Desktop&) override {}
  void present(const os2::gpi::Screen&, const RECTL&) override {}
  void notify(const Event&) override {}
};

}  // namespace

std::unique_ptr<Driver> makeNullDriver() { return std::make_unique<NullDriver>(); }

}  // namespace os2::drivers
