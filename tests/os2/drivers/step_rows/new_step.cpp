// A new step as one row of a table like the step table. Built twice by
// tests/os2/drivers/step_rows/StepRows.cmake: whole it compiles; with
// LEAVE_OUT_RECORD its row lacks how it is recorded, and the compiler
// refuses the row.
#include "os2/drivers/scripted_user.h"
#include "os2/drivers/step_table.h"

namespace {

using os2::drivers::Seen;
using os2::drivers::StepRow;
using os2::drivers::Target;
using os2::drivers::Words;

std::optional<Words> beepOf(const Seen& seen) {
  if (seen.what == Seen::What::key && seen.text == "Break") return Words{};
  return std::nullopt;
}

const StepRow kRows[] = {
#ifdef LEAVE_OUT_RECORD
    {"beep", "", Target::currentWindow, &os2::drivers::ScriptedUser::onEnd},
#else
    {"beep", "", Target::currentWindow, &os2::drivers::ScriptedUser::onEnd, beepOf},
#endif
};

}  // namespace

int main() { return kRows[0].record == nullptr; }
