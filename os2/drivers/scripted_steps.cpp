// The steps of the scripted user, one handler each.
#include <strings.h>

#include <cstdlib>

#include "os2/drivers/keys.h"
#include "os2/drivers/scripted_user.h"
#include "os2/drivers/transcript.h"
#include "os2/gpi/png_writer.h"
#include "os2/gpi/screen.h"
#include "os2/win.h"

namespace os2::drivers {
namespace {

ULONG number(const std::string& word) { return ULONG(std::strtoul(word.c_str(), nullptr, 10)); }

std::string shown(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '~' && i + 1 < text.size() && text[i + 1] != '~') continue;
    out += text[i];
  }
  return out;
}

bool isTopWindow(const WindowInfo& w) { return w.className == "dialog" || w.className == "frame"; }

bool matches(const std::string& text, const std::string& pattern) {
  if (!pattern.empty() && pattern.back() == '*') return text.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
  return text == pattern;
}

const WindowInfo* byHandle(const std::vector<WindowInfo>& windows, HWND hwnd) {
  for (const WindowInfo& w : windows) {
    if (w.hwnd == hwnd) return &w;
  }
  return nullptr;
}

bool childOf(const std::vector<WindowInfo>& windows, const WindowInfo& w, HWND ancestor) {
  for (const WindowInfo* at = byHandle(windows, w.parent); at; at = byHandle(windows, at->parent)) {
    if (at->hwnd == ancestor) return true;
  }
  return false;
}

ULONG replyId(const std::string& reply) {
  static const std::pair<const char*, ULONG> table[] = {
      {"ok", MBID_OK},       {"cancel", MBID_CANCEL}, {"yes", MBID_YES},       {"no", MBID_NO},
      {"retry", MBID_RETRY}, {"abort", MBID_ABORT},   {"ignore", MBID_IGNORE}, {"enter", MBID_ENTER}};
  for (auto& [name, id] : table) {
    if (reply == name) return id;
  }
  return 0;
}

LONG width(const WindowInfo& w) { return w.rect.xRight - w.rect.xLeft; }
LONG height(const WindowInfo& w) { return w.rect.yTop - w.rect.yBottom; }

}  // namespace

