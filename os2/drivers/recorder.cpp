#include "os2/drivers/recorder.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hostio/replacement_file.h"
#include "os2/drivers/keys.h"
#include "os2/drivers/step_table.h"
#include "os2/drivers/window_match.h"
#include "os2/win_keys.h"
#include "os2/win_messages.h"

namespace os2::drivers {
namespace {

// Null until startRecording succeeds and not changed after that; atomic because activeRecorder
// reads it without a lock.
std::atomic<Recorder*> recorder{nullptr};

constexpr int kLeastTimeout = 10;  // seconds, what a script starts with

bool isWindowOfItsOwn(const WindowInfo& window) {
  return isTopWindow(window) || window.className == "messagebox";
}

// The frame, dialog or message box that holds the window (or is it); for a
// pop-up menu, the one that holds its owner.
const WindowInfo* holder(const std::vector<WindowInfo>& all, const WindowInfo& window) {
  const WindowInfo* at = &window;
  for (size_t steps = 0; at && steps <= all.size(); ++steps) {
    if (isWindowOfItsOwn(*at)) return at;
    at = byHandle(all, at->parent ? at->parent : at->owner);
  }
  return nullptr;
}

// The item of a menu at a point of it; null for none, or for a disabled one,
// which a click does not choose.
const MenuItemInfo* itemAt(const WindowInfo& menu, LONG x, LONG y) {
  for (const MenuItemInfo& item : menu.items) {
    const RECTL& r = item.rect;
    if (x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop) return item.enabled ? &item : nullptr;
  }
  return nullptr;
}

// Keys that edit the text of an entry field, or move in it or select,
// rather than leave it.
bool editsText(const std::string& name) {
  static const char* editing[] = {"Space", "Backspace", "Delete", "Insert", "Home", "End", "Left", "Right"};
  std::string key = name;
  for (const char* prefix : {"Shift+", "Ctrl+"}) {
    if (key.size() > 1 && key.starts_with(prefix)) key = key.substr(std::strlen(prefix));
  }
  if (name.size() == 1) return true;  // a character, without Ctrl or Alt
  for (const char* k : editing) {
    if (key == k) return true;
  }
  return false;
}

}  // namespace

bool Recorder::start(std::string* reason) {
  std::lock_guard guard(lock_);
  std::string error;
  // This first save writes a script without steps, so a path that cannot be written is reported
  // before any input is recorded.
  if (!save(&error)) {
    if (reason) *reason = "cannot write the recording " + path_ + ": " + error;
    return false;
  }
  return true;
}

void Recorder::input(Desktop& desktop, HWND target, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Moves and releases of the mouse are no steps: a click stands for both.
  // A pop-up menu chooses on the release.
  // A double click opens what is under it.
  bool recorded = msg == WM_BUTTON1DOWN || msg == WM_BUTTON1UP || msg == WM_BUTTON1DBLCLK || msg == WM_CHAR ||
                  msg == WM_COMMAND || msg == WM_SYSCOMMAND || msg == MM_SELECTITEM || msg == WM_CLOSE;
  if (!recorded) return;
  // The snapshot is taken before the lock: the window manager may report an
  // event, which takes the lock, while it holds its own.
  Windows all = desktop.windows();
  std::vector<IconInfo> icons = msg == WM_BUTTON1DBLCLK ? desktop.icons() : std::vector<IconInfo>{};
  std::lock_guard guard(lock_);
  lastInput_ = Clock::now();
  const WindowInfo* window = byHandle(all, target);
  if (!window) return;
  if (msg == WM_BUTTON1DBLCLK) {
    onDoubleClick(all, icons, *window, mp1);
  } else if (msg == WM_BUTTON1DOWN || msg == WM_BUTTON1UP) {
    onMouse(all, *window, msg, mp1);
  } else if (msg == WM_CHAR) {
    onKey(all, *window, mp1, mp2);
  } else {
    onCommand(all, *window, msg, mp1);
  }
}

void Recorder::seen(const Event& event) {
  if (event.kind != Event::Kind::windowShown && event.kind != Event::Kind::messageBox) return;
  std::lock_guard guard(lock_);
  lastShown_ = event.kind == Event::Kind::windowShown ? event.title : std::string();
  if (!lastShown_.empty()) shownTitles_.insert(lastShown_);
  Clock::duration waited = Clock::now() - lastInput_;
  if (waited <= slowest_) return;
  int before = timeoutSeconds();
  slowest_ = waited;
  if (timeoutSeconds() != before) save();
}

int Recorder::timeoutSeconds() const {
  double slowest = std::chrono::duration<double>(slowest_).count();
  // Three times the longest wait, rounded up, plus 5: a wait of 4 seconds gives 17, and one of 1
  // second gives 8, which is raised to 10.
  return std::max(kLeastTimeout, int(std::ceil(3 * slowest)) + 5);
}

void Recorder::onMouse(const Windows& all, const WindowInfo& target, ULONG msg, MPARAM mp1) {
  LONG x = SHORT(SHORT1FROMMP(mp1)), y = SHORT(SHORT2FROMMP(mp1));
  if (target.className == "menu") {
    // What the click chose is the step: a menu bar chooses on the press,
    // a pop-up on the release.
    bool popup = !target.parent;
    const MenuItemInfo* item = itemAt(target, x, y);
    if (!item || (msg == WM_BUTTON1UP) != popup) return;
    finishEditing(all);
    if (enter(all, target)) add({Seen::What::menuItem, menuItemText(item->text)});
    return;
  }
  if (msg != WM_BUTTON1DOWN) return;
  if (editing_.field != target.hwnd) finishEditing(all);
  if (!enter(all, target)) return;
  const WindowInfo* top = byHandle(all, current_);
  if (target.className == "entryfield") {
    if (editing_.field != target.hwnd) editing_ = {target.hwnd, target.id, target.text, true};
    return;
  }
  if (target.className == "button") {
    Seen button{Seen::What::button, shownText(target.text), target.id};
    button.messageBox = top->className == "messagebox";
    button.reply = button.messageBox ? replyName(target.id) : nullptr;
    int same = 0;
    for (const WindowInfo& other : all) {
      if (other.className == "button" && isInside(all, other, current_) &&
          strcasecmp(shownText(other.text).c_str(), button.text.c_str()) == 0)
        same++;
    }
    button.unique = same == 1;
    add(button);
    return;
  }
  // Anything else is a point of the window, as the script's click takes it.
  Seen point{Seen::What::point};
  point.x = x + target.rect.xLeft - top->rect.xLeft;
  point.y = y + target.rect.yBottom - top->rect.yBottom;
  add(point);
}

// A double click on an icon opens its object: the script's open, which
// double-clicks it wherever it shows. Elsewhere it is a doubleclick step.
void Recorder::onDoubleClick(const Windows& all, const std::vector<IconInfo>& icons, const WindowInfo& target,
                             MPARAM mp1) {
  LONG x = SHORT(SHORT1FROMMP(mp1)) + target.rect.xLeft, y = SHORT(SHORT2FROMMP(mp1)) + target.rect.yBottom;
  for (const IconInfo& icon : icons) {
    const RECTL& r = icon.rect;
    bool here = icon.window == target.hwnd || (icon.window && isInside(all, target, icon.window)) ||
                (!icon.window && !holder(all, target));
    if (!here || x < r.xLeft || x >= r.xRight || y < r.yBottom || y >= r.yTop) continue;
    finishEditing(all);
    if (icon.window) enter(all, target);  // one in this window is the one open looks for first
    add({Seen::What::opened, icon.title});
    return;
  }
  // Elsewhere the click before it, at the same point, is its first half.
  const WindowInfo* top = enter(all, target) ? byHandle(all, current_) : nullptr;
  if (!top) return;
  Seen point{Seen::What::point};
  point.x = x - top->rect.xLeft;
  point.y = y - top->rect.yBottom;
  std::vector<std::string> single = recordSteps(point);
  if (!steps_.empty() && single.size() == 1 && steps_.back() == single[0]) steps_.pop_back();
  point.what = Seen::What::doublePoint;
  add(point);
}

void Recorder::onKey(const Windows& all, const WindowInfo& target, MPARAM mp1, MPARAM mp2) {
  KeyStroke stroke{SHORT1FROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)};
  std::string name = keyName(stroke);
  if ((stroke.flags & KC_KEYUP) && name.empty()) return;  // a release; but a lone Alt is a key
  bool character = (stroke.flags & KC_CHAR) && !(stroke.flags & (KC_VIRTUALKEY | KC_CTRL | KC_ALT));
  if (target.className == "entryfield" && (character || editsText(name))) {
    if (editing_.field == target.hwnd) return;  // its text is taken when the typing ends
    finishEditing(all);
    if (enter(all, target)) editing_ = {target.hwnd, target.id, target.text, false};
    return;
  }
  if (name.empty()) return;  // a character outside ASCII, where no field types it: no step gives it
  // A key for the field that was clicked into needs it to have the focus.
  finishEditing(all, editing_.field == target.hwnd);
  if (!enter(all, target)) return;
  add({Seen::What::key, name});
}

