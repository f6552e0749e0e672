// The script language's steps, one row each: its name, the form of its
// arguments (how it is read), what it acts on (whether it needs a current
// window before it runs), the scripted user's handler that runs it (and does
// its waiting), and how the recorder writes it from what a person did.
// A new step is one row of kSteps (step_table.cpp) and its handler; a row
// has no default and no part that can be left out, so the compiler names
// a missing one.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "os2/os2def.h"

namespace os2::drivers {

class ScriptedUser;
struct Step;
struct WindowInfo;

using Words = std::vector<std::string>;

// What the recorder saw a person do, for the rows to write as steps.
struct Seen {
  enum class What {
    start,          // the recording's head: number = the time-out in seconds
    entered,        // input went to another window: text = its title (or a message box's pattern), id
    button,         // a click on a push button: text as shown, id, reply = a message box's reply name
    point,          // a click on no control a step names: x, y in the window
    key,            // a key to the window or its focus: text = the key's name
    command,        // WM_COMMAND: id
    systemCommand,  // WM_SYSCOMMAND: id = the SC_ value
    menuItem,       // an item of a menu chosen: text as shown
    edited,         // typing into entry field id ended: before, after
    focused,        // a click gave entry field id the focus, and keys for it follow
    opened,         // a double click on a desktop object's icon: text = its title
    doublePoint,    // a double click on no icon: x, y in the window
  };
  What what;
  std::string text;
  ULONG id = 0;
  bool unique = true;       // entered, button: the text names it alone
  bool messageBox = false;  // entered, button: a message box (or a button of one)
  const char* reply = nullptr;
  LONG x = 0, y = 0;
  int number = 0;
  std::string before, after;
};

// What a step needs before its handler runs.
enum class Target {
  none,           // runs at any time: a time-out, the waits, a snapshot
  currentWindow,  // acts on the window the last wait found; fails without one
};

// The windows as they are when a step runs, and the current one among them
// (null for a step whose target is none).
struct Here {
  std::vector<WindowInfo> all;
  const WindowInfo* window = nullptr;
};

using StepHandler = bool (ScriptedUser::*)(const Step&, const Here&);
// The words of the step for what was seen; nothing when the row does not
// write it.
using StepRecorder = std::optional<Words> (*)(const Seen&);

// A step the recorder never writes, such as a wait for a text.
inline std::optional<Words> notRecorded(const Seen&) { return std::nullopt; }

struct StepRow {
  // The form is the arguments as docs/script.md writes them: a word in
  // lower case stands for itself; "Text" (in quotes) is a text; NAME a key
  // name; REPLY a message box reply; any other word in capitals (N, ID, S,
  // X, Y) a number.
  constexpr StepRow(const char* name_, const char* form_, Target target_, StepHandler run_,
                    StepRecorder record_)
      : name(name_), form(form_), target(target_), run(run_), record(record_) {}
  const char* name;
  const char* form;
  Target target;
  StepHandler run;
  StepRecorder record;
};

// Every step, in the order the recorder writes those that one input gives.
std::span<const StepRow> stepTable();

// The row whose name and form the words fit; null with the reason in *why.
const StepRow* findStep(const std::string& name, const Words& words, std::string* why);

// The script line of a step, its texts quoted.
std::string writeStep(const StepRow& row, const Words& words);

// The script lines the rows write for what was seen, in table order.
std::vector<std::string> recordSteps(const Seen& seen);

// A message box's buttons as the reply step names them ("ok" is MBID_OK):
// 0 or null for none.
ULONG replyId(const std::string& name);
const char* replyName(ULONG id);

}  // namespace os2::drivers
