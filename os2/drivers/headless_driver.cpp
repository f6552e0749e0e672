#include "os2/drivers/headless_driver.h"

#include <unistd.h>

#include <thread>

#include "os2/drivers/scripted_user.h"

namespace os2::drivers {
namespace {

class HeadlessDriver : public Driver {
 public:
  HeadlessDriver(std::FILE* out, std::vector<Step> steps) : transcript_(out), steps_(std::move(steps)) {}

  void attach(Desktop& desktop) override {
    if (steps_.empty()) return;
    // The user lives as long as the process; the process ends while it may
    // still be waiting, so the thread is never joined.
    auto* user = new ScriptedUser(std::move(steps_), [](int status) {
      std::fflush(nullptr);
      _exit(status);
    });
    std::thread([user, &desktop] { user->run(desktop); }).detach();
  }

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
