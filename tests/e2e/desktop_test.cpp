// The desktop after an installation, as a person sees and uses it: the
// desktop viewer in the installer's prefix, headless, with a scripted user.
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "e2e/fixture.h"
#include "os2/wp.h"
#include "tests/os2/gpi/bitmap_bytes.h"

namespace {

// A snapshot, row 0 at the top.
struct Picture {
  png_uint_32 width = 0, height = 0;
  // Three bytes a pixel, rows without gaps: in a picture 640 wide, pixel x 2, y 1 starts at (640 +
  // 2) * 3 = 1926.
  std::vector<png_byte> rgb;

  bool read(const std::string& path) {
    png_image image{};
    // libpng's simplified reader wants a zeroed structure with its version set before the first
    // call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Has to stand between the two read calls: the first one fills in the file's own format, and
    // the size computed below depends on the format set here. The second call then converts to it.
    image.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(image));
    width = image.width;
    height = image.height;
    return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
  }
  // Pixels in the rectangle (from the top left) for which `is` holds.
  int count(png_uint_32 x0, png_uint_32 y0, png_uint_32 x1, png_uint_32 y1,
            const std::function<bool(int r, int g, int b)>& is) const {
    int n = 0;
    // The right and bottom edges are exclusive and cut to the picture, so a rectangle outside it
    // counts 0 instead of reading past the end of rgb.
    for (png_uint_32 y = y0; y < std::min(y1, height); ++y)
      for (png_uint_32 x = x0; x < std::min(x1, width); ++x) {
        const png_byte* p = &rgb[(size_t(y) * width + x) * 3];
        n += is(p[0], p[1], p[2]);
      }
    return n;
  }
  int countAll(const std::function<bool(int r, int g, int b)>& is) const {
    return count(0, 0, width, height, is);
  }
};

bool yellow(int r, int g, int b) { return r == 255 && g == 255 && b == 0; }
bool white(int r, int g, int b) { return r == 255 && g == 255 && b == 255; }
bool silver(int r, int g, int b) { return r == 192 && g == 192 && b == 192; }
bool blue(int r, int g, int b) { return r == 0 && g == 0 && b == 255; }
bool dark(int r, int g, int b) { return r < 96 && g < 96 && b < 96; }

// Without the variable the path is relative, build/bin/../media/demo, and holds only when the test
// is started in the directory above build.
std::string demoMedium() {
  const char* bin = std::getenv("OS2_TEST_BIN_DIR");
  return std::string(bin ? bin : "build/bin") + "/../media/demo";
}

std::string sourceFile(const std::string& relative) {
  const char* source = std::getenv("OS2_TEST_SOURCE_DIR");
  return readHost(std::string(source ? source : ".") + "/" + relative);
}

class DesktopTest : public InstallerTest {
 protected:
  std::string snap(const std::string& name) const { return prefix() + "/" + name; }

  // Waits until the script has written the snapshot; the viewer ended and its output shown when it does not.
  bool waitForSnapshot(const StartedInstaller& started, const std::string& name) {
    // A PNG file has the letters PNG in its signature, so the wait for text serves for pictures
    // too.
    if (waitForText(snap(name), "PNG", 60)) return true;
    InstallerRun run = stopProgram(started, 30);
    // Records the failure without leaving the test; the callers put the false result into
    // ASSERT_TRUE to end it there.
    ADD_FAILURE() << "no snapshot " << name << "\n" << run.transcript << run.errors;
    return false;
  }

  void installDemo() {
    // Written before the installer runs, so that D: already leads to the demo medium.
    writeDriveMap("D: " + demoMedium() + "\n");
    InstallerRun run = runScript(acceptDefaults(kSuccess), {}, demoMedium());
    ASSERT_EQ(run.status, 0) << run.errors;
  }
};

