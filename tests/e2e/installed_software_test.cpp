// The desktop's "Installed Software" object and its window, headless with a
// scripted user: the list, Verify, Remove answered No and then Yes, a
// refusal in a box, and the object that comes with the first record and
// goes with the last.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "e2e/fixture.h"
#include "e2e/x11_screen.h"
#include "os2/wp.h"
#include "tools/run_program.h"

namespace {

std::string demoMedium() {
  const char* bin = std::getenv("OS2_TEST_BIN_DIR");
  return std::string(bin ? bin : "build/bin") + "/../media/demo";
}

class InstalledSoftware : public InstallerTest {
 protected:
  void installDemo() {
    writeDriveMap("D: " + demoMedium() + "\n");
    InstallerRun run = runScript(acceptDefaults(kSuccess), {}, demoMedium());
    ASSERT_EQ(run.status, 0) << run.errors;
  }

  bool hasObject(const std::string& objectId) const {
    for (const StoredObject& object : desktopObjects())
      if (object.objectId == objectId) return true;
    return false;
  }

  // Until the store has (or has not) the object, for at most 30 s.
  bool waitForObject(const std::string& objectId, bool there) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (hasObject(objectId) != there && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return hasObject(objectId) == there;
  }

  std::string snap(const std::string& name) const { return prefix() + "/" + name; }
};

constexpr char kSoftware[] = "<WP_INSTALLED_SOFTWARE>";

TEST_F(InstalledSoftware, ListsVerifiesAndRemovesWithItsConfirmationKeepingTheUsersEdit) {
  installDemo();
  writeHostFile(installed("README"), readHost(installed("README")) + "my note\n");
  UserScript script;
  script.open("Installed Software").waitWindow("Installed Software").snapshot(snap("list.png"));
  script.menu("Verify").waitWindow("Verify VNDRL").key("Alt+F4").waitGone();
  // The line's pop-up menu; No leaves everything as it was, which Verify shows.
  script.waitWindow("Installed Software").key("Shift+F10").menu("Remove...");
  script.waitMessage("Remove the installation").snapshot(snap("confirm.png")).reply("no");
  script.waitWindow("Installed Software").key("Enter").waitWindow("Verify VNDRL").close().waitGone();
  script.waitWindow("Installed Software").key("Delete").waitMessage("Remove the installation").reply("yes");
  script.waitWindow("Removed VNDRL");
  StartedInstaller desktop = startDesktop(script);
  InstallerRun run = stopDesktopAfter(desktop, "shown \"Removed VNDRL\"");

  // The list: one line a record, its fields apart; the selection drawn.
  EXPECT_TRUE(contains(run.transcript, "text \"Installed Software\" 32776 \"VNDRL\\tC:\\\\VNDRL\\t20"))
      << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "\\tcompleted\"\n")) << run.transcript;
  Picture list;
  ASSERT_TRUE(readPng(snap("list.png"), &list));
  size_t navy = 0;
  for (uint32_t pixel : list.rgb) navy += pixel == 0x000080;
  EXPECT_GT(navy, 4000u) << "the title bar and the selected line";
  // Verify twice, the second time after No: nothing went.
  const std::string verified =
      "text \"Verify VNDRL\" 32776 \"VNDRL (completed): 4 intact, 1 changed, 0 missing; "
      "3 objects there, 0 missing\\nNot everything is as it was installed.\\n\\n";
  size_t first = run.transcript.find(verified);
  ASSERT_NE(first, std::string::npos) << run.transcript;
  EXPECT_NE(run.transcript.find(verified, first + 1), std::string::npos) << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "changed  C:\\\\VNDRL\\\\README\\n")) << run.transcript;
  // The confirmation says what goes and what stays; No is the default.
  EXPECT_TRUE(
      contains(run.transcript,
               "msgbox \"Remove VNDRL\" \"Remove the installation VNDRL from C:\\\\VNDRL?\\n\\n4 files, "
               "2 directories (once empty) and 3 desktop objects go. 1 file changed since the "
               "installation stays.\" 0x4114\n"))
      << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "reply \"Remove VNDRL\" no\n")) << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "reply \"Remove VNDRL\" yes\n")) << run.transcript;
  // Yes: the rest goes, the edit stays and the results say so.
  EXPECT_TRUE(contains(run.transcript, "kept     C:\\\\VNDRL\\\\README (changed since it was installed)"))
      << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "removed  C:\\\\VNDRL\\\\VANDREL.EXE\\n")) << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "text \"Installed Software\" 32776 \"No installation is recorded.\""))
      << run.transcript;
  EXPECT_TRUE(contains(readHost(installed("README")), "my note\n"));
  EXPECT_FALSE(hostExists(installed("VANDREL.EXE")));
  EXPECT_FALSE(hostExists(installed("DATA")));
  EXPECT_FALSE(hasObject("<WP_VNDFOLDER>"));
  EXPECT_FALSE(hasObject(kSoftware)) << "no record is left";
  EXPECT_EQ(run.errors, "");
}

