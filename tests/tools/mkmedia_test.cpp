// mkmedia: the medium it writes, its options, and replacing an earlier medium.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/reference_expander.h"
#include "tools/run_program.h"
#include "tools/sample_data.h"
#include "tools/temp_dir.h"

namespace tools {
namespace {

using testing::runProgram;

// Runs mkmedia on small trees built under a temporary root and inspects the medium it leaves: the
// text of setup.ini, the names of the stored files and their contents. A test fills src(), runs
// the program towards dest() and compares; compressed files are read back through expanded(),
// which does not rely on the project's own decoder. The later tests turn to refusals and failures,
// where DEST must be absent or just as it was before the run.
class MkmediaTest : public testing::TempDir {
 protected:
  std::filesystem::path src() const { return root() / "src"; }
  // Not created by the fixture, so its absence after a refused run shows that nothing was written.
  // The name has no '_', which mkmedia refuses in a destination while compression is on.
  std::filesystem::path dest() const { return root() / "dest"; }
  std::vector<uint8_t> expanded(const std::string& stored) {
    // The window starts filled with 0x33, so a stream that wrongly relied on zeros there would
    // expand to something else.
    auto bytes = lzss::testing::ReferenceExpander(0x33).expand(readBytes(dest() / stored));
    // A stream that does not expand gives a single '?', which matches none of the longer contents
    // the tests compare it with; the check then fails instead of reading an empty optional.
    return bytes ? *bytes : std::vector<uint8_t>{'?'};
  }
};

TEST_F(MkmediaTest, WritesTheScriptAndTheStoredFiles) {
  auto program = lzss::testing::text(30000, 21);
  auto noise = lzss::testing::randomBytes(2000, 22);
  auto maps = lzss::testing::text(5000, 23);
  write(src() / "VANDREL.EXE", program);
  write(src() / "README", std::string("read me\r\n"));  // too short to shrink: stored as it is
  write(src() / "NOISE.BIN", noise);                    // random: stored as it is
  write(src() / "MY_NOISE.BIN", noise);                 // an underscore: stored compressed all the same
  write(src() / "DATA" / "PART1.DAT", maps);
  write(src() / "DATA" / "MAPS" / "WORLD", maps);
  std::filesystem::create_directories(src() / "EMPTY");

  auto run = runProgram("mkmedia", {src(), dest()});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("EMPTY"), std::string::npos) << "an empty directory is reported";

  // RequiredSpace counts the files as installed, not as stored: 30000 + 9 for README + 2 * 2000 +
  // 2 * 5000 = 44009.
  const size_t total = program.size() + 9 + 2 * noise.size() + 2 * maps.size();
  // The script is compared whole, so order, blank lines and CR LF count too. Files of the top
  // directory go under [BASE], others under their directory's path. An empty value means the file
  // is stored as it is under its own name; otherwise the value is the stored path with
  // backslashes. The stored name ends in '_' in place of the third letter of the extension, and a
  // name without an extension gets "._".
  EXPECT_EQ(
      readText(dest() / "setup.ini"),
      "\r\n[SETTINGS]\r\nRequiredSpace=" + std::to_string(total) +
          "\r\nCopy=TRUE\r\nCompression=TRUE\r\nDebug=FALSE\r\n"
          "\r\n[BASE]\r\nMY_NOISE.BIN=MY_NOISE.BI_\r\nNOISE.BIN=\r\nREADME=\r\nVANDREL.EXE=VANDREL.EX_\r\n"
          "\r\n[DATA]\r\nPART1.DAT=DATA\\PART1.DA_\r\n"
          "\r\n[DATA\\MAPS]\r\nWORLD=DATA\\MAPS\\WORLD._\r\n");
  // EMPTY is missing here: a directory without files is reported but gets neither a section nor a
  // place on the medium.
  EXPECT_EQ(listing(dest()),
            (std::vector<std::string>{"DATA", "DATA/MAPS", "DATA/MAPS/WORLD._", "DATA/PART1.DA_",
                                      "MY_NOISE.BI_", "NOISE.BIN", "README", "VANDREL.EX_", "setup.ini"}));
  EXPECT_TRUE(expanded("VANDREL.EX_") == program);
  EXPECT_TRUE(expanded("MY_NOISE.BI_") == noise);
  EXPECT_TRUE(expanded("DATA/PART1.DA_") == maps);
  EXPECT_TRUE(expanded("DATA/MAPS/WORLD._") == maps);
  EXPECT_TRUE(readBytes(dest() / "NOISE.BIN") == noise);
  EXPECT_LT(readBytes(dest() / "VANDREL.EX_").size(), program.size() / 2);
}

// Files are stored side by side; each comes out whole under the name its
// kind gives it, and a large file that will not shrink is stored as it is.
TEST_F(MkmediaTest, StoresManyFilesEachWhole) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  for (int i = 0; i < 48; ++i) {
    // Spreads the files over the top directory, D1 and D2: 3 gives "F3", 4 gives "D1/F4", 5 gives
    // "D2/F5".
    std::string name = (i % 3 ? "D" + std::to_string(i % 3) + "/" : "") + "F" + std::to_string(i);
    // Odd numbers do not shrink, even ones do. Each file has its own seed and size, so contents
    // swapped between two files, or cut short, would show.
    auto data = i % 2 ? lzss::testing::randomBytes(1000 + 97 * i, 100 + i)
                      : lzss::testing::text(5000 + 131 * i, 200 + i);
    files.emplace_back(name, data);
  }
  files.emplace_back("BIG", lzss::testing::randomBytes(3 << 20, 300));
  for (const auto& [name, data] : files) write(src() / name, data);

