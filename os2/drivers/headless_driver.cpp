#include "os2/drivers/headless_driver.h"

#include "os2/drivers/scripted_user.h"

namespace os2::drivers {
namespace {

class HeadlessDriver : public Driver {
 public:
  HeadlessDriver(std::FILE* out, std::vector<Step> steps) : transcript_(out), steps_(std::move(steps)) {}

  // Also without steps: nobody gives input, and the run ends after the time-out.
  void attach(Desktop& desktop) override { startScriptedUser(std::move(steps_), desktop); }

  void present(const os2::gpi::Screen&, const RECTL&) override {}

  void notify(const Event& event) override { transcript_.write(event); }

 private:
  Transcript transcript_;
  std::vector<Step> steps_;
};

}  // namespace

std::unique_ptr<Driver> makeHeadlessDriver(std::FILE* out, std::vector<Step> steps) {
  return std::make_unique<HeadlessDriver>(out, std::move(steps));
}

}  // namespace os2::drivers
