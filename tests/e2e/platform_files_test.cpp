// The platform's own files and descriptors are as guarded as the medium:
// what is planted at the platform's files (a link, a directory, a FIFO) is
// named on stderr and refused, never followed, truncated or waited for; a
// program started with its standard descriptors closed writes no error line
// into its files; a program started from the desktop inherits none of the
// platform's descriptors.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/fixture.h"
#include "support/xvfb.h"

namespace {

namespace fs = std::filesystem;

enum class Plant { kFifo, kLink, kDirectory };

class PlatformFiles : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    medium_.put("README", "read me\r\n");
    medium_.script("[BASE]\nREADME=\n");
  }

  // Puts `plant` at the prefix's `place`; a link points at a file of the user's.
  void plant(const std::string& place, Plant what) {
    const std::string path = prefix() + "/" + place;
    fs::create_directories(fs::path(path).parent_path());
    fs::remove_all(path);
    switch (what) {
      case Plant::kFifo:
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
        break;
      case Plant::kLink:
        fs::create_symlink(victim(), path);
        break;
      case Plant::kDirectory:
        fs::create_directory(path);
        break;
    }
  }
  std::string victim() const { return prefix() + "/victim"; }

  InstallerRun install(std::vector<std::string> wrapper = {}, std::vector<std::string> args = {}) {
    InstallerOptions options;
    options.hostDirectory = medium_.host();
    options.args = std::move(args);
    options.script = acceptDefaults(kSuccess).text();
    options.timeLimitSeconds = 30;  // a start that waits on a FIFO never ends by itself
    options.wrapper = std::move(wrapper);
    return runInstaller(options);
  }
};

TEST_F(PlatformFiles, WhatIsPlantedAtThePlatformsFilesIsNamedAndRefused) {
  struct Case {
    std::string place;
    Plant what;
    std::string named;  // in the one line on stderr, after the file's path
    bool installs;      // false: the program ends at once with status 1, showing nothing
  } cases[] = {
      {"desktop/.lock", Plant::kLink, " is a symbolic link, not a lock file", true},
      {"desktop/.lock", Plant::kDirectory, " is a directory, not a lock file", true},
      {"desktop/.lock", Plant::kFifo, " is a FIFO, not a lock file", true},
      {"run/tasklist/.lock", Plant::kLink, " is a symbolic link, not a lock file", false},
      {"run/tasklist/.lock", Plant::kDirectory, " is a directory, not a lock file", false},
      {"run/tasklist/.claim", Plant::kFifo, " is a FIFO, not a lock file", false},
      {"run/tasklist/.claim", Plant::kLink, " is a symbolic link, not a lock file", false},
      {"run/temporaries/1-1", Plant::kFifo, " is a FIFO, not a regular file: skipped", true},
      {"drives", Plant::kFifo, " is a FIFO, not a regular file: no drives but C: and Z:", true},
      {"desktop/objects.ini", Plant::kFifo, " is a FIFO, not a regular file", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.place);
    writeHostFile(victim(), "precious");
    fs::remove_all(installed(""));
    fs::remove_all(prefix() + "/desktop");
    plant(c.place, c.what);
    InstallerRun run = install();
    fs::remove_all(prefix() + "/" + c.place);
    EXPECT_FALSE(run.timedOut) << run.transcript;
    EXPECT_EQ(readHostFile(victim()), "precious");
    EXPECT_TRUE(contains(run.errors, prefix() + "/" + c.place + c.named)) << run.errors;
    if (c.installs) {
      EXPECT_EQ(run.status, 0) << run.errors;
      EXPECT_TRUE(contains(run.transcript, shown(kSuccess))) << run.transcript;
      EXPECT_EQ(readHostFile(installed("README")), "read me\r\n");
    } else {
      EXPECT_EQ(run.status, 1) << run.errors;
      EXPECT_FALSE(contains(run.transcript, "Installation")) << run.transcript;
    }
  }
}

// Started with stderr closed, the program's next file would get descriptor 2
// and every error and trace line after it: its transcript, here.
TEST_F(PlatformFiles, AProgramStartedWithoutStderrWritesNoErrorLineIntoItsFiles) {
  const std::string transcript = prefix() + "/transcript";
  setenv("OS2_DEBUG", "dos", 1);
  InstallerRun run = install(
      {"/usr/bin/env", "OS2_TRANSCRIPT=" + transcript, "/bin/sh", "-c", "exec \"$@\" 2>&-", "sh"}, {"/d"});
  unsetenv("OS2_DEBUG");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(contains(readHostFile(transcript), shown(kSuccess))) << readHostFile(transcript);
  EXPECT_FALSE(contains(readHostFile(transcript), "os2 dos [")) << readHostFile(transcript);
  EXPECT_FALSE(contains(setupLog(), "os2 dos [")) << setupLog();
}

