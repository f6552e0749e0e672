// Record mode: a run recorded as a script, then replayed on a fresh prefix,
// gives what the first run gave.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "e2e/fixture.h"

namespace {

namespace fs = std::filesystem;

// One scripted user drives an installation while its answers are recorded, then the recording
// itself becomes the script of a second run on an empty prefix. Both runs go through runFrom,
// which reduces what they leave to an Outcome, so the test can compare them member by member. The
// installer finds its prefix through OS2_PREFIX, so that variable must already name the directory
// passed to runFrom.
constexpr unsigned kSourceField = 201;
constexpr unsigned kPathField = 1280;

// What a run leaves behind, to compare.
struct Outcome {
  std::string transcript;                    // less the lines that depend on timing
  // Keyed by the path relative to C:\APPS, so that two prefixes with different host paths compare
  // equal.
  std::map<std::string, std::string> files;  // below C:\APPS, with their bytes
  std::string log, objects;
};

class Record : public InstallerTest {
 protected:
  // Runs the installer in C:\ELSEWHERE of the prefix that OS2_PREFIX names.
  Outcome runFrom(const std::string& prefix, const std::string& script, const std::string& record = "") {
    fs::create_directories(prefix + "/drive_c/ELSEWHERE");
    if (!record.empty()) setenv("OS2_RECORD", record.c_str(), 1);
    InstallerOptions options;
    options.hostDirectory = prefix + "/drive_c/ELSEWHERE";
    options.script = script;
    InstallerRun run = runInstaller(options);
    unsetenv("OS2_RECORD");
    EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
    Outcome outcome;
    std::istringstream lines(run.transcript);
    for (std::string line; std::getline(lines, line);) {
      // How often the progress moves depends on the machine's speed.
      if (!line.starts_with("text \"Installation Status\"")) outcome.transcript += line + "\n";
    }
    fs::path apps = prefix + "/drive_c/APPS";
    for (const auto& entry : fs::recursive_directory_iterator(apps, fs::directory_options::none, ignored_)) {
      if (entry.is_regular_file())
        outcome.files[fs::relative(entry.path(), apps).string()] = readHostFile(entry.path().string());
    }
    outcome.log = readHostFile(prefix + "/drive_c/ELSEWHERE/setup.log");
    outcome.objects = readHostFile(prefix + "/desktop/objects.ini");
    return outcome;
  }
  std::error_code ignored_;  // a run that installs elsewhere has no C:\APPS
};

TEST_F(Record, ReplayGivesTheSameInstallation) {
  medium_.put("README", "read me");
  medium_.put("VANDREL.EXE", sampleText(200, "program"));
  ASSERT_TRUE(medium_.putCompressed("DATA/MAPS.DA_", sampleText(300, "maps")));
  medium_.script(
      "[SETTINGS]\nRequiredSpace=20000\n[BASE]\nREADME=\nVANDREL.EXE=\n[DATA]\nMAPS.DAT=DATA\\MAPS.DA_\n");

  UserScript script;
  script.waitWindow("Select Source Directory").type(kSourceField, "D:\\NOPE").press(1);
  script.waitMessage("The specified path does not exist, please enter another.").reply("yes");
  script.waitWindow("Select Source Directory").type(kSourceField, "D:\\").press(1);
  script.waitWindow("Select Installation Directory").type(kPathField, "C:\\APPS\\VAN").press(1);
  script.waitMessage("Warning").reply("yes");
  script.waitMessage(kSuccess).reply("ok");
  const std::string recording = prefix() + "/recorded.script";
  Outcome first = runFrom(prefix(), script.text(), recording);

  std::string recorded = readHostFile(recording);
  // The recording names boxes by title and buttons by label, where the script above gave message
  // text and button numbers: press(1) comes back as press "Install". Fields keep their numbers,
  // 201 and 1280.
  EXPECT_EQ(recorded,
            "# Recorded with OS2_RECORD; replay it with OS2_SCRIPT (see docs/script.md).\n"
            "timeout 10\n"
            "wait window \"Select Source Directory\"\n"
            "clear 201\n"
            "type 201 \"D:\\NOPE\"\n"
            "press \"Install\"\n"
            "wait msgbox \"Bad Path\"\n"
            "reply yes\n"
            "wait window \"Select Source Directory\"\n"
            "clear 201\n"
            "type 201 \"D:\\\"\n"
            "press \"Install\"\n"
            "wait window \"Select Installation Directory\"\n"
            "clear 1280\n"
            "type 1280 \"C:\\APPS\\VAN\"\n"
            "press \"Install\"\n"
            "wait msgbox \"Warning\"\n"
            "reply yes\n"
            "wait msgbox \"Information...\"\n"
            "reply ok\n");

  char pattern[] = "/tmp/os2-replay-XXXXXX";
  // mkdtemp writes the final name over the X's, so the pattern has to be a writable array.
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string fresh = pattern;
  fs::copy_file(prefix() + "/drives", fresh + "/drives");  // the same medium as D:
  setenv("OS2_PREFIX", fresh.c_str(), 1);
  Outcome replayed = runFrom(fresh, recorded);
  // Put back before the checks, so that what follows sees the fixture's prefix again. The Outcome
  // holds copies, so the fresh directory can go too.
  setenv("OS2_PREFIX", prefix().c_str(), 1);
  fs::remove_all(fresh);

  EXPECT_TRUE(contains(first.transcript, "Bad Path")) << first.transcript;
  EXPECT_EQ(replayed.transcript, first.transcript);
  // README, VANDREL.EXE and the expanded DATA/MAPS.DAT; setup.log lies in C:\ELSEWHERE and is not
  // counted.
  EXPECT_EQ(first.files.size(), 3u);
  EXPECT_EQ(replayed.files, first.files);
  EXPECT_EQ(replayed.log, first.log);
  // Two runs that both left no objects would pass the comparison below.
  EXPECT_FALSE(first.objects.empty());
  EXPECT_EQ(replayed.objects, first.objects);
}

// Typing after what the program put in the field is recorded as the part
// typed, and the type step types it after the text, though the click that
// gives the field the focus puts the cursor at its start.
TEST_F(Record, TypingAfterTheProgramsTextIsRecordedAndTypedAfterIt) {
  medium_.put("README", "read me");
  medium_.script("[BASE]\nREADME=\n");
  UserScript source, rest;
  source.waitWindow("Select Source Directory").type(kSourceField, "D:\\").press(1);
  rest.waitMessage("Warning").reply("yes");
  rest.waitMessage(kSuccess).reply("ok");
  const std::string script =
      source.text() + "wait window \"Select Installation Directory\"\ntype 1280 \"\\SUB\"\npress id 1\n" +
      rest.text();
  const std::string recording = prefix() + "/recorded.script";
  runFrom(prefix(), script, recording);
  std::string recorded = readHostFile(recording);
  EXPECT_TRUE(contains(recorded, "wait window \"Select Installation Directory\"\ntype 1280 \"\\SUB\"\n"))
      << recorded;
  EXPECT_EQ(readHostFile(prefix() + "/drive_c/VNDRL/SUB/README"), "read me");
}

}  // namespace
