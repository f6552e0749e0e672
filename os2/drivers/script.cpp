/*
 * Turns script text into steps in one pass. Each line is cut into words, the first word is looked
 * up as the command, and the count of the rest is checked before their form. The first bad line
 * ends the parse with its number in the error; steps parsed before it stay in the caller's vector.
 * Names and numbers are checked here so that the step handlers can index and convert their words
 * without checking again.
 */
#include "os2/drivers/script.h"

#include <map>
#include <sstream>

#include "os2/drivers/keys.h"

namespace os2::drivers {
namespace {

struct Arity {
  size_t min;
  size_t max;
};

// Counts leave out the command word itself. checkArguments and the step handlers index the words
// on the strength of these minimums, so lowering one can make them read past the end.
const std::map<std::string, Arity>& commands() {
  static const std::map<std::string, Arity> table = {
      {"timeout", {1, 1}}, {"wait", {1, 3}},  {"type", {2, 2}},  {"clear", {1, 1}},    {"press", {1, 2}},
      {"key", {1, 1}},     {"reply", {1, 1}}, {"post", {1, 1}},  {"menu", {1, 1}},     {"minimize", {0, 0}},
      {"restore", {0, 0}}, {"close", {0, 0}}, {"click", {0, 2}}, {"snapshot", {1, 1}}, {"end", {0, 0}},
      {"open", {1, 1}},
  };
  return table;
}

// Splits a line into words; "..." is one word, "" inside it a quote.
bool split(const std::string& line, std::vector<std::string>* words, std::string* why) {
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    // A # opens a comment only where a word would begin: a#b stays one word, and a # inside quotes
    // is text.
    if (line[i] == '#') break;
    std::string word;
    // Quoted text may be empty and still counts as an argument. For example, "say ""hi""" becomes
    // the word say "hi".
    if (line[i] == '"') {
      ++i;
      for (;;) {
        if (i >= line.size()) {
          *why = "unterminated quoted text";
          return false;
        }
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            word += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        word += line[i++];
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word += line[i++];
    }
    words->push_back(word);
  }
  return true;
}

// Digits only, so no sign or space. Nine digits at most keep the value at 999999999 or less, which
// fits 32 bits.
bool isNumber(const std::string& word) {
  return !word.empty() && word.find_first_not_of("0123456789") == std::string::npos && word.size() <= 9;
}

// Checks the arguments beyond their count.
bool checkArguments(const Step& step, std::string* why) {
  const auto& w = step.words;
  const std::string& c = step.command;
  if (c == "timeout" && !isNumber(w[0])) return *why = "timeout needs a number of seconds", false;
  if (c == "wait") {
    bool ok = (w[0] == "window" && (w.size() == 2 || (w.size() == 3 && w[1] == "id" && isNumber(w[2])))) ||
              (w[0] == "msgbox" && w.size() == 2) || (w[0] == "text" && w.size() == 3 && isNumber(w[1])) ||
              (w[0] == "gone" && w.size() == 1);
    if (!ok)
      return *why = "wait needs: window \"title\", window id N, msgbox \"text\", text ID \"text\" or gone",
             false;
  }
  if ((c == "type" || c == "clear" || c == "post") && !isNumber(w[0]))
    return *why = c + " needs a control ID", false;
  if (c == "press" && w.size() == 2 && !(w[0] == "id" && isNumber(w[1])))
    return *why = "press needs \"text\" or id N", false;
  if (c == "click" && w.size() != 0 && !(w.size() == 2 && isNumber(w[0]) && isNumber(w[1]))) {
    return *why = "click takes no arguments or x y", false;
  }
  KeyStroke stroke;
  // Looking the key up now makes a misspelt name fail before the run starts; the stroke is dropped
  // and onKey looks it up again.
  if (c == "key" && !keyNamed(w[0], &stroke)) return *why = "unknown key '" + w[0] + "'", false;
  if (c == "reply") {
    // These must stay in step with the table in replyId, which gives 0 for a name it lacks.
    static const char* replies[] = {"ok", "cancel", "yes", "no", "retry", "abort", "ignore", "enter"};
    for (const char* r : replies) {
      if (w[0] == r) return true;
    }
    return *why = "reply needs ok, cancel, yes, no, retry, abort, ignore or enter", false;
  }
  return true;
}

}  // namespace

bool parseScript(const std::string& text, std::vector<Step>* steps, std::string* error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::vector<std::string> words;
    std::string why;
    if (!split(line, &words, &why)) {
      *error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
    // Blank and comment lines give no step but have been counted already, so step and error
    // numbers match the script.
    if (words.empty()) continue;
    Step step{number, words[0], {words.begin() + 1, words.end()}};
    auto it = commands().find(step.command);
    if (it == commands().end()) {
      *error = "line " + std::to_string(number) + ": unknown command '" + step.command + "'";
      return false;
    }
    if (step.words.size() < it->second.min || step.words.size() > it->second.max) {
      *error = "line " + std::to_string(number) + ": wrong number of arguments for '" + step.command + "'";
      return false;
    }
    if (!checkArguments(step, &why)) {
      *error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
    steps->push_back(std::move(step));
  }
  return true;
}

}  // namespace os2::drivers
