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
#include "os2/drivers/window_match.h"
#include "os2/win_keys.h"
#include "os2/win_messages.h"

namespace os2::drivers {
namespace {

std::atomic<Recorder*> recorder{nullptr};

constexpr int kLeastTimeout = 10;  // seconds, what a script starts with

// A text in the script's quotes: a quote inside doubled, nothing else escaped.
std::string scriptQuoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) out += c == '"' ? "\"\"" : std::string(1, c);
  return out + "\"";
}

const char* replyName(ULONG id) {
  static const std::pair<ULONG, const char*> table[] = {
      {MBID_OK, "ok"},       {MBID_CANCEL, "cancel"}, {MBID_YES, "yes"},       {MBID_NO, "no"},
      {MBID_RETRY, "retry"}, {MBID_ABORT, "abort"},   {MBID_IGNORE, "ignore"}, {MBID_ENTER, "enter"}};
  for (auto& [reply, name] : table) {
    if (reply == id) return name;
  }
  return nullptr;
}

bool isWindowOfItsOwn(const WindowInfo& window) {
  return isTopWindow(window) || window.className == "messagebox";
}

// The frame, dialog or message box that holds the window (or is it).
const WindowInfo* holder(const std::vector<WindowInfo>& all, const WindowInfo& window) {
  for (const WindowInfo* at = &window; at; at = byHandle(all, at->parent)) {
    if (isWindowOfItsOwn(*at)) return at;
  }
  return nullptr;
}

// Keys that edit the text of an entry field rather than leave it.
bool editsText(const std::string& name) {
  static const char* editing[] = {"Space", "Backspace", "Delete", "Home", "End", "Left", "Right"};
  if (name.size() == 1) return true;
  for (const char* key : editing) {
    if (name == key) return true;
  }
  return false;
}

}  // namespace

bool Recorder::start(std::string* reason) {
  std::lock_guard guard(lock_);
  std::string error;
  if (!save(&error)) {
    if (reason) *reason = "cannot write the recording " + path_ + ": " + error;
    return false;
  }
  return true;
}

void Recorder::input(Desktop& desktop, HWND target, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Moves and releases of the mouse are no steps: a click stands for both.
  bool recorded = msg == WM_BUTTON1DOWN || msg == WM_CHAR || msg == WM_COMMAND || msg == WM_SYSCOMMAND ||
                  msg == MM_SELECTITEM;
  if (!recorded) return;
  // The snapshot is taken before the lock: the window manager may report an
  // event, which takes the lock, while it holds its own.
  Windows all = desktop.windows();
  std::lock_guard guard(lock_);
  lastInput_ = Clock::now();
  const WindowInfo* window = byHandle(all, target);
  if (!window) return;
  if (msg == WM_BUTTON1DOWN) {
    onMouse(all, *window, mp1);
  } else if (msg == WM_CHAR) {
    onKey(all, *window, mp1, mp2);
  } else {
    onCommand(all, *window, msg, mp1);
  }
}

void Recorder::seen(const Event& event) {
  if (event.kind != Event::Kind::windowShown && event.kind != Event::Kind::messageBox) return;
  std::lock_guard guard(lock_);
  Clock::duration waited = Clock::now() - lastInput_;
  if (waited <= slowest_) return;
  int before = timeoutSeconds();
  slowest_ = waited;
  if (timeoutSeconds() != before) save();
}

int Recorder::timeoutSeconds() const {
  double slowest = std::chrono::duration<double>(slowest_).count();
  return std::max(kLeastTimeout, int(std::ceil(3 * slowest)) + 5);
}

void Recorder::onMouse(const Windows& all, const WindowInfo& target, MPARAM mp1) {
  if (editing_.field != target.hwnd) finishEditing(all);
  if (!enter(all, target)) return;
  const WindowInfo* top = byHandle(all, current_);
  if (target.className == "entryfield") {
    if (editing_.field != target.hwnd) editing_ = {target.hwnd, target.id, target.text, true};
    return;
  }
  if (target.className == "button" && top->className == "messagebox") {
    const char* reply = replyName(target.id);
    add(reply ? std::string("reply ") + reply : "press id " + std::to_string(target.id));
    return;
  }
  if (target.className == "button") {
    std::string text = shownText(target.text);
    int same = 0;
    for (const WindowInfo& other : all) {
      if (other.className == "button" && isInside(all, other, current_) &&
          strcasecmp(shownText(other.text).c_str(), text.c_str()) == 0)
        same++;
    }
    add(!text.empty() && same == 1 ? "press " + scriptQuoted(text) : "press id " + std::to_string(target.id));
    return;
  }
  // Anything else is a point of the window, as the script's click takes it.
  LONG x = SHORT(SHORT1FROMMP(mp1)) + target.rect.xLeft - top->rect.xLeft;
  LONG y = SHORT(SHORT2FROMMP(mp1)) + target.rect.yBottom - top->rect.yBottom;
  add("click " + std::to_string(x) + " " + std::to_string(y));
}