// What is wrong with the prefix is named at start, on stderr; the boxes stay
// as they are (an unmapped drive is still "Error 15 reading drive E:").
TEST_F(PlatformFiles, StartUpErrorsNameWhatIsWrong) {
  const std::string plainFile = prefix() + "/plain";
  writeHostFile(plainFile, "not a prefix");
  UserScript cancel;
  cancel.waitWindow("Select Installation Directory").press(2);
  UserScript unmapped;
  unmapped.waitWindow("Select Installation Directory").type(1280, "E:\\VNDRL").press(1);
  unmapped.waitMessage("Error 15 reading drive E:")
      .reply("ok")
      .waitWindow("Select Installation Directory")
      .press(2);
  struct Case {
    std::string drives;  // the drive map's content
    std::vector<std::string> wrapper;
    const UserScript& script;
    std::string named;
  } cases[] = {
      {"",
       {"/usr/bin/env", "OS2_PREFIX=" + plainFile},
       cancel,
       "OS/2: the prefix " + plainFile + " (OS2_PREFIX) is a file, not a directory: no drive C:"},
      {"# the medium\nD /nowhere\n",
       {},
       cancel,
       "OS/2: " + prefix() +
           "/drives line 2: \"D /nowhere\" is not a drive line (\"D: /host/dir\"): ignored"},
      {"C: /elsewhere\n", {}, cancel, "line 1: \"C: /elsewhere\" is ignored: C: is the prefix's drive_c"},
      {"D: relative/dir\n",
       {},
       cancel,
       "line 1: \"D: relative/dir\" names no absolute host directory: ignored"},
      {"", {}, unmapped, "OS/2: drive E: is not mapped (" + prefix() + "/drives gives no directory for it)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    writeDriveMap(c.drives);
    InstallerOptions options;
    options.hostDirectory = medium_.host();
    options.script = c.script.text();
    options.wrapper = c.wrapper;
    options.timeLimitSeconds = 30;
    InstallerRun run = runInstaller(options);
    EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
    EXPECT_TRUE(contains(run.errors, c.named)) << run.errors;
  }
}

// On a real X server: a FIFO at the font cache, which only a program that
// opens a display reads; a program started from a desktop object, which
// inherits none of the desktop's descriptors (its transcript, the X11
// driver's internal pipe, the task list's socket).
class PlatformFilesX11 : public PlatformFiles {
 protected:
  void SetUp() override {
    PlatformFiles::SetUp();
    std::string why;
    if (!xvfb_.start("1024x768x24", &why)) GTEST_SKIP() << "no X server for the X11 tests: " << why;
  }
  Xvfb xvfb_;
};

TEST_F(PlatformFilesX11, AFifoAtTheFontCacheIsNamedAndTheInstallationGoesOn) {
  setenv("XDG_CACHE_HOME", (prefix() + "/cache").c_str(), 1);
  plant("cache/vandrel_os2/fonts", Plant::kFifo);
  InstallerOptions options;
  options.hostDirectory = medium_.host();
  options.script = acceptDefaults(kSuccess).text();
  options.x11Display = xvfb_.display();
  options.timeLimitSeconds = 30;
  InstallerRun run = runInstaller(options);
  unsetenv("XDG_CACHE_HOME");
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(contains(run.transcript, shown(kSuccess))) << run.transcript;
  EXPECT_TRUE(
      contains(run.errors, prefix() + "/cache/vandrel_os2/fonts is a FIFO, not a regular file: not used"))
      << run.errors;
}

TEST_F(PlatformFilesX11, AProgramStartedFromTheDesktopInheritsNoDescriptorOfIt) {
  fs::create_directories(hostC("APP"));
  fs::create_directories(prefix() + "/desktop");
  // ls, in the program's place, lists what the program was given.
  writeHostFile(hostC("APP/FDS.EXE"), "#!/bin/sh\nexec ls -l /proc/self/fd > \"$1\"\n");
  writeHostFile(prefix() + "/desktop/objects.ini",
                "[Store]\nNextHandle=8\n\n[0x00020002]\nClass=WPProgram\nTitle=Fds\nLocation=<WP_DESKTOP>\n"
                "Setup.EXENAME=C:\\APP\\FDS.EXE\nSetup.STARTUPDIR=C:\\APP\nSetup.PARAMETERS=FDS.TXT\n");
  UserScript script;
  script.open("Fds");
  InstallerOptions options;
  options.program = toolPath("desktop");
  options.hostDirectory = prefix();
  options.script = script.text();
  options.x11Display = xvfb_.display();
  StartedInstaller desktop = startInstaller(options);
  const bool listed = waitForText(hostC("APP/FDS.TXT"), "0 ->", 30);
  InstallerRun run = stopProgram(desktop, 30);
  ASSERT_TRUE(listed) << run.transcript << run.errors;
  // 0, 1 and 2, and the listing's own descriptor of /proc; nothing else.
  std::istringstream listing(readHostFile(hostC("APP/FDS.TXT")));
  for (std::string line; std::getline(listing, line);) {
    const size_t arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;
    const size_t number = line.rfind(' ', arrow - 1);
    const int fd = std::atoi(line.c_str() + number + 1);
    if (fd > 2) {
      EXPECT_EQ(line.compare(arrow + 4, 6, "/proc/"), 0) << line;
    }
  }
}

}  // namespace
