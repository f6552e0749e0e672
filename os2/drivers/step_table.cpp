/*
 * Ties each script command to its written form, the handler that runs it and the function that
 * recognizes it in recorded input, so that parsing, running and recording share one table.
 * findStep picks the row for a parsed line, and ScriptedUser::perform later calls that row's
 * handler. In the other direction, recordSteps offers an observation to every row and writes a
 * line for each one that answers. The tokens of a form drive both the checking of arguments and
 * their quoting, so the spelling of a form is part of the behaviour.
 */
#include "os2/drivers/step_table.h"

#include <cctype>

#include "os2/drivers/keys.h"
#include "os2/drivers/scripted_user.h"
#include "os2/win_messages.h"

namespace os2::drivers {
namespace {

using What = Seen::What;
using Recorded = std::optional<Words>;

// How each step is recorded: from what was seen, the step's words.
Recorded timeoutOf(const Seen& s) {
  if (s.what == What::start) return Words{std::to_string(s.number)};
  return {};
}
// This, waitWindowIdOf and waitMessageBoxOf have conditions that exclude each other, so an entered
// window gives exactly one wait: by title when that is unique, else by ID.
Recorded waitWindowOf(const Seen& s) {
  if (s.what == What::entered && !s.messageBox && s.unique) return Words{"window", s.text};
  return {};
}
Recorded waitWindowIdOf(const Seen& s) {
  if (s.what == What::entered && !s.messageBox && !s.unique)
    return Words{"window", "id", std::to_string(s.id)};
  return {};
}
Recorded waitMessageBoxOf(const Seen& s) {
  if (s.what == What::entered && s.messageBox) return Words{"msgbox", s.text};
  return {};
}
// Typing that replaced what the field held starts with a clear.
Recorded clearOf(const Seen& s) {
  // A field that went from "abc" to "abcd" was only extended and needs no clear; from "abc" to
  // "xyz" it does. An empty `before` is a prefix of anything, so it never causes a clear.
  if (s.what == What::edited && !s.after.starts_with(s.before)) return Words{std::to_string(s.id)};
  return {};
}
Recorded typeOf(const Seen& s) {
  if (s.what != What::edited || s.after == s.before) return {};
  // Only the added part is typed: "abc" to "abcd" gives "d", because onType presses End before it
  // types.
  if (s.after.starts_with(s.before)) return Words{std::to_string(s.id), s.after.substr(s.before.size())};
  if (s.after.empty()) return {};  // the clear said it all
  return Words{std::to_string(s.id), s.after};
}
Recorded focusOf(const Seen& s) {
  if (s.what == What::focused) return Words{std::to_string(s.id)};
  return {};
}
Recorded pressOf(const Seen& s) {
  if (s.what == What::button && !s.messageBox && s.unique && !s.text.empty()) return Words{s.text};
  return {};
}
Recorded pressIdOf(const Seen& s) {
  // The same test as in pressOf, negated below together with replyOf's, so each button press is
  // recorded by exactly one of the three rows. A message box button without a reply name ends up
  // here, as does one with no text or a text that is not unique.
  bool byText = !s.messageBox && s.unique && !s.text.empty();
  if (s.what == What::button && !byText && !(s.messageBox && s.reply))
    return Words{"id", std::to_string(s.id)};
  return {};
}
Recorded replyOf(const Seen& s) {
  if (s.what == What::button && s.messageBox && s.reply) return Words{s.reply};
  return {};
}
Recorded keyOf(const Seen& s) {
  if (s.what == What::key) return Words{s.text};
  return {};
}
Recorded postOf(const Seen& s) {
  if (s.what == What::command) return Words{std::to_string(s.id)};
  return {};
}
Recorded menuOf(const Seen& s) {
  if (s.what == What::menuItem) return Words{s.text};
  return {};
}
// An empty Words still records the step, just without arguments, while {} records nothing.
template <USHORT command>
Recorded systemCommandOf(const Seen& s) {
  if (s.what == What::systemCommand && s.id == command) return Words{};
  return {};
}
Recorded openOf(const Seen& s) {
  if (s.what == What::opened) return Words{s.text};
  return {};
}
Recorded clickAtOf(const Seen& s) {
  if (s.what == What::point) return Words{std::to_string(s.x), std::to_string(s.y)};
  return {};
}
Recorded doubleClickAtOf(const Seen& s) {
  if (s.what == What::doublePoint) return Words{std::to_string(s.x), std::to_string(s.y)};
  return {};
}

using U = ScriptedUser;
constexpr Target kNone = Target::none, kCurrent = Target::currentWindow;

// Order matters when recording: lines come out in table order, so clear has to stand before type.
// Rows that share a name are told apart by their word count or, like `window "Title"` and `msgbox
// "Text"`, by a literal word.
const StepRow kSteps[] = {
    {"timeout", "S", kNone, &U::onTimeout, timeoutOf},
    {"wait", "window \"Title\"", kNone, &U::onWaitWindow, waitWindowOf},
    {"wait", "window id N", kNone, &U::onWaitWindow, waitWindowIdOf},
    {"wait", "msgbox \"Text\"", kNone, &U::onWaitMessageBox, waitMessageBoxOf},
    {"wait", "text ID \"Text\"", kNone, &U::onWaitText, notRecorded},
    {"wait", "gone", kNone, &U::onWaitGone, notRecorded},
    {"clear", "ID", kCurrent, &U::onClear, clearOf},
    {"type", "ID \"text\"", kCurrent, &U::onType, typeOf},
    {"focus", "ID", kCurrent, &U::onFocus, focusOf},
    {"press", "\"Text\"", kCurrent, &U::onPress, pressOf},
    {"press", "id N", kCurrent, &U::onPress, pressIdOf},
    {"key", "NAME", kCurrent, &U::onKey, keyOf},
    {"reply", "ANSWER", kCurrent, &U::onReply, replyOf},
    {"post", "N", kCurrent, &U::onPost, postOf},
    {"menu", "\"Item\"", kCurrent, &U::onMenu, menuOf},
    {"minimize", "", kCurrent, &U::onSystemCommand<SC_MINIMIZE>, systemCommandOf<SC_MINIMIZE>},
    {"restore", "", kCurrent, &U::onSystemCommand<SC_RESTORE>, systemCommandOf<SC_RESTORE>},
    {"close", "", kCurrent, &U::onSystemCommand<SC_CLOSE>, systemCommandOf<SC_CLOSE>},
    {"click", "", kCurrent, &U::onClick, notRecorded},
    {"click", "X Y", kCurrent, &U::onClick, clickAtOf},
    {"doubleclick", "X Y", kCurrent, &U::onDoubleClick, doubleClickAtOf},
    {"snapshot", "\"file.png\"", kNone, &U::onSnapshot, notRecorded},
    {"open", "\"Title\"", kNone, &U::onOpen, openOf},
    {"end", "", kNone, &U::onEnd, notRecorded},
};

// Splits at spaces without regard to quotes, so a quoted placeholder in a form must be a single
// word. The end of the string also flushes the last word, and an empty form gives no tokens.
Words tokens(const char* form) {
  Words out;
  std::string word;
  for (const char* c = form;; ++c) {
    if (*c == ' ' || *c == '\0') {
      if (!word.empty()) out.push_back(word);
      word.clear();
      if (*c == '\0') return out;
    } else {
      word += *c;
    }
  }
}

enum class Kind { literal, text, key, answer, number };

// NAME and ANSWER have to be tested before the upper-case check, which would take them for numbers
// as it does S, N, ID, X and Y. The token must not be empty; tokens() never yields an empty one.
Kind kindOf(const std::string& token) {
  if (token.front() == '"') return Kind::text;
  if (token == "NAME") return Kind::key;
  if (token == "ANSWER") return Kind::answer;
  if (std::isupper(static_cast<unsigned char>(token.front()))) return Kind::number;
  return Kind::literal;
}

bool isNumber(const std::string& word) {
  // Nine digits keep the value at 999999999 or below, which fits in 32 bits, so the handlers'
  // conversions cannot overflow. Signs are refused.
  return !word.empty() && word.find_first_not_of("0123456789") == std::string::npos && word.size() <= 9;
}

// Read in both directions, by replyId and replyName, so a recorded answer parses back to the same
// button ID.
const struct Reply {
  const char* name;
  ULONG id;
} kReplies[] = {{"ok", MBID_OK},         {"cancel", MBID_CANCEL}, {"yes", MBID_YES},
                {"no", MBID_NO},         {"retry", MBID_RETRY},   {"abort", MBID_ABORT},
                {"ignore", MBID_IGNORE}, {"enter", MBID_ENTER}};

// "a, b or c".
std::string oneOf(const Words& words) {
  std::string out;
  for (size_t i = 0; i < words.size(); ++i) {
    out += words[i];
    // With three words, the first is followed by a comma and the second by "or"; a single word
    // gets neither. Adding 2 to i avoids subtracting from an unsigned size.
    if (i + 2 < words.size()) out += ", ";
    if (i + 2 == words.size()) out += " or ";
  }
  return out;
}

std::string replyNames() {
  Words names;
  for (const Reply& r : kReplies) names.push_back(r.name);
  return oneOf(names);
}

// Nothing when the word fits the token; else why not, or empty when the
// forms of the step say it best.
std::optional<std::string> misfit(const std::string& name, const std::string& token,
                                  const std::string& word) {
  switch (kindOf(token)) {
    case Kind::literal:
      if (word == token) return std::nullopt;
      // The empty reason makes findStep list all forms of the step instead.
      return "";
    case Kind::text:
      // Any word fits, even an empty one.
      return std::nullopt;
    case Kind::key: {
      KeyStroke stroke;
      if (keyNamed(word, &stroke)) return std::nullopt;
      return "unknown key '" + word + "'";
    }
    case Kind::answer:
      if (replyId(word)) return std::nullopt;
      return name + " needs " + replyNames();
    case Kind::number:
      if (isNumber(word)) return std::nullopt;
      return name + (token == "S"    ? " needs a number of seconds"
                     : token == "ID" ? " needs a control ID"
                                     : " needs a number");
  }
  return std::nullopt;
}

std::string allForms(const std::string& name) {
  Words forms;
  for (const StepRow& row : kSteps) {
    // For `click` this gives "click needs: nothing or X Y".
    if (name == row.name) forms.push_back(row.form[0] ? row.form : "nothing");
  }
  return name + " needs: " + oneOf(forms);
}

std::string quotedWord(const std::string& text) {
  std::string out = "\"";
  // Doubling the quotes is what the script's word splitter undoes when the line is read back.
  for (char c : text) out += c == '"' ? "\"\"" : std::string(1, c);
  return out + "\"";
}

}  // namespace

std::span<const StepRow> stepTable() { return kSteps; }

// Returns the first row whose name, word count and words all fit. Otherwise the reason is as
// specific as it can be: `focus abc` has one row of the right length and reports that focus needs
// a control ID, while `wait foo bar` has two and lists every form of wait.
const StepRow* findStep(const std::string& name, const Words& words, std::string* why) {
  bool known = false;
  std::vector<std::pair<const StepRow*, std::string>> fitting;  // rows of the word count, why each fails
  for (const StepRow& row : kSteps) {
    if (name != row.name) continue;
    known = true;
    Words form = tokens(row.form);
    if (form.size() != words.size()) continue;
    std::optional<std::string> failed;
    // Stops at the first word that does not fit, so the reason concerns the leftmost one.
    for (size_t i = 0; i < form.size() && !failed; ++i) failed = misfit(name, form[i], words[i]);
    if (!failed) return &row;
    fitting.emplace_back(&row, *failed);
  }
  if (!known) {
    *why = "unknown command '" + name + "'";
  } else if (fitting.empty()) {
    *why = "wrong number of arguments for '" + name + "'";
  } else if (fitting.size() == 1 && !fitting[0].second.empty()) {
    *why = fitting[0].second;
  } else {
    *why = allForms(name);
  }
  return nullptr;
}

std::string writeStep(const StepRow& row, const Words& words) {
  std::string line = row.name;
  Words form = tokens(row.form);
  for (size_t i = 0; i < words.size(); ++i) {
    // Words beyond the form's tokens are treated as text and quoted.
    Kind kind = i < form.size() ? kindOf(form[i]) : Kind::text;
    // A key of one character is quoted: it may be a quote or the comment mark.
    bool quote = kind == Kind::text || (kind == Kind::key && words[i].size() == 1);
    line += " " + (quote ? quotedWord(words[i]) : words[i]);
  }
  return line;
}

// One observation can give several lines: an edit of control 7 from "abc" to "xyz" gives `clear 7`
// and then `type 7 "xyz"`. An observation that no row claims gives an empty list.
std::vector<std::string> recordSteps(const Seen& seen) {
  std::vector<std::string> lines;
  for (const StepRow& row : kSteps) {
    if (std::optional<Words> words = row.record(seen)) lines.push_back(writeStep(row, *words));
  }
  return lines;
}

// Names are compared exactly, in lower case; 0 means there is no such answer, which misfit relies
// on to refuse the word.
ULONG replyId(const std::string& name) {
  for (const Reply& r : kReplies) {
    if (name == r.name) return r.id;
  }
  return 0;
}

// The name is a string literal, so the caller need not copy or free it; null means the ID has no
// answer word.
const char* replyName(ULONG id) {
  for (const Reply& r : kReplies) {
    if (id == r.id) return r.name;
  }
  return nullptr;
}

}  // namespace os2::drivers
