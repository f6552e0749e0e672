// A whole installation from the directory that holds setup.ini.
#include <gtest/gtest.h>

#include <regex>

#include "e2e/fixture.h"

namespace {

class HappyPath : public InstallerTest {};

TEST_F(HappyPath, InstallsFilesFoldersAndObjects) {
  const std::string program = SampleText(300, "VANDREL"), part1 = SampleText(500, "PART1");
  const std::string readme = "Vandrel for OS/2\r\n", part2 = "plain data\r\n";
  ASSERT_TRUE(medium_.PutCompressed("VANDREL.EX_", program));
  ASSERT_TRUE(medium_.PutCompressed("PART1.DA_", part1));
  medium_.Put("README", readme);
  medium_.Put("PART2.DAT", part2);
  medium_.Script(
      "[SETTINGS]\nRequiredSpace=1000\nCompression=TRUE\nDebug=1\n"
      "[BASE]\nVANDREL.EXE=VANDREL.EX_\nREADME=\n[DATA]\nPART1.DAT=PART1.DA_\nPART2.DAT=\n");
  auto size = [&](const std::string& name) {
    return std::to_string(readHostFile(medium_.host() + "/" + name).size());
  };

  InstallerRun run = Run(AcceptDefaults(kSuccess), {"/d"});

  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_EQ(readHostFile(Installed("VANDREL.EXE")), program);
  EXPECT_EQ(readHostFile(Installed("README")), readme);
  EXPECT_EQ(readHostFile(Installed("DATA/PART1.DAT")), part1);
  EXPECT_EQ(readHostFile(Installed("DATA/PART2.DAT")), part2);

  // The source dialog is never shown; the installation directory dialog offered C:\VNDRL.
  EXPECT_FALSE(Contains(run.transcript, "Select Source Directory")) << run.transcript;
  EXPECT_TRUE(Contains(run.transcript, kSuccess)) << run.transcript;

  auto objects = DesktopObjects();
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[0].className, "WPFolder");
  EXPECT_EQ(objects[0].title, "Vandrel");
  EXPECT_EQ(objects[0].objectId, "<WP_VNDFOLDER>");
  EXPECT_EQ(objects[0].location, "<WP_DESKTOP>");
  EXPECT_EQ(objects[1].title, "Vandrel");
  EXPECT_EQ(objects[1].location, "<WP_VNDFOLDER>");
  EXPECT_EQ(objects[1].setup, "EXENAME=C:\\VNDRL\\VANDREL.EXE;PROGTYPE=PM;STARTUPDIR=C:\\VNDRL");
  EXPECT_EQ(objects[2].title, "Readme");
  EXPECT_EQ(objects[2].setup, "EXENAME=C:\\OS2\\E.EXE;PROGTYPE=PM;STARTUPDIR=C:\\VNDRL;PARAMETERS=README");

  // The free space depends on the machine; everything else is fixed.
  std::string log = std::regex_replace(Log(), std::regex("\t[0-9]+ bytes are free"), "\tFREE bytes are free");
  EXPECT_EQ(log,
            "Vandrel for OS/2 Installaion - Version 1.0\r\n\r\n"
            "DosQueryPathInfo('D:\\setup.ini') = 0\r\n"
            "For '', adding 'VANDREL.EXE', size " +
                size("VANDREL.EX_") +
                " to list\r\n"
                "For '', adding 'README', size " +
                size("README") +
                " to list\r\n"
                "For 'DATA', adding 'PART1.DAT', size " +
                size("PART1.DA_") +
                " to list\r\n"
                "For 'DATA', adding 'PART2.DAT', size " +
                size("PART2.DAT") +
                " to list\r\n"
                "Need 1000 bytes.\tFREE bytes are free.\r\n"
                "DosQueryPathInfo('C:\\VNDRL') = 2\r\n"
                "Selected base path: C:\\VNDRL\r\n"
                "DosQueryPathInfo('C:\\VNDRL') = 0\r\n"
                "Copy 'D:\\VANDREL.EX_' to 'C:\\VNDRL\\VANDREL.EXE'\r\n"
                "DosQueryPathInfo('C:\\VNDRL') = 0\r\n"
                "Copy 'D:\\README' to 'C:\\VNDRL\\README'\r\n"
                "DosQueryPathInfo('C:\\VNDRL\\DATA') = 2\r\n"
                "Copy 'D:\\PART1.DA_' to 'C:\\VNDRL\\DATA\\PART1.DAT'\r\n"
                "DosQueryPathInfo('C:\\VNDRL\\DATA') = 0\r\n"
                "Copy 'D:\\PART2.DAT' to 'C:\\VNDRL\\DATA\\PART2.DAT'\r\n");
}

TEST_F(HappyPath, WithoutDebugNoLogIsWritten) {
  medium_.Put("README", "x");
  medium_.Script("[BASE]\nREADME=\n");
  InstallerRun run = Run(AcceptDefaults(kSuccess));
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_EQ(readHostFile(Installed("README")), "x");
  EXPECT_EQ(Log(), "<none>");
}

TEST_F(HappyPath, DesktopObjectFailuresAreLoggedOnly) {
  medium_.Put("README", "x");
  medium_.Script("[SETTINGS]\nDebug=1\n[BASE]\nREADME=\n");
  writeHostFile(prefix() + "/desktop", "a file where the object store's directory goes");
  InstallerRun run = Run(AcceptDefaults(kSuccess));
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_EQ(readHostFile(Installed("README")), "x");
  std::string log = Log();
  const std::regex folderError("WinCreateObject\\(Folder\\) error: 0x[0-9a-f]{8}\r\n");
  const std::regex programError("WinCreateObject\\(Program\\) error: 0x[0-9a-f]{8}\r\n");
  EXPECT_TRUE(std::regex_search(log, folderError)) << log;
  auto programErrors =
      std::distance(std::sregex_iterator(log.begin(), log.end(), programError), std::sregex_iterator());
  EXPECT_EQ(programErrors, 2) << log;
}

}  // namespace