TEST_F(InstalledSoftware, TheObjectComesWithTheFirstRecordAndGoesWithTheLast) {
  UserScript script;
  // The object comes once another program has installed: give it time on a busy machine.
  script.timeout(60).snapshot(snap("ready.png")).open("Installed Software").waitWindow("Installed Software");
  StartedInstaller desktop = startDesktop(script);
  ASSERT_TRUE(waitForText(snap("ready.png"), "PNG", 60));
  EXPECT_FALSE(hasObject(kSoftware)) << "nothing is recorded yet";
  // An installation by another program while the desktop runs.
  installDemo();
  EXPECT_TRUE(waitForObject(kSoftware, true));
  // The window lists the installation (which it may read only after it shows).
  ASSERT_TRUE(waitForText(desktop.transcriptPath, "\\tcompleted\"\n", 60));
  // The command forgets the record: the window's list empties and the object goes.
  EXPECT_EQ(tools::testing::runProgram("installed", {"forget", "VNDRL"}).status, 0);
  InstallerRun run =
      stopDesktopAfter(desktop, "text \"Installed Software\" 32776 \"No installation is recorded.\"");
  EXPECT_TRUE(waitForObject(kSoftware, false));
}

TEST_F(InstalledSoftware, ARefusalAndAnUnreadableRecordAreShownInABoxAndNothingIsRemoved) {
  mkdir(hostC("APP").c_str(), 0755);
  writeHostFile(hostC("APP/A"), "abc");
  writeHostFile(hostC("USER.TXT"), "abc");
  mkdir((prefix() + "/installed").c_str(), 0755);
  const std::string sha = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  writeHostFile(
      prefix() + "/installed/APP.ini",
      "[Installation]\nName=APP\nDirectory=C:\\APP\nOutcome=completed\n[Entries]\nFile=3 0.000000000 " + sha +
          " C:\\APP\\A\nFile=3 0.000000000 " + sha + " C:\\APP\\..\\USER.TXT\n");
  writeHostFile(prefix() + "/installed/BROKEN.ini", "[Installation]\nName=BROKEN\n[Entries]\nFile=1 2\n");
  UserScript script;
  script.open("Installed Software").waitWindow("Installed Software");
  script.key("Delete").waitMessage("Remove APP").reply("ok");
  script.waitWindow("Installed Software").key("Down").menu("Verify").waitMessage("line 4").reply("ok");
  script.waitWindow("Installed Software").key("Up").menu("Remove...");
  script.waitMessage("Remove APP").reply("ok").waitWindow("Installed Software").snapshot(snap("done.png"));
  StartedInstaller desktop = startDesktop(script);
  ASSERT_TRUE(waitForText(snap("done.png"), "PNG", 60));
  InstallerRun run = stopProgram(desktop, 30);
  EXPECT_TRUE(contains(run.transcript, "\"APP\\tC:\\\\APP\\t\\tcompleted\\nBROKEN\\t\\t\\tunreadable\""))
      << run.transcript;
  EXPECT_TRUE(contains(run.transcript,
                       "the record is refused, C:\\\\APP\\\\..\\\\USER.TXT is not a plain OS/2 "
                       "path: nothing is removed\" 0x4040\n"))
      << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "BROKEN.ini: line 4: a malformed File entry")) << run.transcript;
  EXPECT_FALSE(contains(run.transcript, "msgbox \"Remove APP\" \"Remove the installation")) << run.transcript;
  EXPECT_TRUE(hostExists(hostC("APP/A")));
  EXPECT_TRUE(hostExists(hostC("USER.TXT")));
}

