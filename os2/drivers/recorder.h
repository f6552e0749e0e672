// Record mode: with OS2_RECORD=FILE, the input that reaches the window
// manager from any driver (a person at the X11 display, or a scripted user)
// is written to FILE as a script that replays the run (docs/script.md): a
// wait for each window the input went to, then the input as steps aimed at
// controls by ID or button text. The file is rewritten whole after each
// step, so it is complete at any moment; its `timeout` allows for the slowest
// wait seen so far.
#pragma once

#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "os2/drivers/desktop.h"
#include "os2/drivers/event.h"
#include "os2/drivers/step_table.h"

namespace os2::drivers {

class Recorder {
 public:
  explicit Recorder(std::string path) : path_(std::move(path)) {}

  // Writes the empty script; false with the reason when the file cannot be written.
  bool start(std::string* reason);

  // One input message on its way to `target` (after a key went to the focus
  // and a click to the window that holds the mouse). `desktop` shows the
  // windows as they are before the message is handled.
  void input(Desktop& desktop, HWND target, ULONG msg, MPARAM mp1, MPARAM mp2);

  // Something the person saw: a window or message box that appears counts
  // as a wait, from the input before it.
  void seen(const Event& event);

 private:
  using Windows = std::vector<WindowInfo>;
  using Clock = std::chrono::steady_clock;

  // Typing into an entry field, written as one step once the input moves on.
  struct Editing {
    HWND field = NULLHANDLE;
    ULONG id = 0;
    std::string before;  // its text when the typing began
    bool clicked = false;
  };

  void onMouse(const Windows& all, const WindowInfo& target, ULONG msg, MPARAM mp1);
  void onDoubleClick(const Windows& all, const std::vector<IconInfo>& icons, const WindowInfo& target,
                     MPARAM mp1);
  void onKey(const Windows& all, const WindowInfo& target, MPARAM mp1, MPARAM mp2);
  void onCommand(const Windows& all, const WindowInfo& target, ULONG msg, MPARAM mp1);
  // Writes the wait for the window that holds `target` unless it is current
  // (after one for the window shown last, when that is another); false when
  // no window holds it.
  bool enter(const Windows& all, const WindowInfo& target);
  // Writes the wait for this frame, dialog or message box; it becomes current.
  void waitFor(const Windows& all, const WindowInfo& top);
  // Writes the typing; a click into the field that typed nothing only when
  // `focusMatters` (a key for the field comes next).
  void finishEditing(const Windows& all, bool focusMatters = false);
  // Three times the slowest wait seen, and five seconds more; at least 10.
  int timeoutSeconds() const;
  // Writes the steps the step table gives for what was seen.
  void add(const Seen& seen);
  // Rewrites the file; false with the reason in *error when it cannot.
  bool save(std::string* error = nullptr);

  std::mutex lock_;
  std::string path_;
  std::vector<std::string> steps_;
  HWND current_ = NULLHANDLE;
  std::string lastShown_;              // the title of the frame or dialog shown since the last step, if any
  std::set<std::string> shownTitles_;  // of every frame and dialog reported shown
  Editing editing_;
  Clock::time_point lastInput_ = Clock::now();
  Clock::duration slowest_{};
};

// The recorder OS2_RECORD asks for, made on first use; null when it is not set.
Recorder* activeRecorder();
// Starts it when OS2_RECORD is set; false with the reason when it cannot write there.
bool startRecording(std::string* reason);

}  // namespace os2::drivers
