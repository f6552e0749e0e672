// A whole installation from the directory that holds setup.ini.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "e2e/fixture.h"

namespace {

// The log with the machine-dependent count of "\t<digits> bytes are free" replaced by FREE.
std::string maskFreeBytes(std::string log) {
  const std::string tail = " bytes are free";
  // The replacement lies after the tab, so the next search can go on from tab + 1 although the
  // log's length has changed.
  for (size_t tab = log.find('\t'); tab != std::string::npos; tab = log.find('\t', tab + 1)) {
    size_t end = tab + 1;
    while (end < log.size() && isdigit(static_cast<unsigned char>(log[end]))) end++;
    // At least one digit is required, so a tab followed directly by the text stays as it is.
    // "\t52428 bytes are free" becomes "\tFREE bytes are free".
    if (end > tab + 1 && log.compare(end, tail.size(), tail) == 0)
      log.replace(tab + 1, end - tab - 1, "FREE");
  }
  return log;
}

// How many records "<lead>0x" + eight lower-case hexadecimal digits + CR LF the log holds.
int countErrorRecords(const std::string& log, const std::string& lead) {
  int count = 0;
  for (size_t at = log.find(lead + "0x"); at != std::string::npos; at = log.find(lead + "0x", at + 1)) {
    // Skips the lead and the "0x", to the first of the eight digits.
    size_t digits = at + lead.size() + 2;
    // The length is checked first because compare throws when its start lies past the end. Ten
    // characters are needed: eight digits, CR and LF.
    bool hex = log.size() >= digits + 10 && log.compare(digits + 8, 2, "\r\n") == 0;
    // Stops at the first character that does not fit. "0x0000000a" counts, "0x0000000A" does not.
    for (size_t i = digits; hex && i < digits + 8; i++)
      hex = isxdigit(static_cast<unsigned char>(log[i])) && !isupper(static_cast<unsigned char>(log[i]));
    count += hex ? 1 : 0;
  }
  return count;
}

class HappyPath : public InstallerTest {};

TEST_F(HappyPath, InstallsFilesFoldersAndObjects) {
  const std::string program = sampleText(300, "VANDREL"), part1 = sampleText(500, "PART1");
  const std::string readme = "Vandrel for OS/2\r\n", part2 = "plain data\r\n";
  ASSERT_TRUE(medium_.putCompressed("VANDREL.EX_", program));
  ASSERT_TRUE(medium_.putCompressed("PART1.DA_", part1));
  medium_.put("README", readme);
  medium_.put("PART2.DAT", part2);
  // An entry reads target=source, and an empty source means the same name. [BASE] fills the
  // installation directory itself, while [DATA] names a subdirectory of it.
  medium_.script(
      "[SETTINGS]\nRequiredSpace=1000\nCompression=TRUE\nDebug=1\n"
      "[BASE]\nVANDREL.EXE=VANDREL.EX_\nREADME=\n[DATA]\nPART1.DAT=PART1.DA_\nPART2.DAT=\n");
  // The log gives the size of the file on the medium, compressed or not. It is read from there
  // because the compressor decides it.
  auto size = [&](const std::string& name) {
    return std::to_string(readHostFile(medium_.host() + "/" + name).size());
  };

  InstallerRun run = runScript(acceptDefaults(kSuccess), {"/d"});

  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  // Compared with the text before compression, so this also shows that the file was expanded and
  // not merely copied.
  EXPECT_EQ(readHostFile(installed("VANDREL.EXE")), program);
  EXPECT_EQ(readHostFile(installed("README")), readme);
  EXPECT_EQ(readHostFile(installed("DATA/PART1.DAT")), part1);
  EXPECT_EQ(readHostFile(installed("DATA/PART2.DAT")), part2);

  // The source dialog is never shown; the installation directory dialog offered C:\VNDRL.
  EXPECT_FALSE(contains(run.transcript, "Select Source Directory")) << run.transcript;
  EXPECT_TRUE(contains(run.transcript, kSuccess)) << run.transcript;

  auto objects = desktopObjects();
  // Fatal, because the lines below index the three objects. They come in the store's order:
  // folder, program, readme.
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[0].className, "WPFolder");
  EXPECT_EQ(objects[0].title, "Vandrel");
  EXPECT_EQ(objects[0].objectId, "<WP_VNDFOLDER>");
  EXPECT_EQ(objects[0].location, "<WP_DESKTOP>");
  EXPECT_EQ(objects[1].title, "Vandrel");
  // The program's location is the folder's object ID, which is what places it inside the folder.
  EXPECT_EQ(objects[1].location, "<WP_VNDFOLDER>");
  EXPECT_EQ(objects[1].setup, "EXENAME=C:\\VNDRL\\VANDREL.EXE;PROGTYPE=PM;STARTUPDIR=C:\\VNDRL");
  EXPECT_EQ(objects[2].title, "Readme");
  EXPECT_EQ(objects[2].setup, "EXENAME=C:\\OS2\\E.EXE;PROGTYPE=PM;STARTUPDIR=C:\\VNDRL;PARAMETERS=README");

  // The free space depends on the machine; everything else is fixed.
  std::string log = maskFreeBytes(setupLog());
  // Compared byte for byte, so the order of the steps counts too. A query result of 2 means the
  // path was not found: C:\VNDRL gives 2 before it is created and 0 after, and DATA gives 2 for
  // PART1.DAT but 0 for PART2.DAT, since the directory exists by then.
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
  medium_.put("README", "x");
  medium_.script("[BASE]\nREADME=\n");
  InstallerRun run = runScript(acceptDefaults(kSuccess));
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_EQ(readHostFile(installed("README")), "x");
  EXPECT_EQ(setupLog(), "<none>");
}

TEST_F(HappyPath, DesktopObjectFailuresAreLoggedOnly) {
  medium_.put("README", "x");
  // Debug=1 alone turns the log on here; the run gets no /d.
  medium_.script("[SETTINGS]\nDebug=1\n[BASE]\nREADME=\n");
  // A plain file at this path keeps the store's directory from being created, so each object fails
  // while the file copy is unaffected.
  writeHostFile(prefix() + "/desktop", "a file where the object store's directory goes");
  InstallerRun run = runScript(acceptDefaults(kSuccess));
  EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
  EXPECT_EQ(readHostFile(installed("README")), "x");
  std::string log = setupLog();
  // One record for the folder and two for the programs: a failed folder does not stop the attempts
  // that follow. The run still ends with the success message and status 0.
  EXPECT_EQ(countErrorRecords(log, "WinCreateObject(Folder) error: "), 1) << log;
  EXPECT_EQ(countErrorRecords(log, "WinCreateObject(Program) error: "), 2) << log;
}

}  // namespace