  auto run = runProgram("mkmedia", {src(), dest()});
  ASSERT_EQ(run.status, 0) << run.output;
  for (size_t i = 0; i < files.size(); ++i) {
    const auto& [name, data] = files[i];
    // BIG was added last, at index 48, which is even although its data is random; hence the test
    // by name.
    if (i % 2 == 0 && name != "BIG")
      EXPECT_TRUE(expanded(name + "._") == data) << name;
    else
      EXPECT_TRUE(readBytes(dest() / name) == data) << name << " is stored as it is";
  }
}

TEST_F(MkmediaTest, SettingsFollowTheOptions) {
  write(src() / "A_B.TXT", lzss::testing::text(4000, 24));
  auto dest = root() / "with_underscore";  // allowed: nothing is expanded without compression
  auto run = runProgram("mkmedia", {"--no-copy", "--no-compression", "--debug", src(), dest});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(readText(dest / "setup.ini"),
            "\r\n[SETTINGS]\r\nRequiredSpace=4000\r\nCopy=FALSE\r\nCompression=FALSE\r\nDebug=TRUE\r\n"
            "\r\n[BASE]\r\nA_B.TXT=\r\n");
  EXPECT_TRUE(readBytes(dest / "A_B.TXT") == readBytes(src() / "A_B.TXT"));
  // Compression is on again here, so the path has no '_'; mkmedia makes the missing parents of
  // DEST itself.
  ASSERT_EQ(runProgram("mkmedia", {src(), root() / "new" / "parents" / "dest"}).status, 0);
  EXPECT_TRUE(std::filesystem::exists(root() / "new" / "parents" / "dest" / "setup.ini"));
}

TEST_F(MkmediaTest, ReplacesAnEarlierMedium) {
  write(src() / "ONE.TXT", lzss::testing::text(4000, 25));
  ASSERT_EQ(runProgram("mkmedia", {src(), dest()}).status, 0);
  std::filesystem::remove(src() / "ONE.TXT");
  write(src() / "TWO.TXT", lzss::testing::text(5000, 26));
  // No --replace is needed: the setup.ini of the first run marks DEST as a medium.
  ASSERT_EQ(runProgram("mkmedia", {src(), dest()}).status, 0);
  std::string script = readText(dest() / "setup.ini");
  EXPECT_NE(script.find("TWO.TXT=TWO.TX_"), std::string::npos);
  EXPECT_EQ(script.find("ONE"), std::string::npos);
}

