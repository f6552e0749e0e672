// The driver of a run without a screen: it shows nothing and, unattended, starts the scripted user.
#include "os2/drivers/driver.h"
#include "os2/drivers/scripted_user.h"

namespace os2::drivers {
namespace {

class NullDriver : public Driver {
 public:
  explicit NullDriver(bool unattended) : unattended_(unattended) {}
  void attach(Desktop& desktop) override {
    if (unattended_) startScriptedUser({}, desktop);
  }
  void present(const os2::gpi::Screen&, const RECTL&) override {}
  void notify(const Event&) override {}

 private:
  bool unattended_;
};

}  // namespace

std::unique_ptr<Driver> makeNullDriver() { return std::make_unique<NullDriver>(false); }
std::unique_ptr<Driver> makeUnattendedDriver() { return std::make_unique<NullDriver>(true); }

}  // namespace os2::drivers