TEST_F(DesktopTest, TheDemoInstallationShowsItsFolderThatOpensItsProgramsAndReadme) {
  installDemo();
  UserScript script;
  script.snapshot(snap("desktop.png"));
  script.open("Vandrel").waitWindow("Vandrel").snapshot(snap("folder.png"));
  // The keyboard: the first arrow selects the first icon, the next one the README's.
  script.key("Right").key("Right").key("Enter").waitWindow("README").snapshot(snap("readme.png"));
  script.key("Alt+F4").waitGone();
  script.waitWindow("Vandrel").open("Vandrel").close().waitGone().snapshot(snap("done.png"));
  StartedInstaller viewer = startDesktop(script);
  InstallerRun run = stopDesktopAfter(viewer, "destroyed \"Vandrel\"");

  // The folder on the desktop: its icon at the top left, its title in white under it.
  Picture desktop, folder, readme;
  ASSERT_TRUE(desktop.read(snap("desktop.png")));
  EXPECT_GT(desktop.count(0, 0, 110, 50, yellow), 300);
  EXPECT_GT(desktop.count(0, 45, 110, 70, white), 20);
  EXPECT_EQ(desktop.countAll(silver), 0);
  // The folder window: the program's icon (a grey window) and the system
  // editor's (a sheet with blue lines of writing), each its own.
  ASSERT_TRUE(folder.read(snap("folder.png")));
  EXPECT_GT(folder.countAll(silver), 100);
  EXPECT_GT(folder.countAll(blue), 40);
  EXPECT_EQ(desktop.countAll(blue), 0);
  EXPECT_TRUE(contains(run.transcript, "shown \"Vandrel\"\ntext \"Vandrel\" 32776 \"Vandrel\\nReadme\"\n"))
      << run.transcript;
  // The README in the viewer: its lines on the screen and in the transcript.
  ASSERT_TRUE(readme.read(snap("readme.png")));
  EXPECT_GT(readme.countAll(dark) - folder.countAll(dark), 1500);
  std::string text = sourceFile("media/demo/files/README");
  std::istringstream lines(text);
  std::string first, second, third;
  std::getline(lines, first);
  std::getline(lines, second);
  std::getline(lines, third);
  EXPECT_TRUE(contains(run.transcript, "shown \"README\"\ntext \"README\" 32776 \"" +
                                           shown(first + "\n" + second + "\n" + third + "\n")))
      << run.transcript;
  EXPECT_TRUE(contains(run.transcript, "destroyed \"README\"\n")) << run.transcript;

  // The application ran once, in its start-up directory.
  ASSERT_TRUE(waitForText(installed("VANDREL.LOG"), "\n", 30));
  EXPECT_EQ(readHost(installed("VANDREL.LOG")), "Vandrel for OS/2 ran in " + hostC("VNDRL") + "\n");
  EXPECT_EQ(run.errors, "");
}

bool colour(int r, int g, int b, uint32_t rgb) { return uint32_t(r << 16 | g << 8 | b) == rgb; }
bool grey(int r, int g, int b) { return colour(r, g, b, 0x808080); }
bool black(int r, int g, int b) { return colour(r, g, b, 0x000000); }
bool face(int r, int g, int b) { return colour(r, g, b, 0xCCCCCC); }
bool desktopColour(int r, int g, int b) { return colour(r, g, b, 0x008080); }