// Success is one line on stdout (no progress line: stdout is no terminal);
// a top directory without the files of the desktop objects is warned about.
TEST_F(MkmediaTest, SumsUpAndWarnsOfMissingObjectFiles) {
  auto text = lzss::testing::text(30000, 28);
  write(src() / "DATA" / "PART1.DAT", text);
  write(src() / "NOISE.BIN", lzss::testing::randomBytes(2000, 29));
  // With the streams kept apart, the warnings on stderr do not disturb the count of lines on
  // stdout below.
  auto run = runProgram("mkmedia", {src(), dest()}, true);
  ASSERT_EQ(run.status, 0) << run.errors;
  // The bytes on the medium are the packed PART1.DA_ plus the 2000 random bytes stored as they
  // are; setup.ini is not counted, neither here nor among the 2 files.
  uint64_t stored = std::filesystem::file_size(dest() / "DATA" / "PART1.DA_") + 2000;
  EXPECT_TRUE(run.output.starts_with(dest().string() + ": 2 files, 32000 bytes in, " +
                                     std::to_string(stored) + " bytes on the medium, 1 compressed, "))
      << run.output;
  EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
  EXPECT_EQ(run.output.find('\r'), std::string::npos);
  EXPECT_NE(run.errors.find("mkmedia: warning: the top directory has no VANDREL.EXE"), std::string::npos)
      << run.errors;
  EXPECT_NE(run.errors.find("mkmedia: warning: the top directory has no README"), std::string::npos)
      << run.errors;

  write(src() / "vandrel.exe", text);  // OS/2 names do not tell case apart
  write(src() / "README", text);
  run = runProgram("mkmedia", {src(), dest()}, true);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
}

// Older installers read 1,024 bytes of a section's names; the refusal says
// how to build a medium for this installer, which reads them whole.
TEST_F(MkmediaTest, LargeSectionsOnlyWhenAskedFor) {
  // Each name has 12 characters and takes 13 bytes in the list, with one more byte at the end: 100
  // * 13 + 1 = 1301, the number in the message.
  for (int i = 0; i < 100; ++i) write(src() / "DATA" / ("FILE" + std::to_string(1000 + i) + ".DAT"), "x");
  write(src() / "DATA.TXT", "x");
  auto run = runProgram("mkmedia", {src(), dest()}, true);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(
      run.errors.find("mkmedia: DATA: too many files for one section (their names take 1301 bytes of the "
                      "1024 that older installers read; --large-sections builds the medium for this "
                      "installer)\n"),
      std::string::npos)
      << run.errors;
  EXPECT_FALSE(std::filesystem::exists(dest()));

  run = runProgram("mkmedia", {"--large-sections", src(), dest()}, true);
  ASSERT_EQ(run.status, 0) << run.errors;
  std::string script = readText(dest() / "setup.ini");
  // 1024 bytes hold 78 names of 13 bytes, so those from FILE1078.DAT on are the ones that lie
  // beyond the older limit.
  for (int i = 0; i < 100; ++i)
    EXPECT_NE(script.find("FILE" + std::to_string(1000 + i) + ".DAT="), std::string::npos) << i;
}

// Trees the installer could not install as they stand are refused as a
// whole, before anything is written.
TEST_F(MkmediaTest, RefusesWhatTheInstallerCannotInstall) {
  struct Case {
    std::vector<std::string> files;  // relative paths under SRC
    std::string message;
  };
  std::vector<std::string> crowded;  // 100 names of 12 characters: 1301 bytes of key names
  for (int i = 0; i < 100; ++i) crowded.push_back("FILE" + std::to_string(1000 + i) + ".DAT");
  // Names clash by what they become: A.EXE and A.EXX would both be stored as A.EX_, and case does
  // not count. 64 characters break the limit of 63 outright; 62 keep within it, but "._" makes the
  // stored name 64. A section is named by its whole path, so "DATA/" and 60 more characters come
  // to 65. [SETTINGS] and [BASE] belong to the script, in whatever case a directory spells them.
  const std::vector<Case> cases = {
      {{"A.EXE", "A.EXX"}, "share one name"},
      {{"README", "readme"}, "share one name"},
      {{"DATA.EX_", "DATA.EXE"}, "share one name"},
      {{"A=B.TXT"}, "'='"},
      {{"[A.TXT"}, "starts with '['"},
      {{";A.TXT"}, "starts with ';'"},
      {{" A.TXT"}, "blanks"},
      {{"A.TXT "}, "blanks"},
      {{"A\tB.TXT"}, "printable ASCII"},
      {{"\xC3\x89T\xC3\x89.TXT"}, "printable ASCII"},
      {{"A\\B.TXT"}, "'\\'"},
      {{"A]B/X.TXT"}, "']'"},
      {{std::string(64, 'N')}, "longer than 63"},
      {{std::string(62, 'N')}, "stored path"},
      {{"DATA/" + std::string(60, 'D') + "/X"}, "longer than 63"},
      {{"settings/A.TXT"}, "own section"},
      {{"Base/A.TXT"}, "own section"},
      {{"DATA/MAPS/A.TXT"}, "holds no file of its own"},
      {{"Setup.Ini"}, "medium's own script"},
      {crowded, "too many files"},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty tree, or the files of the one before could cause the refusal;
    // DEST goes too, so that the last check speaks of this run alone.
    std::filesystem::remove_all(src());
    std::filesystem::remove_all(dest());
    for (const auto& file : c.files) write(src() / file, lzss::testing::text(100, 27));
    auto run = runProgram("mkmedia", {src(), dest()});
    EXPECT_EQ(run.status, 1) << c.files[0];
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.files[0] << ": " << run.output;
    EXPECT_FALSE(std::filesystem::exists(dest())) << c.files[0];
  }
}

