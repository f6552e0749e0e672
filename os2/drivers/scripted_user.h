// The scripted user: carries out the steps of a script on a thread of its
// own, each waiting (with a time-out) until the window it acts on exists.
//
// A run that cannot go on ends the whole process, after printing why and
// the window tree on stderr: with kTimedOut when a wait ran out of time (the
// end of the script waits for the program to end, too), with kStepFailed when
// a step found nothing to act on.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "os2/drivers/desktop.h"
#include "os2/drivers/script.h"
#include "os2/drivers/step_table.h"

namespace os2::drivers {

inline constexpr int kTimedOut = 124;
inline constexpr int kStepFailed = 125;

class ScriptedUser {
 public:
  // `finish` ends the process with a status; tests give one that records it.
  using Finish = std::function<void(int status)>;
  ScriptedUser(std::vector<Step> steps, Finish finish);

  // Runs the steps on the calling thread.
  void run(Desktop& desktop);

  // The window tree as text, one window a line, indented by depth.
  static std::string windowTree(const std::vector<WindowInfo>& windows);

  // The steps' handlers, one for each row of the step table (step_table.h).
  bool onTimeout(const Step& step, const Here& here);
  bool onWaitWindow(const Step& step, const Here& here);
  bool onWaitMessageBox(const Step& step, const Here& here);
  bool onWaitText(const Step& step, const Here& here);
  bool onWaitGone(const Step& step, const Here& here);
  bool onClear(const Step& step, const Here& here);
  bool onType(const Step& step, const Here& here);
  bool onFocus(const Step& step, const Here& here);
  bool onPress(const Step& step, const Here& here);
  bool onReply(const Step& step, const Here& here);
  bool onKey(const Step& step, const Here& here);
  bool onPost(const Step& step, const Here& here);
  bool onMenu(const Step& step, const Here& here);
  template <USHORT command>
  bool onSystemCommand(const Step& step, const Here& here);
  bool onClick(const Step& step, const Here& here);
  bool onDoubleClick(const Step& step, const Here& here);
  bool onSnapshot(const Step& step, const Here& here);
  bool onOpen(const Step& step, const Here& here);
  bool onEnd(const Step& step, const Here& here);

 private:
  using Windows = std::vector<WindowInfo>;

  bool perform(const Step& step);
  // The visible control `step.words[0]` names, clicked into as a person
  // gives it the focus; null after failing the step.
  const WindowInfo* clickInto(const Step& step, const Here& here);
  // The window at point X Y (the step's words) of the current window that
  // the current window holds, else the current window; *local the point in it.
  const WindowInfo* windowAtPoint(const Step& step, const Here& here, POINTL* local);
  // Clicks the button of the current window with this ID (with 0, this text).
  bool pressButton(const Step& step, const Here& here, ULONG id, const std::string& text);
  // Looks at the desktop whenever it changes until `found` says yes, or the time-out.
  bool waitFor(const std::function<bool(const Windows&)>& found);
  const WindowInfo* control(const Windows& windows, ULONG id) const;
  bool click(const WindowInfo& window, LONG x, LONG y);
  bool key(HWND hwnd, MPARAM mp1, MPARAM mp2);
  bool fail(const Step& step, const std::string& why, int status);

  std::vector<Step> steps_;
  Finish finish_;
  Desktop* desktop_ = nullptr;
  std::chrono::milliseconds timeout_{10000};
  HWND current_ = NULLHANDLE;   // the window the last wait found
  HWND previous_ = NULLHANDLE;  // current before a message box: current again once the box is gone
};

// Runs a scripted user with these steps on a thread of its own, for the
// process' lifetime; a run that cannot go on, or the end of the script, ends
// the process. Without steps the run ends like the end of any script: after
// the time-out, with kTimedOut.
void startScriptedUser(std::vector<Step> steps, Desktop& desktop);

}  // namespace os2::drivers