void Recorder::onCommand(const Windows& all, const WindowInfo& target, ULONG msg, MPARAM mp1) {
  finishEditing(all);
  if (!enter(all, target)) return;
  USHORT command = SHORT1FROMMP(mp1);
  if (msg == WM_COMMAND) {
    add({Seen::What::command, "", command});
  } else if (msg == WM_SYSCOMMAND || msg == WM_CLOSE) {
    add({Seen::What::systemCommand, "", msg == WM_CLOSE ? USHORT(SC_CLOSE) : command});
  } else {
    for (const MenuItemInfo& item : target.items) {
      if (item.id == command) add({Seen::What::menuItem, menuItemText(item.text)});
    }
  }
}

bool Recorder::enter(const Windows& all, const WindowInfo& target) {
  const WindowInfo* top = holder(all, target);
  if (!top) return false;
  // The person saw the window shown last before acting on another shown
  // before it: the replay waits for it too, so that it acts at the same
  // moment. (A window whose showing is not reported yet is the newer one.)
  std::string shown = std::move(lastShown_);
  lastShown_.clear();
  if (!shown.empty() && shown != top->text && shownTitles_.contains(top->text)) {
    for (const WindowInfo& other : all) {
      if (isTopWindow(other) && other.visible && other.text == shown && other.hwnd != current_) {
        waitFor(all, other);
        break;
      }
    }
  }
  if (top->hwnd == current_) return true;
  waitFor(all, *top);
  return true;
}

