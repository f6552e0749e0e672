// Scripts that try what the installer must refuse or must not lose.
#include <gtest/gtest.h>

#include <fstream>

#include "e2e/fixture.h"
#include "support/small_drive.h"

namespace {

class Mends : public InstallerTest {
 protected:
  // The script is refused before anything is installed: a message, then the failure.
  void ExpectRefused(const std::string& script, const std::string& messagePart) {
    medium_.Script(script);
    UserScript user;
    user.WaitMessage(messagePart).Reply("ok").WaitMessage(kFailure).Reply("ok");
    InstallerRun run = Run(user);
    EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_FALSE(Contains(run.transcript, "Select Installation Directory")) << run.transcript;
    EXPECT_FALSE(hostExists(hostC("VNDRL")));
    EXPECT_FALSE(hostExists(hostC("EVIL.EXE")));
    EXPECT_TRUE(DesktopObjects().empty());
  }
};

TEST_F(Mends, EntriesTooLongAreRefused) {
  medium_.Put("OK.DAT", "fine");
  ExpectRefused("[BASE]\nOK.DAT=\n" + std::string(64, 'N') + "=OK.DAT\n", "is too long");
  ExpectRefused("[BASE]\nOK.DAT=" + std::string(130, 'S') + "\n", "is too long");
}

TEST_F(Mends, EntriesLeavingTheDirectoryAreRefused) {
  medium_.Put("EVIL.EXE", "evil");
  for (const char* script : {"[BASE]\n..\\EVIL.EXE=EVIL.EXE\n", "[BASE]\nC:\\EVIL.EXE=EVIL.EXE\n",
                             "[BASE]\n\\EVIL.EXE=EVIL.EXE\n", "[..]\nEVIL.EXE=\n", "[C:\\]\nEVIL.EXE=\n"}) {
    ExpectRefused(script, "would install outside the installation directory");
  }
}

TEST_F(Mends, LongNameListsAreInstalledWhole) {
  // 100 sections and 100 keys of 12 characters: each list needs 1301 bytes.
  std::string script = "[BASE]\n";
  for (int i = 0; i < 100; i++) {
    std::string name = "K" + std::to_string(10000000000 + i);
    script += name + "=SOURCE.DAT\n";
  }
  for (int i = 0; i < 100; i++) script += "[S" + std::to_string(10000000000 + i) + "]\nLAST.DAT=SOURCE.DAT\n";
  medium_.Put("SOURCE.DAT", "s");
  medium_.Script(script);
  InstallerRun run = Run(AcceptDefaults(kSuccess));
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_EQ(readHostFile(Installed("K10000000099")), "s");
  EXPECT_EQ(readHostFile(Installed("S10000000099/LAST.DAT")), "s");
}

TEST_F(Mends, ExpansionOntoAFullDiskFails) {
  std::string prefixDir = prefix(), mediumDir = medium_.host();
  ASSERT_TRUE(medium_.PutCompressed("BIG.DA_", SampleText(20000, "BIG")));  // about 700 KiB expanded
  medium_.Script("[BASE]\nBIG.DAT=BIG.DA_\n");
  OS2_EXPECT_ISOLATED(runOnSmallDrive('T', 128, [&](const std::string& hostDir) -> std::string {
    std::ofstream(prefixDir + "/drives") << "D: " << mediumDir << "\nT: " << hostDir << "\n";
    UserScript script;
    script.WaitWindow("Select Installation Directory")
        .Type(1280, "T:\\VNDRL")
        .Press(1)
        .WaitMessage("would you like to create it?")
        .Reply("yes")
        .WaitMessage("Error 112 installing Vandrel for OS/2")
        .Reply("ok")
        .WaitMessage(kFailure)
        .Reply("ok");
    InstallerRun run = RunInstaller({mediumDir, {}, script.Text(), 90});
    if (run.status != 0) return "status " + std::to_string(run.status) + "\n" + run.transcript + run.errors;
    return Contains(run.transcript, kSuccess) ? "reported as installed" : "";
  }));
}

}  // namespace
