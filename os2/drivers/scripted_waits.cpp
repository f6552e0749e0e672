// The steps that wait, and the dispatch of every step to its row's handler.
#include <cstdlib>

#include "os2/drivers/scripted_user.h"
#include "os2/drivers/transcript.h"
#include "os2/drivers/window_match.h"

namespace os2::drivers {

// Rows that act on the current window get a fresh look at the desktop; other rows get an empty
// Here, so their handlers must not use its window.
bool ScriptedUser::perform(const Step& step) {
  if (!step.row) return fail(step, "unknown command", kStepFailed);
  Here here;
  if (step.row->target == Target::currentWindow) {
    here.all = desktop_->windows();
    // The pointer leads into here.all, so both have to live until the handler returns.
    here.window = byHandle(here.all, current_);
    // Taken only when the handle is no longer found, not when the window is merely hidden.
    // Clearing previous_ allows a single step back.
    if (!here.window && previous_) {
      current_ = previous_;  // the message box is answered: back to the window it came from
      previous_ = NULLHANDLE;
      here.window = byHandle(here.all, current_);
    }
    if (!here.window) return fail(step, "no current window: wait for one first", kStepFailed);
  }
  return (this->*step.row->run)(step, here);
}

bool ScriptedUser::onTimeout(const Step& step, const Here&) {
  // Applies from here on to waits and message deliveries, and to the final wait in run.
  timeout_ = std::chrono::seconds(std::strtoul(step.words[0].c_str(), nullptr, 10));
  return true;
}

bool ScriptedUser::onEnd(const Step&, const Here&) {
  return true;  // the end of the script waits for the program anyway
}

bool ScriptedUser::onWaitWindow(const Step& step, const Here&) {
  const auto& w = step.words;
  // The table admits two forms here: `window "Title"` with two words and `window id N` with three.
  bool byId = w.size() == 3;
  ULONG id = byId ? ULONG(std::strtoul(w[2].c_str(), nullptr, 10)) : 0;
  HWND found = NULLHANDLE;
  bool ok = waitFor([&](const Windows& all) {
    for (const WindowInfo& i : all) {
      if (isTopWindow(i) && i.visible && (byId ? i.id == id : matchesPattern(i.text, w[1]))) {
        // The handle is kept, not a pointer, because waitFor passes a temporary list that dies
        // after each look.
        found = i.hwnd;
        return true;
      }
    }
    return false;
  });
  if (!ok)
    return fail(step, "timed out waiting for window " + (byId ? "id " + w[2] : quoted(w[1])), kTimedOut);
  current_ = found;
  // An explicit window wait forgets the window remembered from before a message box.
  previous_ = NULLHANDLE;
  return true;
}

bool ScriptedUser::onWaitMessageBox(const Step& step, const Here&) {
  const std::string& pattern = step.words[1];
  HWND found = NULLHANDLE;
  bool ok = waitFor([&](const Windows& all) {
    for (const WindowInfo& box : all) {
      if (box.className != "messagebox" || !box.visible) continue;
      // Either the title matches the pattern or a direct child contains it as a plain,
      // case-sensitive substring.
      bool hit = matchesPattern(box.text, pattern);
      for (const WindowInfo& inner : all) {
        if (inner.parent == box.hwnd && inner.text.find(pattern) != std::string::npos) hit = true;
      }
      if (hit) {
        found = box.hwnd;
        return true;
      }
    }
    return false;
  });
  if (!ok) return fail(step, "timed out waiting for message box " + quoted(pattern), kTimedOut);
  // Waiting again for the box that is already current must not overwrite previous_ with the box
  // itself, or the way back would be lost.
  if (current_ != found) previous_ = current_;
  current_ = found;
  return true;
}

bool ScriptedUser::onWaitText(const Step& step, const Here&) {
  ULONG id = ULONG(std::strtoul(step.words[1].c_str(), nullptr, 10));
  bool ok = waitFor([&](const Windows& all) {
    // Looked up anew each time, so the control may appear after the wait begins; its text must
    // then be equal, not just match a pattern.
    const WindowInfo* item = control(all, id);
    return item && item->text == step.words[2];
  });
  return ok ||
         fail(step, "timed out waiting for control " + step.words[1] + " to show " + quoted(step.words[2]),
              kTimedOut);
}

bool ScriptedUser::onWaitGone(const Step& step, const Here&) {
  // current_ stays as it is: if the window was destroyed, the next step that needs it falls back
  // or fails in perform.
  HWND gone = current_;
  bool ok = waitFor([&](const Windows& all) {
    const WindowInfo* window = byHandle(all, gone);
    return !window || !window->visible;
  });
  return ok || fail(step, "timed out waiting for the window to go", kTimedOut);
}

}  // namespace os2::drivers