// The shell's windows as PM and the Workplace Shell show them: a sizing
// border, minimise and maximise buttons, the object's icon in the title bar;
// the object in use while its window is open; the viewer's scroll bar with
// its arrows.
TEST_F(DesktopTest, FolderAndViewerWindowsHaveTheirFramesIconsAndInUseEmphasis) {
  installDemo();
  UserScript script;
  script.open("Vandrel").waitWindow("Vandrel").snapshot(snap("folder.png"));
  script.key("Right").key("Right").key("Enter").waitWindow("README").snapshot(snap("readme.png"));
  script.key("Alt+F9").snapshot(snap("minimised.png"));  // Minimize is there for it
  script.restore().key("Alt+F4").waitGone().snapshot(snap("closed.png"));
  StartedInstaller viewer = startDesktop(script);
  ASSERT_TRUE(waitForSnapshot(viewer, "closed.png"));
  InstallerRun run = stopProgram(viewer, 30);
  EXPECT_EQ(run.errors, "");

  // The folder's frame: 420 x 260 at (160, 80) from the top left, a 4-pixel
  // sizing border, a title bar of 21 pixels.
  Picture folder, readme, minimised, closed;
  ASSERT_TRUE(folder.read(snap("folder.png")));
  const unsigned left = 160, top = 80, right = 580, bottom = 340, border = 4, bar = 21;
  EXPECT_EQ(folder.count(left, top, left + 1, bottom, white), int(bottom - top - 1)) << "lit outer edge";
  EXPECT_GT(folder.count(left + border - 1, top + border + bar, left + border, bottom - border, grey), 200)
      << "the sunken inner edge";
  EXPECT_GT(folder.count(left + border, top + border, left + border + bar, top + border + bar, yellow), 20)
      << "the folder's icon in the title bar";
  const unsigned maxLeft = right - border - bar, minLeft = maxLeft - bar;
  EXPECT_GT(folder.count(maxLeft, top + border, right - border, top + border + bar, black), 30) << "maximise";
  EXPECT_GT(folder.count(minLeft, top + border, maxLeft, top + border + bar, black), 3) << "minimise";

  // The viewer, the next window down and right (at (184, 104), 380 high),
  // wider than its least 560 so that the README's longest line shows whole:
  // the scroll bar's arrow buttons in the face colour with black arrows,
  // the shaft dark below the thumb.
  ASSERT_TRUE(readme.read(snap("readme.png")));
  const unsigned clientTop = 104 + border + bar;
  unsigned viewerRight = readme.width;  // the frame's right edge, where the desktop ends
  while (viewerRight > 0 &&
         readme.count(viewerRight - 1, clientTop + 8, viewerRight, clientTop + 9, desktopColour) == 1)
    --viewerRight;
  EXPECT_GT(viewerRight, 184u + 560u) << "the viewer is as wide as the README's longest line";
  const unsigned barLeft = viewerRight - border - 16;
  EXPECT_GT(readme.count(barLeft, clientTop, barLeft + 16, clientTop + 16, black), 6) << "the up arrow";
  EXPECT_GT(readme.count(barLeft, clientTop, barLeft + 16, clientTop + 16, face), 60) << "its button";
  EXPECT_GT(readme.count(barLeft, 480 - 16, barLeft + 16, 480, black), 6) << "the down arrow";
  EXPECT_GT(readme.count(barLeft, clientTop + 16, barLeft + 16, 480 - 16, grey), 16 * 60) << "the shaft";

  // While the README is open its object is in use: hatched behind its icon
  // in the folder; closed, the hatching goes.
  ASSERT_TRUE(minimised.read(snap("minimised.png")));
  ASSERT_TRUE(closed.read(snap("closed.png")));
  auto greyInFolder = [&](const Picture& p) {
    return p.count(left + border, top + border + bar, right - border, bottom - border, grey);
  };
  EXPECT_GT(greyInFolder(minimised), greyInFolder(folder) + 100);
  EXPECT_EQ(greyInFolder(closed), greyInFolder(folder));
  EXPECT_GT(minimised.count(0, 768 - 80, 110, 768, yellow), 10)
      << "the minimised viewer shows the editor's icon";
}

TEST_F(DesktopTest, AnObjectCreatedByAnotherProcessAppears) {
  UserScript script;
  // The snapshot marks the viewer as running. The object opened next does not exist yet at that
  // point, so the viewer has to notice it while running.
  script.snapshot(snap("ready.png")).open("Made later").waitWindow("Made later");
  StartedInstaller viewer = startDesktop(script);
  ASSERT_TRUE(waitForSnapshot(viewer, "ready.png"));
  // Runs in the test's own process, which is the other process as the viewer sees it.
  // CO_FAILIFEXISTS gives a null handle if the ID is already taken.
  ASSERT_NE(WinCreateObject("WPFolder", "Made later", "OBJECTID=<WP_LATER>", "<WP_DESKTOP>", CO_FAILIFEXISTS),
            NULLHANDLE);
  stopDesktopAfter(viewer, "shown \"Made later\"");
}