void Recorder::onKey(const Windows& all, const WindowInfo& target, MPARAM mp1, MPARAM mp2) {
  KeyStroke stroke{SHORT1FROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)};
  if (stroke.flags & KC_KEYUP) return;
  std::string name = keyName(stroke);
  if (target.className == "entryfield" && editsText(name)) {
    if (editing_.field == target.hwnd) return;  // its text is taken when the typing ends
    finishEditing(all);
    if (enter(all, target)) editing_ = {target.hwnd, target.id, target.text, false};
    return;
  }
  finishEditing(all);
  if (!enter(all, target)) return;
  if (name.empty()) {
    add("# a key the script has no name for was left out here");
  } else {
    add("key " + (name.size() == 1 ? scriptQuoted(name) : name));
  }
}

void Recorder::onCommand(const Windows& all, const WindowInfo& target, ULONG msg, MPARAM mp1) {
  finishEditing(all);
  if (!enter(all, target)) return;
  USHORT command = SHORT1FROMMP(mp1);
  if (msg == WM_COMMAND) {
    add("post " + std::to_string(command));
  } else if (msg == WM_SYSCOMMAND) {
    if (command == SC_CLOSE) add("close");
    if (command == SC_MINIMIZE) add("minimize");
    if (command == SC_RESTORE) add("restore");
  } else {
    for (const auto& [id, text] : target.items) {
      if (id == command) add("menu " + scriptQuoted(shownText(text)));
    }
  }
}

bool Recorder::enter(const Windows& all, const WindowInfo& target) {
  const WindowInfo* top = holder(all, target);
  if (!top) return false;
  if (top->hwnd == current_) return true;
  current_ = top->hwnd;
  if (top->className == "messagebox") {
    std::string pattern = top->text;
    for (const WindowInfo& inner : all) {
      if (pattern.empty() && inner.parent == top->hwnd && inner.className == "static") pattern = inner.text;
    }
    add("wait msgbox " + scriptQuoted(pattern));
    return true;
  }
  int same = 0;
  for (const WindowInfo& other : all) {
    if (isTopWindow(other) && other.visible && other.text == top->text) same++;
  }
  bool byTitle = !top->text.empty() && same == 1 && top->text.back() != '*';
  add(byTitle ? "wait window " + scriptQuoted(top->text) : "wait window id " + std::to_string(top->id));
  return true;
}

void Recorder::finishEditing(const Windows& all) {
  Editing done = editing_;
  editing_ = {};
  const WindowInfo* field = done.field ? byHandle(all, done.field) : nullptr;
  if (!field) return;
  std::string id = std::to_string(done.id);
  const std::string& after = field->text;
  if (after == done.before) {
    if (done.clicked) add("type " + id + " \"\"");  // the click moved the focus there
  } else if (after.starts_with(done.before)) {
    add("type " + id + " " + scriptQuoted(after.substr(done.before.size())));
  } else {
    add("clear " + id);
    if (!after.empty()) add("type " + id + " " + scriptQuoted(after));
  }
}

void Recorder::add(const std::string& step) {
  steps_.push_back(step);
  save();
}

bool Recorder::save(std::string* error) {
  std::string text = "# Recorded with OS2_RECORD; replay it with OS2_SCRIPT (see docs/script.md).\n";
  text += "timeout " + std::to_string(timeoutSeconds()) + "\n";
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
  if (!path || !*path || recorder.load()) return true;
  auto* made = new Recorder(path);  // lives as long as the process
  if (!made->start(reason)) {
    delete made;
    return false;
  }
  recorder.store(made);
  return true;
}

}  // namespace os2::drivers