bool ScriptedUser::perform(const Step& step) {
  const std::string& c = step.command;
  const auto& w = step.words;
  if (c == "timeout") {
    timeout_ = std::chrono::seconds(number(w[0]));
    return true;
  }
  if (c == "wait") {
    std::string what;
    std::function<bool(const WindowInfo&)> pick;
    if (w[0] == "window" && w.size() == 3) {
      ULONG id = number(w[2]);
      what = "window id " + w[2];
      pick = [id](const WindowInfo& i) { return isTopWindow(i) && i.visible && i.id == id; };
    } else if (w[0] == "window") {
      what = "window " + quoted(w[1]);
      pick = [&](const WindowInfo& i) { return isTopWindow(i) && i.visible && matches(i.text, w[1]); };
    } else if (w[0] == "msgbox") {
      what = "message box " + quoted(w[1]);
      std::string pattern = w[1];
      HWND found = NULLHANDLE;
      bool ok = waitFor([&](const std::vector<WindowInfo>& all) {
        for (const WindowInfo& box : all) {
          if (box.className != "messagebox" || !box.visible) continue;
          if (matches(box.text, pattern)) return found = box.hwnd, true;
          for (const WindowInfo& inner : all) {
            if (inner.parent == box.hwnd && inner.text.find(pattern) != std::string::npos) return found = box.hwnd, true;
          }
        }
        return false;
      });
      if (!ok) return fail(step, "timed out waiting for " + what, kTimedOut);
      if (current_ != found) previous_ = current_;
      current_ = found;
      return true;
    } else if (w[0] == "text") {
      ULONG id = number(w[1]);
      bool ok = waitFor([&](const std::vector<WindowInfo>& all) {
        const WindowInfo* item = control(all, id);
        return item && item->text == w[2];
      });
      return ok || fail(step, "timed out waiting for control " + w[1] + " to show " + quoted(w[2]), kTimedOut);
    } else {
      HWND gone = current_;
      bool ok = waitFor([&](const std::vector<WindowInfo>& all) {
        const WindowInfo* window = byHandle(all, gone);
        return !window || !window->visible;
      });
      return ok || fail(step, "timed out waiting for the window to go", kTimedOut);
    }
    HWND found = NULLHANDLE;
    bool ok = waitFor([&](const std::vector<WindowInfo>& all) {
      for (const WindowInfo& i : all) {
        if (pick(i)) return found = i.hwnd, true;
      }
      return false;
    });
    if (!ok) return fail(step, "timed out waiting for " + what, kTimedOut);
    current_ = found;
    return true;
  }
  std::vector<WindowInfo> all = desktop_->windows();
  const WindowInfo* here = current(all);
  if (!here && previous_) {
    current_ = previous_;  // the message box is answered: back to the window it came from
    previous_ = NULLHANDLE;
    here = current(all);
  }
  if (c == "snapshot") {
    std::string error;
    if (!os2::gpi::writePng(os2::gpi::desktopScreen(), w[0], &error)) return fail(step, error, kStepFailed);
    return true;
  }
  if (!here) return fail(step, "no current window: wait for one first", kStepFailed);
  if (c == "type" || c == "clear") {
    const WindowInfo* item = control(all, number(w[0]));
    if (!item || !item->visible) return fail(step, "no visible control " + w[0], kStepFailed);
    if (!click(*item, 1, height(*item) / 2)) return fail(step, "control " + w[0] + " takes no input", kStepFailed);
    bool ok = true;
    if (c == "clear") {
      KeyStroke end, back;
      keyNamed("End", &end);
      keyNamed("Backspace", &back);
      ok = key(item->hwnd, end.mp1(), end.mp2());
      for (size_t i = 0; ok && i < item->text.size(); ++i) ok = key(item->hwnd, back.mp1(), back.mp2());
    } else {
      for (unsigned char ch : w[1]) {
        KeyStroke k = characterKey(ch);
        if (!(ok = key(item->hwnd, k.mp1(), k.mp2()))) break;
      }
    }
    return ok || fail(step, "control " + w[0] + " did not take the keys", kStepFailed);
  }
  if (c == "press" || c == "reply") {
    const WindowInfo* button = nullptr;
    ULONG id = c == "reply" ? replyId(w[0]) : (w.size() == 2 ? number(w[1]) : 0);
    for (const WindowInfo& i : all) {
      if (i.className != "button" || !childOf(all, i, current_)) continue;
      bool hit = id ? i.id == id : strcasecmp(shown(i.text).c_str(), w[0].c_str()) == 0;
      if (hit) button = &i;
    }
    if (!button || !button->visible) return fail(step, "no visible button for '" + c + " " + w.back() + "'", kStepFailed);
    return click(*button, width(*button) / 2, height(*button) / 2) ||
           fail(step, "the button takes no input (disabled?)", kStepFailed);
  }
  if (c == "key") {
    KeyStroke k;
    if (!keyNamed(w[0], &k)) return fail(step, "unknown key " + w[0], kStepFailed);
    return key(here->hwnd, k.mp1(), k.mp2()) || fail(step, "the window takes no keys (disabled?)", kStepFailed);
  }
  if (c == "post") {
    return desktop_->deliver(here->hwnd, WM_COMMAND, MPFROMSHORT(number(w[0])), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE),
                             timeout_) ||
           fail(step, "the window takes no commands (disabled?)", kStepFailed);
  }
  if (c == "menu") {
    for (const WindowInfo& i : all) {
      if (i.className != "menu" || i.parent != current_) continue;
      for (auto& [id, text] : i.items) {
        if (strcasecmp(shown(text).c_str(), w[0].c_str()) != 0) continue;
        return desktop_->deliver(i.hwnd, MM_SELECTITEM, MPFROM2SHORT(id, FALSE), MPFROM2SHORT(0, TRUE), timeout_) ||
               fail(step, "the menu takes no input (disabled?)", kStepFailed);
      }
    }
    return fail(step, "no menu item " + quoted(w[0]), kStepFailed);
  }
  if (c == "minimize" || c == "restore" || c == "close") {
    USHORT command = c == "minimize" ? SC_MINIMIZE : c == "restore" ? SC_RESTORE : SC_CLOSE;
    return desktop_->deliver(here->hwnd, WM_SYSCOMMAND, MPFROMSHORT(command), MPFROM2SHORT(CMDSRC_MENU, FALSE),
                             timeout_) ||
           fail(step, "the window takes no input (disabled?)", kStepFailed);
  }
  if (c == "click") {
    LONG x = w.empty() ? width(*here) / 2 : LONG(number(w[0]));
    LONG y = w.empty() ? height(*here) / 2 : LONG(number(w[1]));
    return click(*here, x, y) || fail(step, "the window takes no input", kStepFailed);
  }
  if (c == "end") {
    // Nothing to do: the end of the script waits for the program.
    return true;
  }
  return fail(step, "unknown command", kStepFailed);
}

}  // namespace os2::drivers