// A link that leads out of SRC is refused by name; one inside it is followed.
TEST_F(MkmediaTest, RefusesLinksOutOfTheTree) {
  write(root() / "secret", std::string("secret"));
  write(src() / "A.TXT", std::string("a"));
  std::filesystem::create_symlink("A.TXT", src() / "B.TXT");
  write(src() / "SUB" / "C.TXT", std::string("c"));
  // The target is relative to the link's own directory: from src/SUB, two levels up is root(),
  // where the secret lies beside SRC.
  std::filesystem::create_symlink("../../secret", src() / "SUB" / "PASSWD");
  auto run = runProgram("mkmedia", {src(), dest()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find((src() / "SUB" / "PASSWD").string() + " is a link that leads out of"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("B.TXT"), std::string::npos) << run.output;
  EXPECT_FALSE(std::filesystem::exists(dest()));
  // With the stray link gone the same tree is accepted, and B.TXT arrives as a file with the
  // content of A.TXT.
  std::filesystem::remove(src() / "SUB" / "PASSWD");
  ASSERT_EQ(runProgram("mkmedia", {src(), dest()}).status, 0);
  EXPECT_EQ(readText(dest() / "B.TXT"), "a");
}

// A file that cannot be read half-way through leaves the earlier medium as
// it was, and nothing of the new one beside it.
TEST_F(MkmediaTest, AFailureHalfWayLeavesDestAsItWas) {
  write(src() / "A.TXT", lzss::testing::text(4000, 28));
  ASSERT_EQ(runProgram("mkmedia", {src(), dest()}).status, 0);
  const std::string script = readText(dest() / "setup.ini");
  // Two more files, one of them made unreadable below, so the new medium would differ from the old
  // one in both its script and its listing.
  write(src() / "B.TXT", lzss::testing::text(4000, 29));
  write(src() / "C.TXT", lzss::testing::text(4000, 30));
  std::filesystem::permissions(src() / "B.TXT", std::filesystem::perms::none);
  // Root reads any file: the program then runs as nobody, in directories nobody may write.
  std::string prefix;
  if (geteuid() == 0) {
    // The directory around DEST must be writable as well as DEST itself, so that the run fails on
    // B.TXT and not on a place it may not write to.
    std::filesystem::permissions(root(), std::filesystem::perms::all);
    std::filesystem::permissions(dest(), std::filesystem::perms::all);
    prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  }
  const char* bin = std::getenv("OS2_TEST_BIN_DIR");
  std::string command = prefix + testing::quote(std::string(bin ? bin : ".") + "/mkmedia") + " " +
                        testing::quote(src()) + " " + testing::quote(dest()) + " 2>&1";
  std::string output;
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[4096];
  // Reads to the end of the output before pclose, so that the program can neither block on a full
  // pipe nor lose its reader while it still writes.
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
  int status = pclose(pipe);
  // pclose gives a wait status, not the exit code, so it has to be taken apart; a death by signal
  // fails here as well.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << output;
  EXPECT_NE(output.find("cannot open " + (src() / "B.TXT").string()), std::string::npos) << output;
  EXPECT_EQ(readText(dest() / "setup.ini"), script);
  // Still the medium of the first run: A.TX_ alone, with no trace of B or C.
  EXPECT_EQ(listing(dest()), (std::vector<std::string>{"A.TX_", "setup.ini"}));
  std::vector<std::string> beside;
  for (const auto& entry : std::filesystem::directory_iterator(root()))
    beside.push_back(entry.path().filename());
  std::sort(beside.begin(), beside.end());
  EXPECT_EQ(beside, (std::vector<std::string>{"dest", "src"})) << "no half-built medium beside DEST";
}

// A DEST that holds files but no setup.ini is no medium: refused, or emptied with --replace.
TEST_F(MkmediaTest, RefusesToOverwriteADirectoryThatIsNoMedium) {
  write(src() / "A.TXT", std::string("a"));
  write(dest() / "thesis.tex", std::string("years of work"));
  auto run = runProgram("mkmedia", {src(), dest()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find(dest().string() + " is not empty and holds no setup.ini"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("--replace"), std::string::npos) << run.output;
  EXPECT_EQ(readText(dest() / "thesis.tex"), "years of work");
  EXPECT_NE(runProgram("mkmedia", {"--help"}).output.find("--replace"), std::string::npos)
      << "the usage names it";
  // The listing afterwards shows that --replace clears out the foreign file rather than adding the
  // medium to it. A.TXT keeps its name because one byte does not shrink.
  ASSERT_EQ(runProgram("mkmedia", {"--replace", src(), dest()}).status, 0);
  EXPECT_EQ(listing(dest()), (std::vector<std::string>{"A.TXT", "setup.ini"}));
}

// A DEST with a setup.ini is a medium only when it holds nothing else than
// the files the script names, the directories they are in and setup.log:
// anything else is refused and kept, the old medium replaced.
TEST_F(MkmediaTest, ADirectoryIsAMediumOnlyWhenItHoldsNothingElse) {
  write(src() / "A.TXT", std::string("a"));
  const std::string script =
      "[SETTINGS]\r\nCopy=TRUE\r\n[BASE]\r\nREADME=README._\r\nX.EXE=\r\n"
      "[DATA]\r\nP.DAT=DATA\\SUB\\P.DA_\r\n";
  const struct {
    std::vector<std::string> files;  // besides setup.ini; a name ending in / is a directory
    std::string stranger;            // what the refusal names; empty for a medium
  } cases[] = {
      {{"README._", "X.EXE", "DATA/SUB/P.DA_", "setup.log"}, ""},
      {{"README._"}, ""},  // a medium may lack files it names
      {{"README._", "thesis.tex"}, "thesis.tex"},
      {{"README._", "DATA/SUB/notes.txt"}, "DATA/SUB/notes.txt"},
      {{"DATA/OTHER/"}, "DATA/OTHER/"},
      {{"README._/", "README._/inside"}, "README._/"},  // a directory where a file is named
      {{"X.EXE", "x.exe"}, "x.exe"},
      {{"SETTINGS/Copy"}, "SETTINGS/"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(dest());
    write(dest() / "setup.ini", script);
    for (const std::string& file : c.files) {
      if (file.back() == '/')
        std::filesystem::create_directories(dest() / file);
      else
        write(dest() / file, std::string("old"));
    }
    auto run = runProgram("mkmedia", {src(), dest()});
    const std::string first = c.files.back();
    if (c.stranger.empty()) {
      EXPECT_EQ(run.status, 0) << first << ": " << run.output;
      EXPECT_EQ(listing(dest()), (std::vector<std::string>{"A.TXT", "setup.ini"})) << first;
      continue;
    }
    EXPECT_EQ(run.status, 1) << first;
    EXPECT_NE(
        run.output.find(dest().string() + " holds " + c.stranger + ", which its setup.ini does not name"),
        std::string::npos)
        << run.output;
    EXPECT_EQ(readText(dest() / "setup.ini"), script) << first;
  }
}

TEST_F(MkmediaTest, RefusesBadPlaces) {
  write(src() / "A.TXT", std::string("a"));
  struct Case {
    std::filesystem::path source, destination;
    std::string message;
  };
  // The '_' is refused because these runs compress; SettingsFollowTheOptions uses such a name with
  // --no-compression. A DEST within SRC would make the medium part of its own source.
  const Case cases[] = {
      {src(), root() / "my_medium", "holds an '_'"},
      {src(), src() / "medium", "inside each other"},
      {root() / "missing", dest(), "not a directory"},
  };
  for (const auto& c : cases) {
    auto run = runProgram("mkmedia", {c.source, c.destination});
    EXPECT_EQ(run.status, 1) << c.destination;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(c.destination));
  }
  // A missing argument is a mistake in the command line and ends with 2; the places above are
  // well-formed arguments that cannot be used, and end with 1.
  EXPECT_EQ(runProgram("mkmedia", {src()}).status, 2);
}

}  // namespace
}  // namespace tools
