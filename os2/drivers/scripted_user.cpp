#include "os2/drivers/scripted_user.h"

#include <unistd.h>

#include <cstdio>
#include <thread>

#include "os2/drivers/transcript.h"
#include "os2/drivers/window_match.h"
#include "os2/win_keys.h"
#include "os2/win_messages.h"

namespace os2::drivers {

ScriptedUser::ScriptedUser(std::vector<Step> steps, Finish finish)
    : steps_(std::move(steps)), finish_(std::move(finish)) {}

std::string ScriptedUser::windowTree(const Windows& windows) {
  std::string out = "window tree:\n";
  for (const WindowInfo& w : windows) {
    char line[64];
    std::snprintf(line, sizeof line, "%*s%s 0x%08X id %u ", 2 + 2 * w.depth, "", w.className.c_str(),
                  unsigned(w.hwnd), unsigned(w.id));
    out += line + quoted(w.text);
    if (w.visible) out += " visible";
    if (!w.enabled) out += " disabled";
    if (w.focused) out += " focused";
    out += "\n";
  }
  return out;
}

void ScriptedUser::run(Desktop& desktop) {
  desktop_ = &desktop;
  for (const Step& step : steps_) {
    if (!perform(step)) return;
  }
  // The program should end on its own now; give it the time-out to do so.
  std::this_thread::sleep_for(timeout_);
  if (steps_.empty()) {
    fail({0, "end", {}},
         "no steps to run (no script, or an empty one: set OS2_SCRIPT), and the program did not end within " +
             std::to_string(timeout_.count() / 1000) + " s",
         kTimedOut);
    return;
  }
  fail({steps_.back().line, "end", {}}, "the program did not end after the script", kTimedOut);
}

bool ScriptedUser::fail(const Step& step, const std::string& why, int status) {
  std::string where = step.line ? "script line " + std::to_string(step.line) : std::string("script");
  std::string message = where + ": " + why + "\n" + windowTree(desktop_->windows());
  std::fputs(message.c_str(), stderr);
  std::fflush(stderr);
  finish_(status);
  return false;
}

bool ScriptedUser::waitFor(const std::function<bool(const Windows&)>& found) {
  auto deadline = std::chrono::steady_clock::now() + timeout_;
  for (;;) {
    // The count is read before the look: a change after it wakes the wait.
    unsigned long seen = desktop_->changes();
    if (found(desktop_->windows())) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    desktop_->waitForChange(seen, deadline);
  }
}

const WindowInfo* ScriptedUser::control(const Windows& windows, ULONG id) const {
  for (const WindowInfo& w : windows) {
    if (w.id == id && isInside(windows, w, current_)) return &w;
  }
  return nullptr;
}

bool ScriptedUser::click(const WindowInfo& window, LONG x, LONG y) {
  MPARAM at = MPFROM2SHORT(x, y);
  if (!desktop_->deliver(window.hwnd, WM_BUTTON1DOWN, at, MPFROM2SHORT(0, KC_NONE), timeout_)) return false;
  // The press may have closed the window already (an About box does): then
  // the release has nowhere to go, and that is fine.
  desktop_->deliver(window.hwnd, WM_BUTTON1UP, at, MPFROM2SHORT(0, KC_NONE), timeout_);
  return true;
}

bool ScriptedUser::key(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  return desktop_->deliver(hwnd, WM_CHAR, mp1, mp2, timeout_);
}

void startScriptedUser(std::vector<Step> steps, Desktop& desktop) {
  // The user lives as long as the process; the process ends while it may
  // still be waiting, so the thread is never joined.
  auto* user = new ScriptedUser(std::move(steps), [](int status) {
    std::fflush(nullptr);
    _exit(status);
  });
  std::thread([user, &desktop] { user->run(desktop); }).detach();
}

}  // namespace os2::drivers
