// The steps that give input, as a person would with keyboard and mouse.
#include <strings.h>

#include <cstdlib>

#include "os2/drivers/keys.h"
#include "os2/drivers/scripted_user.h"
#include "os2/drivers/transcript.h"
#include "os2/drivers/window_match.h"
#include "os2/gpi/png_writer.h"
#include "os2/gpi/screen.h"
#include "os2/win_keys.h"
#include "os2/win_messages.h"

namespace os2::drivers {
namespace {

ULONG number(const std::string& word) { return ULONG(std::strtoul(word.c_str(), nullptr, 10)); }

// The vertical axis runs upwards, so the height is top minus bottom.
LONG width(const WindowInfo& w) { return w.rect.xRight - w.rect.xLeft; }
LONG height(const WindowInfo& w) { return w.rect.yTop - w.rect.yBottom; }

}  // namespace

const WindowInfo* ScriptedUser::clickInto(const Step& step, const Here& here) {
  const WindowInfo* item = control(here.all, number(step.words[0]));
  if (!item || !item->visible) return fail(step, "no visible control " + step.words[0], kStepFailed), nullptr;
  if (!click(*item, 1, height(*item) / 2))
    return fail(step, "control " + step.words[0] + " takes no input", kStepFailed), nullptr;
  return item;
}

bool ScriptedUser::onClear(const Step& step, const Here& here) {
  const WindowInfo* item = clickInto(step, here);
  if (!item) return false;
  KeyStroke end, back;
  keyNamed("End", &end);
  keyNamed("Backspace", &back);
  bool ok = key(item->hwnd, end.mp1(), end.mp2());
  for (size_t i = 0; ok && i < item->text.size(); ++i) ok = key(item->hwnd, back.mp1(), back.mp2());
  return ok || fail(step, "control " + step.words[0] + " did not take the keys", kStepFailed);
}

// The click puts the cursor where it goes down: End takes it after the
// text, where the recorder saw the typing go.
bool ScriptedUser::onType(const Step& step, const Here& here) {
  const WindowInfo* item = clickInto(step, here);
  if (!item) return false;
  KeyStroke end;
  keyNamed("End", &end);
  bool ok = key(item->hwnd, end.mp1(), end.mp2());
  for (size_t i = 0; ok && i < step.words[1].size(); ++i) {
    KeyStroke k = characterKey(static_cast<unsigned char>(step.words[1][i]));
    ok = key(item->hwnd, k.mp1(), k.mp2());
  }
  return ok || fail(step, "control " + step.words[0] + " did not take the keys", kStepFailed);
}

bool ScriptedUser::onFocus(const Step& step, const Here& here) { return clickInto(step, here) != nullptr; }

bool ScriptedUser::onPress(const Step& step, const Here& here) {
  const auto& w = step.words;
  return pressButton(step, here, w.size() == 2 ? number(w[1]) : 0, w[0]);
}

bool ScriptedUser::onReply(const Step& step, const Here& here) {
  if (!pressButton(step, here, replyId(step.words[0]), "")) return false;
  // As a person does, the next step waits for the box to go: until it is
  // dismissed, keys and clicks would still reach it and not its owner.
  const HWND box = current_;
  bool gone = waitFor([&](const Windows& windows) {
    const WindowInfo* window = byHandle(windows, box);
    return !window || !window->visible;
  });
  return gone || fail(step, "the message box did not close", kTimedOut);
}

bool ScriptedUser::pressButton(const Step& step, const Here& here, ULONG id, const std::string& text) {
  const WindowInfo* button = nullptr;
  for (const WindowInfo& i : here.all) {
    if (i.className != "button" || !isInside(here.all, i, current_)) continue;
    if (id ? i.id == id : strcasecmp(shownText(i.text).c_str(), text.c_str()) == 0) button = &i;
  }
  if (!button || !button->visible)
    return fail(step, "no visible button for '" + step.command + " " + step.words.back() + "'", kStepFailed);
  return click(*button, width(*button) / 2, height(*button) / 2) ||
         fail(step, "the button takes no input (disabled?)", kStepFailed);
}

bool ScriptedUser::onKey(const Step& step, const Here& here) {
  KeyStroke k;
  if (!keyNamed(step.words[0], &k)) return fail(step, "unknown key " + step.words[0], kStepFailed);
  return key(here.window->hwnd, k.mp1(), k.mp2()) ||
         fail(step, "the window takes no keys (disabled?)", kStepFailed);
}

bool ScriptedUser::onPost(const Step& step, const Here& here) {
  MPARAM command = MPFROMSHORT(number(step.words[0]));
  return desktop_->deliver(here.window->hwnd, WM_COMMAND, command, MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE),
                           timeout_) ||
         fail(step, "the window takes no commands (disabled?)", kStepFailed);
}

// The item of a menu the current window has open (its system menu, say),
// else of its menu bar.
bool ScriptedUser::onMenu(const Step& step, const Here& here) {
  const WindowInfo* chosen = nullptr;
  ULONG item = 0;
  for (const WindowInfo& i : here.all) {
    if (i.className != "menu" || !i.visible || (i.parent != current_ && i.owner != current_)) continue;
    bool open = i.parent != current_;
    if (chosen && !open) continue;  // an open menu comes first
    for (const MenuItemInfo& it : i.items) {
      if (strcasecmp(menuItemText(it.text).c_str(), step.words[0].c_str()) != 0) continue;
      chosen = &i;
      item = it.id;
    }
  }
  if (!chosen) return fail(step, "no menu item " + quoted(step.words[0]), kStepFailed);
  return desktop_->deliver(chosen->hwnd, MM_SELECTITEM, MPFROM2SHORT(item, FALSE), MPFROM2SHORT(0, TRUE),
                           timeout_) ||
         fail(step, "the menu takes no input (disabled?)", kStepFailed);
}