TEST_F(DesktopTest, BadObjectsAreNamedOnceAndTheRestWorks) {
  std::filesystem::create_directories(hostC("OLD"));
  std::filesystem::create_directories(prefix() + "/desktop");
  writeHostFile(hostC("OLD/OLD.EXE"), std::string("MZ") + std::string(200, '\0'));
  writeHostFile(hostC("OLD/NOTICON.ICO"), "this is no icon\n");
  // 64 headers sharing one mask: 4 M pixels from 19 KiB.
  const gpitest::Bytes bomb = gpitest::iconArray(64, 256);
  writeHostFile(hostC("OLD/BOMB.ICO"), std::string(bomb.begin(), bomb.end()));
  writeHostFile(hostC("OLD/NOTES.TXT"),
                "first line\r\nsecond\tline\r\n\x1A"
                "after the end\r\n");
  auto object = [](const char* handle, const char* cls, const char* title, const char* id,
                   const char* location, const char* setup) {
    return std::string("\n[") + handle + "]\nClass=" + cls + "\nTitle=" + title + "\nObjectID=" + id +
           "\nLocation=" + location + "\n" + setup;
  };
  std::string store = "[Store]\nNextHandle=32\n";
  store += object("0x00030001", "WPDesktop", "Desktop", "<WP_DESKTOP>", "", "");
  store += object("0x00030002", "WPFolder", "Good", "<GOOD>", "<WP_DESKTOP>", "");
  store += object("0x00020003", "WPShredder", "Shredder", "", "<WP_DESKTOP>", "");
  store += object("0x00030004", "WPFolder", "Ouroboros", "<SELF>", "<SELF>", "");
  store += object("0x00030005", "WPFolder", "Ping", "<PING>", "<PONG>", "");
  store += object("0x00030006", "WPFolder", "Pong", "<PONG>", "<PING>", "");
  store += object("0x00030007", "WPFolder", "Inside the loop", "<IN>", "<PING>", "");
  store += object("0x00020008", "WPProgram", "Ghost", "", "<WP_DESKTOP>",
                  "Setup.EXENAME=C:\\NOWHERE\\GHOST.EXE\n");
  store += object("0x00020009", "WPProgram", "Old", "", "<GOOD>", "Setup.EXENAME=C:\\OLD\\OLD.EXE\n");
  store += object("0x0002000A", "WPProgram", "Painted", "", "<WP_DESKTOP>",
                  "Setup.EXENAME=C:\\OLD\\OLD.EXE\nSetup.ICON=C:\\OLD\\NOTICON.ICO\n");
  store += object("0x0002000B", "WPProgram", "Lost icon", "", "<WP_DESKTOP>",
                  "Setup.EXENAME=C:\\OLD\\OLD.EXE\nSetup.ICON=C:\\OLD\\NONE.ICO\n");
  store += object("0x0002000C", "WPProgram", "Notes", "", "<GOOD>",
                  "Setup.EXENAME=C:\\OS2\\E.EXE\nSetup.PARAMETERS=C:\\OLD\\NOTES.TXT\n");
  store += object("0x0002000D", "WPProgram", "No notes", "", "<GOOD>",
                  "Setup.EXENAME=C:\\OS2\\E.EXE\nSetup.PARAMETERS=C:\\OLD\\NONE.TXT\n");
  store += object("0x0002000E", "WPProgram", "Bomb", "", "<WP_DESKTOP>",
                  "Setup.EXENAME=C:\\OLD\\OLD.EXE\nSetup.ICON=C:\\OLD\\BOMB.ICO\n");
  // Line ends and escape sequences from the store reach no terminal.
  store += object("0x0002000F", "WPShredder", "Forged%0Adesktop: object 0x0002000E \"Bomb\": ok\x1B[2J", "",
                  "<WP_DESKTOP>", "");
  writeHostFile(prefix() + "/desktop/objects.ini", store);

  UserScript script;
  script.open("Ghost").waitMessage("cannot be found").reply("ok");
  script.open("Painted").waitMessage("cannot run on this system").reply("ok");
  script.open("Good").waitWindow("Good").open("Old").waitMessage("cannot run on this system").reply("ok");
  script.waitWindow("Good").open("Notes").waitWindow("NOTES.TXT").key("Alt+F4").waitGone();
  script.waitWindow("Good").open("No notes").waitMessage("cannot be opened").reply("ok");
  // A change of the store reads it again: nothing is named twice.
  script.snapshot(snap("ready.png")).open("Made later").waitWindow("Made later");
  StartedInstaller viewer = startDesktop(script);
  ASSERT_TRUE(waitForSnapshot(viewer, "ready.png"));
  ASSERT_NE(WinCreateObject("WPFolder", "Made later", "OBJECTID=<WP_LATER>", "<WP_DESKTOP>", CO_FAILIFEXISTS),
            NULLHANDLE);
  InstallerRun run = stopDesktopAfter(viewer, "shown \"Made later\"");

  EXPECT_TRUE(contains(run.transcript, "text \"NOTES.TXT\" 32776 \"first line\\nsecond  line\"\n"))
      << run.transcript;
  for (const char* bad :
       {"0x00020003 \"Shredder\": unknown class WPShredder",
        "0x00030004 \"Ouroboros\": a folder inside itself", "0x00030005 \"Ping\": inside a loop of folders",
        "0x00030006 \"Pong\": inside a loop", "0x00030007 \"Inside the loop\": inside a loop",
        "0x00020008 \"Ghost\": program C:\\NOWHERE\\GHOST.EXE not found",
        "0x0002000A \"Painted\": C:\\OLD\\NOTICON.ICO is not an icon",
        "0x0002000B \"Lost icon\": cannot read the icon C:\\OLD\\NONE.ICO",
        "0x0002000E \"Bomb\": C:\\OLD\\BOMB.ICO is not an icon (icon: images of more than 1048576 pixels)",
        "0x0002000F \"Forged\\ndesktop: object 0x0002000E \"\"Bomb\"\": ok\\x1B[2J\": unknown class "
        "WPShredder"}) {
    std::string line = std::string("desktop: object ") + bad;
    size_t at = run.errors.find(line);
    EXPECT_NE(at, std::string::npos) << line << "\n" << run.errors;
    EXPECT_EQ(run.errors.find(line, at + 1), std::string::npos) << "twice: " << line << "\n" << run.errors;
  }
  size_t named = 0;  // lines that start so; a forged one would be one more
  std::istringstream lines(run.errors);
  for (std::string line; std::getline(lines, line);) named += line.rfind("desktop: object", 0) == 0;
  EXPECT_EQ(named, 10u) << run.errors;
  EXPECT_EQ(run.errors.find('\x1B'), std::string::npos) << run.errors;
}

