// Choosing the driver from the environment.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>

#include "os2/drivers/driver.h"
#include "os2/drivers/headless_driver.h"
#include "os2/drivers/x11_driver.h"
#include "os2/gpi/screen.h"

namespace os2::drivers {
namespace {

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The null result also serves the functions that return bool: they call this for the message and
// then give false through the comma operator.
std::unique_ptr<Driver> fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return nullptr;
}

// The scripted user's steps and the transcript's stream that the
// environment names; `out` stays as it is without OS2_TRANSCRIPT.
bool scriptAndTranscript(std::vector<Step>* steps, std::FILE** out, std::string* error) {
  std::string scriptPath = env("OS2_SCRIPT");
  if (!scriptPath.empty()) {
    std::ifstream in(scriptPath, std::ios::binary);
    // errno is taken at once, before another call can overwrite it.
    int openError = in ? 0 : errno;
    struct stat info;
    // A directory opens; only its reads would fail.
    if (!openError && stat(scriptPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) openError = EISDIR;
    if (openError)
      return fail(error, "cannot read the script " + scriptPath + ": " + std::strerror(openError)), false;
    std::ostringstream text;
    text << in.rdbuf();
    std::string parseError;
    if (!parseScript(text.str(), steps, &parseError))
      return fail(error, scriptPath + " " + parseError), false;
  }
  // The transcript is opened after the script has been read and parsed, so a bad script leaves no
  // new transcript file behind.
  std::string transcriptPath = env("OS2_TRANSCRIPT");
  if (!transcriptPath.empty()) {
    *out = std::fopen(transcriptPath.c_str(), "ae");  // a program started from the desktop inherits nothing
    if (!*out)
      return fail(error, "cannot write the transcript " + transcriptPath + ": " + std::strerror(errno)),
             false;
  }
  return true;
}

std::unique_ptr<Driver> openHeadless(std::string* error) {
  std::vector<Step> steps;
  // Stays the transcript's stream unless OS2_TRANSCRIPT names a file.
  std::FILE* out = stdout;
  if (!scriptAndTranscript(&steps, &out, error)) return nullptr;
  return makeHeadlessDriver(out, std::move(steps));
}

// OS2_SCALE: a whole number of X pixels a side for each pixel of the
// screen, 1 without it.
bool scaleFrom(const std::string& text, int* scale, std::string* error) {
  // Without a value *scale keeps what the caller put there.
  if (text.empty()) return true;
  // Exactly one digit is accepted, so "02" and "1.5" are refused; the comparison works only while
  // kMaxScale is at most 9.
  if (text.size() == 1 && text[0] >= '1' && text[0] <= char('0' + kMaxScale)) {
    *scale = text[0] - '0';
    return true;
  }
  fail(error, "OS2_SCALE '" + text + "' is not a whole number from 1 to " + std::to_string(kMaxScale));
  return false;
}

std::unique_ptr<Driver> openX11(std::string* error) {
  X11Options options;
  options.title = program_invocation_short_name;
  // Checked before the script and transcript, so a bad scale fails before a file is opened.
  if (!scaleFrom(env("OS2_SCALE"), &options.scale, error)) return nullptr;
  if (!scriptAndTranscript(&options.steps, &options.transcript, error)) return nullptr;
  return openX11Driver(std::move(options), error);
}

}  // namespace

// Settles the choice in steps: the screen size is checked first, then OS2_DISPLAY decides, and the
// other variables count only when it is unset or empty. Each failure returns null with its reason
// in *error, if the caller gave one.
std::unique_ptr<Driver> openDriver(std::string* error) {
  std::string size = env("OS2_SCREEN");
  LONG width, height;
  // The parsed sides are not used here; the call only turns a malformed size into an error
  // message, whichever driver is asked for.
  if (!size.empty() && !os2::gpi::parseScreenSize(size.c_str(), &width, &height)) {
    return fail(error, "OS2_SCREEN '" + size + "' is not WIDTHxHEIGHT with sides from " +
                           std::to_string(os2::gpi::kMinScreenSide) + " to " +
                           std::to_string(os2::gpi::kMaxScreenSide));
  }
  std::string display = env("OS2_DISPLAY");
  if (display.empty()) {
    if (!env("OS2_SCRIPT").empty()) return openHeadless(error);
    if (!env("DISPLAY").empty()) display = "x11";
  }
  if (display == "headless") return openHeadless(error);
  // This choice reads neither OS2_SCRIPT nor OS2_TRANSCRIPT, so a bad path in them does not stop
  // the run.
  if (display == "null") return makeUnattendedDriver();
  if (display == "x11") return openX11(error);
  // Still empty means that OS2_DISPLAY, OS2_SCRIPT and DISPLAY are all unset or empty, which
  // deserves a hint rather than the message about an unknown name.
  if (display.empty())
    return fail(error, "no display: set DISPLAY for X11, or OS2_SCRIPT for a scripted headless run");
  return fail(error, "unknown OS2_DISPLAY '" + display + "' (x11, headless or null)");
}

}  // namespace os2::drivers