void Recorder::waitFor(const Windows& all, const WindowInfo& top) {
  current_ = top.hwnd;
  if (top.className == "messagebox") {
    std::string pattern = top.text;
    for (const WindowInfo& inner : all) {
      if (pattern.empty() && inner.parent == top.hwnd && inner.className == "static") pattern = inner.text;
    }
    // A script's line holds no line end; the wait finds a message by a part of it.
    pattern = pattern.substr(0, pattern.find_first_of("\r\n"));
    Seen box{Seen::What::entered, pattern};
    box.messageBox = true;
    add(box);
    return;
  }
  int same = 0;
  for (const WindowInfo& other : all) {
    if (isTopWindow(other) && other.visible && other.text == top.text) same++;
  }
  Seen window{Seen::What::entered, top.text, top.id};
  window.unique = !top.text.empty() && same == 1 && top.text.back() != '*' &&
                  top.text.find_first_of("\r\n") == std::string::npos;
  add(window);
}

void Recorder::finishEditing(const Windows& all, bool focusMatters) {
  Editing done = editing_;
  editing_ = {};
  const WindowInfo* field = done.field ? byHandle(all, done.field) : nullptr;
  if (!field) return;
  Seen edited{Seen::What::edited, "", done.id};
  edited.before = done.before;
  edited.after = field->text;
  if (edited.after != edited.before) {
    add(edited);
  } else if (done.clicked && focusMatters) {
    add({Seen::What::focused, "", done.id});  // nothing typed, but the keys that follow go there
  }
}

void Recorder::add(const Seen& seen) {
  for (std::string& line : recordSteps(seen)) steps_.push_back(std::move(line));
  save();
}

bool Recorder::save(std::string* error) {
  std::string text = "# Recorded with OS2_RECORD; replay it with OS2_SCRIPT (see docs/script.md).\n";
  Seen start{Seen::What::start};
  start.number = timeoutSeconds();
  for (const std::string& line : recordSteps(start)) text += line + "\n";
  for (const std::string& step : steps_) text += step + "\n";
  // Written as a new file (never through a link) that replaces the recording
  // only when complete, so that the recording is whole at any time.
  hostio::ReplacementFile file;
  int failed = file.create(path_, 0644);
  if (failed == 0) {
    std::FILE* out = file.stream();
    if (out == nullptr || std::fwrite(text.data(), 1, text.size(), out) != text.size()) {
      failed = errno != 0 ? errno : EIO;
    } else {
      failed = file.commit();
    }
  }
  if (failed != 0 && error) *error = std::strerror(failed);
  return failed == 0;
}

Recorder* activeRecorder() { return recorder.load(); }

bool startRecording(std::string* reason) {
  const char* path = std::getenv("OS2_RECORD");
  // No path, an empty one or a recording already running counts as success and changes nothing.
  if (!path || !*path || recorder.load()) return true;
  auto* made = new Recorder(path);  // lives as long as the process
  if (!made->start(reason)) {
    delete made;
    return false;
  }
  // Published only after start has succeeded, so activeRecorder never returns one that is about to
  // be deleted.
  recorder.store(made);
  return true;
}

}  // namespace os2::drivers