TEST_F(DesktopTest, HostProgramsStartInTheirDirectoryWithTheirWordsAndNoShell) {
  std::filesystem::create_directories(hostC("APP/WORK"));
  std::filesystem::create_directories(prefix() + "/desktop");
  // A shell script under an EXE name: it writes its directory and each argument, every one
  // followed by a bar, into the file that its first argument names. That name is relative, so the
  // file lands in the working directory.
  writeHostFile(hostC("APP/ARGS.EXE"), "#!/bin/sh\nprintf '%s|' \"$PWD\" \"$@\" > \"$1\"\n");
  // The interpreter does not exist, so the file is there but starting it fails.
  writeHostFile(hostC("APP/BROKEN.EXE"), "#!/nonexistent/interpreter\n");
  writeHostFile(hostC("APP/V.ICO"), sourceFile("install/resources/vandrel.ico"));
  std::string store = "[Store]\nNextHandle=8\n";
  store +=
      "\n[0x00020002]\nClass=WPProgram\nTitle=Args\nLocation=<WP_DESKTOP>\n"
      "Setup.EXENAME=C:\\APP\\ARGS.EXE\nSetup.STARTUPDIR=C:\\APP\\WORK\n"
      "Setup.PARAMETERS=OUT.TXT \"two words\" $(touch x);\nSetup.ICON=C:\\APP\\V.ICO\n";
  store +=
      "\n[0x00020003]\nClass=WPProgram\nTitle=Broken\nLocation=<WP_DESKTOP>\n"
      "Setup.EXENAME=C:\\APP\\BROKEN.EXE\n";
  writeHostFile(prefix() + "/desktop/objects.ini", store);

  UserScript script;
  // Taken before any box or window opens, so nothing covers the two icons.
  script.snapshot(snap("icons.png"))
      .open("Broken")
      .waitMessage("could not be started")
      .reply("ok")
      .open("Args")
      .snapshot(snap("ready.png"));
  StartedInstaller viewer = startDesktop(script);
  ASSERT_TRUE(waitForSnapshot(viewer, "ready.png"));
  ASSERT_TRUE(waitForText(hostC("APP/WORK/OUT.TXT"), "|", 30));
  InstallerRun run = stopProgram(viewer, 30);
  // Quotes hold two words together, while the blank in $(touch x); parts it into two plain
  // arguments. A shell would have run it as a command.
  EXPECT_EQ(readHost(hostC("APP/WORK/OUT.TXT")), hostC("APP/WORK") + "|OUT.TXT|two words|$(touch|x);|");
  // The first icon is the one ICON= names (a navy disc with a yellow V), the second the built-in one.
  Picture icons;
  ASSERT_TRUE(icons.read(snap("icons.png")));
  auto navy = [](int r, int g, int b) { return r == 0 && g == 0 && b == 128; };
  // The two rectangles are of one size and 96 pixels apart, one for each icon. No silver in the
  // first means that the built-in icon, which has silver, was not drawn there.
  EXPECT_GT(icons.count(30, 8, 80, 48, navy), 200);
  EXPECT_GT(icons.count(30, 8, 80, 48, yellow), 20);
  EXPECT_EQ(icons.count(30, 8, 80, 48, silver), 0);
  EXPECT_GT(icons.count(126, 8, 176, 48, silver), 100);
  // The file that touch would have made in the working directory, had a shell seen the parameters.
  EXPECT_FALSE(hostExists(hostC("APP/WORK/x")));
  // The expected text stops at the colon; the reason that follows is not compared.
  EXPECT_TRUE(contains(run.transcript, "msgbox \"Broken\" \"" +
                                           shown("The program C:\\APP\\BROKEN.EXE could not be started: ")))
      << run.transcript;
}

}  // namespace
