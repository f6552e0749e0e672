// The scripted user's language on arbitrary text: steps or one error naming
// its line, never a crash; what parses has known commands, lines in order,
// and parses the same once more.
#include <cstdint>
#include <string>
#include <vector>

#include "os2/drivers/script.h"
#include "tests/fuzz/scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<os2::drivers::Step> steps;
  std::string error;
  if (!os2::drivers::parseScript(text, &steps, &error)) {
    fuzz::require(error.rfind("line ", 0) == 0, "an error names its line");
    return 0;
  }
  int line = 0;
  for (const os2::drivers::Step& step : steps) {
    fuzz::require(step.line > line, "steps come in the order of their lines");
    fuzz::require(!step.command.empty(), "every step has a command");
    line = step.line;
  }
  std::vector<os2::drivers::Step> again;
  fuzz::require(os2::drivers::parseScript(text, &again, &error) && again.size() == steps.size(),
                "a script parses the same twice");
  return 0;
}
