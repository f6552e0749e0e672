#include "os2/pm/display.h"

#include <cstdio>
#include <mutex>

#include "os2/dos/platform.h"
#include "os2/dos/trace.h"
#include "os2/drivers/recorder.h"
#include "os2/drivers/transcript.h"
#include "os2/gpi/font.h"
#include "os2/gpi/font_cache.h"
#include "os2/gpi/font_locator.h"
#include "os2/gpi/screen.h"
#include "os2/pm/desktop_shell.h"
#include "os2/pm/desktop_view.h"

namespace os2::pm {
namespace {

std::mutex displayLock;
os2::drivers::Driver* opened = nullptr;
bool failed = false;

}  // namespace

bool openDisplay() {
  std::unique_lock guard(displayLock);
  if (opened) return true;
  if (!failed) os2::gpi::desktopScreen();
  std::string reason;
  std::unique_ptr<os2::drivers::Driver> driver = os2::drivers::openDriver(&reason);
  if (driver && !os2::drivers::startRecording(&reason)) driver.reset();
  if (!driver) {
    if (!failed) std::fprintf(stderr, "PM: %s\n", reason.c_str());
    failed = true;
    return false;
  }
  opened = driver.release();  // lives as long as the process
  guard.unlock();
  // A program's fonts are those of its last run, unless the machine's changed.
  os2::gpi::Font::openAhead(os2::gpi::useFontCache(os2::gpi::fontCachePath(os2::dos::prefixPath())));
  // The desktop shows on the display a person looks at, not on one a test
  // installs; it is there before the first input.
  if (DesktopShell* shell = desktopShell()) shell->start();
  os2::trace::note(os2::trace::driver, "attach");
  opened->attach(desktopView());
  return true;
}

void installDisplay(std::unique_ptr<os2::drivers::Driver> driver) {
  std::lock_guard guard(displayLock);
  if (opened) return;
  opened = driver.release();
  opened->attach(desktopView());
}

os2::drivers::Driver& display() {
  static os2::drivers::Driver* none = os2::drivers::makeNullDriver().release();
  std::lock_guard guard(displayLock);
  return opened ? *opened : *none;
}

void report(os2::drivers::Event::Kind kind, std::string title, std::string text, ULONG value) {
  os2::drivers::Event event{kind, std::move(title), std::move(text), value};
  if (os2::trace::on(os2::trace::driver))
    os2::trace::note(os2::trace::driver, "notify", transcriptLine(event).c_str());
  if (auto* recorder = os2::drivers::activeRecorder()) recorder->seen(event);
  display().notify(event);
}

}  // namespace os2::pm
