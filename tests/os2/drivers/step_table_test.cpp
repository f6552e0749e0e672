// The step table: every row reads its own form, writes what it reads, and
// is documented; what the recorder sees becomes the rows' steps.
#include "os2/drivers/step_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "os2/drivers/script.h"
#include "os2/win.h"

namespace os2::drivers {
namespace {

// A line of the row's form, each placeholder given a value that fits it.
std::string sampleLine(const StepRow& row) {
  // Builds the line from the row itself, so a new row is tested without a change here, provided
  // its form uses the placeholders known below.
  std::string line = row.name;
  std::istringstream form(row.form);
  for (std::string token; form >> token;) {
    if (token.front() == '"') {
      // The value holds a space, a doubled quote and a #, so reading and writing must both get the
      // quoting right.
      line += " \"a \"\"b\"\" # c\"";
    } else if (token == "NAME") {
      line += " Alt+F9";
    } else if (token == "ANSWER") {
      line += " retry";
    } else if (std::isupper(static_cast<unsigned char>(token.front()))) {
      // NAME and ANSWER start with a capital as well, so they have to be tested before this; other
      // capitalised placeholders take a number. A token in lower case is a fixed word of the form
      // and is copied as it is.
      line += " 42";
    } else {
      line += " " + token;
    }
  }
  return line;
}

TEST(StepTableTest, EveryRowReadsItsFormWritesItBackAndIsDocumented) {
  const char* source = std::getenv("OS2_TEST_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  std::ifstream in(std::string(source) + "/docs/script.md");
  std::stringstream doc;
  doc << in.rdbuf();
  std::set<std::string> lines;
  for (const StepRow& row : stepTable()) {
    std::string line = sampleLine(row);
    // insert reports false for a line already present, which means that two rows have the same
    // name and form and one could never be reached.
    EXPECT_TRUE(lines.insert(line).second) << "two rows read " << line;
    std::vector<Step> steps;
    std::string error;
    ASSERT_TRUE(parseScript(line + "\n", &steps, &error)) << line << ": " << error;
    ASSERT_EQ(steps.size(), 1u);
    // Addresses are compared, not contents: the parser must point to this very entry of the table.
    EXPECT_EQ(steps[0].row, &row) << line << " is read by another row";
    EXPECT_EQ(writeStep(row, steps[0].words), line);
    EXPECT_NE(row.run, nullptr) << line;
    // A row without a form is documented by its name alone, as `minimize`, with no space before
    // the closing backtick.
    std::string documented = "`" + std::string(row.name) + (*row.form ? " " : "") + row.form + "`";
    EXPECT_NE(doc.str().find(documented), std::string::npos) << documented << " is not in docs/script.md";
  }
}

// One sight may be several steps (a clear, then the typing), in table order;
// the recorder's lines read back as the steps they name.
TEST(StepTableTest, WhatWasSeenBecomesTheStepsThatReplayIt) {
  auto seen = [](Seen::What what, std::string text = "", ULONG id = 0) {
    Seen s{what, std::move(text), id};
    return s;
  };
  Seen replaced = seen(Seen::What::edited, "", 1280);
  // The old text is not the beginning of the new one, so replaying needs a clear before the
  // typing.
  replaced.before = "C:\\OLD";
  replaced.after = "D:\\NEW";
  Seen appended = replaced;
  // Here the new text begins with the old, so only the added part, \SUB, is typed and nothing is
  // cleared.
  appended.after = "C:\\OLD\\SUB";
  Seen emptied = replaced;
  emptied.after = "";
  Seen unchanged = replaced;
  unchanged.after = replaced.before;
  Seen shared = seen(Seen::What::button, "Help", 5);
  // When the text does not identify one button, the step has to name it by its ID: "press id 5"
  // instead of "press "Help"".
  shared.unique = false;
  Seen yes = seen(Seen::What::button, "Yes", MBID_YES);
  // The same kind of sight, a button, becomes a reply instead of a press when it belongs to a
  // message box.
  yes.messageBox = true;
  yes.reply = replyName(MBID_YES);
  Seen box = seen(Seen::What::entered, "completed successfully");
  box.messageBox = true;
  Seen untitled = seen(Seen::What::entered, "", 259);
  untitled.unique = false;
  Seen point = seen(Seen::What::point);
  point.x = 14;
  point.y = 185;
  const struct {
    Seen seen;
    std::vector<std::string> lines;
  } cases[] = {
      {replaced, {"clear 1280", "type 1280 \"D:\\NEW\""}},
      {appended, {"type 1280 \"\\SUB\""}},
      {emptied, {"clear 1280"}},
      {unchanged, {}},
      {seen(Seen::What::focused, "", 1280), {"focus 1280"}},
      {seen(Seen::What::button, "Install", 1), {"press \"Install\""}},
      {shared, {"press id 5"}},
      {yes, {"reply yes"}},
      {seen(Seen::What::entered, "Select \"Installation\" Directory"),
       {"wait window \"Select \"\"Installation\"\" Directory\""}},
      {untitled, {"wait window id 259"}},
      {box, {"wait msgbox \"completed successfully\""}},
      {seen(Seen::What::menuItem, "About..."), {"menu \"About...\""}},
      {seen(Seen::What::key, "Alt+F9"), {"key Alt+F9"}},
      {seen(Seen::What::key, "\""), {"key \"\"\"\""}},
      {seen(Seen::What::systemCommand, "", SC_MINIMIZE), {"minimize"}},
      {seen(Seen::What::systemCommand, "", SC_MOVE), {}},  // Move is the keys that follow it
      {seen(Seen::What::command, "", 77), {"post 77"}},
      {point, {"click 14 185"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = recordSteps(c.seen);
    EXPECT_EQ(lines, c.lines);
    // The recorded lines are joined and parsed as one script. Where nothing is recorded the script
    // is empty, and that must parse too.
    std::string script;
    for (const std::string& line : lines) script += line + "\n";
    std::vector<Step> steps;
    std::string error;
    EXPECT_TRUE(parseScript(script, &steps, &error)) << script << error;
  }
}

}  // namespace
}  // namespace os2::drivers
