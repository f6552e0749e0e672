// The scripted user's language: one step per line, read in full before the
// run starts. See docs/script.md.
#pragma once

#include <string>
#include <vector>

namespace os2::drivers {

struct StepRow;

struct Step {
  int line = 0;
  std::string command;             // "wait", "type", "press", ...
  std::vector<std::string> words;  // the arguments, quotes removed
  const StepRow* row = nullptr;    // its row of the step table (step_table.h)
};

// Parses the script text; false with "line N: why" in *error for a line that
// does not parse.
bool parseScript(const std::string& text, std::vector<Step>* steps, std::string* error);

}  // namespace os2::drivers
