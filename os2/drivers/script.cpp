/*
 * Turns script text into steps in one pass: each line is split into words, the first word becomes
 * the command, and findStep checks the rest and supplies the table row that later runs the step.
 * Parsing stops at the first bad line, leaving the steps before it in the caller's vector.
 */
#include "os2/drivers/script.h"

#include <sstream>

#include "os2/drivers/step_table.h"

namespace os2::drivers {
namespace {

// Splits a line into words; "..." is one word, "" inside it a quote.
bool split(const std::string& line, std::vector<std::string>* words, std::string* why) {
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    // A # opens a comment only where a word could begin; within a word or quotes it is plain text.
    if (line[i] == '#') break;
    std::string word;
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
    // Pushed even when empty, so "" counts as an argument.
    words->push_back(word);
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
    // Blank and comment lines give no step but still count toward the line number.
    if (words.empty()) continue;
    Step step{number, words[0], {words.begin() + 1, words.end()}};
    step.row = findStep(step.command, step.words, &why);
    if (!step.row) {
      *error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
    steps->push_back(std::move(step));
  }
  return true;
}

}  // namespace os2::drivers