template <USHORT command>
bool ScriptedUser::onSystemCommand(const Step& step, const Here& here) {
  return desktop_->deliver(here.window->hwnd, WM_SYSCOMMAND, MPFROMSHORT(command),
                           MPFROM2SHORT(CMDSRC_MENU, FALSE), timeout_) ||
         fail(step, "the window takes no input (disabled?)", kStepFailed);
}
template bool ScriptedUser::onSystemCommand<SC_MINIMIZE>(const Step&, const Here&);
template bool ScriptedUser::onSystemCommand<SC_RESTORE>(const Step&, const Here&);
template bool ScriptedUser::onSystemCommand<SC_CLOSE>(const Step&, const Here&);

// A click at a point of the current window goes, as a person's does, to the
// window there that the current window holds; the middle of the window, or a
// point outside it (a click that dismisses a box holding the mouse), to the
// current window itself.
const WindowInfo* ScriptedUser::windowAtPoint(const Step& step, const Here& here, POINTL* local) {
  const WindowInfo& window = *here.window;
  *local = {LONG(number(step.words[0])), LONG(number(step.words[1]))};
  POINTL inside{};
  HWND at = desktop_->windowAt({window.rect.xLeft + local->x, window.rect.yBottom + local->y}, &inside);
  const WindowInfo* inner = byHandle(here.all, at);
  if (!inner || !isInside(here.all, *inner, window.hwnd)) return &window;
  *local = inside;
  return inner;
}

bool ScriptedUser::onClick(const Step& step, const Here& here) {
  const WindowInfo& window = *here.window;
  if (step.words.empty())
    return click(window, width(window) / 2, height(window) / 2) ||
           fail(step, "the window takes no input", kStepFailed);
  POINTL local;
  const WindowInfo* target = windowAtPoint(step, here, &local);
  return click(*target, local.x, local.y) || fail(step, "the window takes no input", kStepFailed);
}

// Two clicks as one double click: the second press is PM's WM_BUTTON1DBLCLK.
bool ScriptedUser::onDoubleClick(const Step& step, const Here& here) {
  POINTL local;
  const WindowInfo* target = windowAtPoint(step, here, &local);
  MPARAM at = MPFROM2SHORT(local.x, local.y), none = MPFROM2SHORT(0, KC_NONE);
  if (!desktop_->deliver(target->hwnd, WM_BUTTON1DOWN, at, none, timeout_))
    return fail(step, "the window takes no input", kStepFailed);
  // The first click may have closed or covered the window already: the rest
  // then goes where the mouse is held, or nowhere, as a person's would.
  for (ULONG msg : {WM_BUTTON1UP, WM_BUTTON1DBLCLK, WM_BUTTON1UP})
    desktop_->deliver(target->hwnd, msg, at, none, timeout_);
  return true;
}

bool ScriptedUser::onSnapshot(const Step& step, const Here&) {
  // A message through the current window's thread lets it take what was
  // sent to it, then the picture is taken once no paint is pending.
  if (current_) desktop_->deliver(current_, WM_NULL, nullptr, nullptr, timeout_);
  std::unique_ptr<os2::gpi::Screen> picture;
  if (!desktop_->whenSettled(timeout_, [&] { picture = os2::gpi::desktopScreen().clone(); }))
    return fail(step, "the screen did not settle for the snapshot", kTimedOut);
  std::string error;
  return os2::gpi::writePng(*picture, step.words[0], &error) || fail(step, error, kStepFailed);
}

// Waits for an icon with the title and double-clicks it: one in the current
// window first, then one on the desktop, then one in any other window.
bool ScriptedUser::onOpen(const Step& step, const Here&) {
  IconInfo found;
  bool ok = waitFor([&](const Windows& all) {
    int best = 3;
    for (const IconInfo& icon : desktop_->icons()) {
      if (!matchesPattern(icon.title, step.words[0])) continue;
      const WindowInfo* window = byHandle(all, icon.window);
      if (icon.window && (!window || !window->visible)) continue;
      int rank = !icon.window ? 1 : current_ && isInside(all, *window, current_) ? 0 : 2;
      if (rank < best) {
        best = rank;
        found = icon;
      }
    }
    return best < 3;
  });
  if (!ok) return fail(step, "timed out waiting for an icon " + quoted(step.words[0]), kTimedOut);
  HWND target = found.window ? found.window : HWND_DESKTOP;
  LONG x = (found.rect.xLeft + found.rect.xRight) / 2, y = (found.rect.yBottom + found.rect.yTop) / 2;
  if (found.window) {
    Windows all = desktop_->windows();
    if (const WindowInfo* window = byHandle(all, found.window)) {
      x -= window->rect.xLeft;
      y -= window->rect.yBottom;
    }
  }
  MPARAM at = MPFROM2SHORT(x, y), none = MPFROM2SHORT(0, KC_NONE);
  bool delivered = true;
  for (ULONG msg : {WM_BUTTON1DOWN, WM_BUTTON1UP, WM_BUTTON1DBLCLK, WM_BUTTON1UP})
    delivered = desktop_->deliver(target, msg, at, none, timeout_) && delivered;
  return delivered || fail(step, "the icon " + quoted(step.words[0]) + " takes no input", kStepFailed);
}

}  // namespace os2::drivers