// The installer's desktop shows the object too, and opens it nowhere but in the desktop program.
TEST_F(InstalledSoftware, AnotherProgramShowsTheObjectAndSaysWhereItOpens) {
  writeDriveMap("D: " + demoMedium() + "\n");
  ASSERT_NE(WinCreateObject("WPInstalledSoftware", "Installed Software", "OBJECTID=<WP_INSTALLED_SOFTWARE>",
                            "<WP_DESKTOP>", CO_FAILIFEXISTS),
            NULLHANDLE);
  UserScript script;
  script.waitWindow("Select Installation Directory").open("Installed Software");
  script.waitMessage("desktop program").reply("ok").waitWindow("Select Installation Directory").key("Esc");
  InstallerRun run = runScript(script, {}, demoMedium());
  EXPECT_TRUE(contains(run.transcript,
                       "msgbox \"Installed Software\" \"This object opens on the screen of the "
                       "desktop program.\" 0x4030\n"))
      << run.transcript << run.errors;
  EXPECT_FALSE(contains(run.transcript, "shown \"Installed Software\"")) << run.transcript;
  EXPECT_EQ(run.errors, "");
}

// More installations than the window shows: the keys keep the selection in
// view, the scroll bar shows where the view is and a click on its shaft
// pages, leaving the selection where it is.
TEST_F(InstalledSoftware, ManyInstallationsScrollWithTheKeysAndTheScrollBar) {
  mkdir((prefix() + "/installed").c_str(), 0755);
  for (int i = 10; i < 30; ++i)
    writeHostFile(prefix() + "/installed/APP" + std::to_string(i) + ".ini",
                  "[Installation]\nName=APP" + std::to_string(i) + "\nDirectory=C:\\APP" + std::to_string(i) +
                      "\nOutcome=completed\n[Entries]\n");
  UserScript script;
  script.open("Installed Software").waitWindow("Installed Software").key("End").snapshot(snap("end.png"));
  script.clickAt(590, 200).snapshot(
      snap("paged.png"));  // the shaft above the thumb, in the frame's coordinates
  StartedInstaller desktop = startDesktop(script);
  ASSERT_TRUE(waitForText(snap("paged.png"), "PNG", 60));
  InstallerRun run = stopProgram(desktop, 30);
  // The window at (160, 80) from the top left, 600 x 300: the bar's column, the last line's row.
  Picture end, paged;
  ASSERT_TRUE(readPng(snap("end.png"), &end));
  ASSERT_TRUE(readPng(snap("paged.png"), &paged));
  auto thumb = [](const Picture& p, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y) n += p.at(748, y) == 0xCCCCCC;
    return n;
  };
  auto selected = [](const Picture& p) {
    int n = 0;
    for (int x = 170; x < 700; ++x) n += p.at(x, 365) == 0x000080;
    return n;
  };
  EXPECT_GT(thumb(end, 265, 355), 80) << "the thumb at the bottom";
  EXPECT_EQ(thumb(end, 165, 235), 0);
  EXPECT_GT(selected(end), 400) << "the last line, selected, in view";
  EXPECT_GT(thumb(paged, 165, 255), 80) << "the thumb at the top";
  EXPECT_EQ(selected(paged), 0) << "the selection stays on the last line, out of view";
  EXPECT_TRUE(contains(run.transcript, "APP29\\tC:\\\\APP29\\t\\tcompleted\"")) << run.transcript;
}

}  // namespace
