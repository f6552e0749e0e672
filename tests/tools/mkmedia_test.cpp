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

using testing::RunProgram;

class MkmediaTest : public testing::TempDir {
 protected:
  std::filesystem::path Src() const { return root() / "src"; }
  std::filesystem::path Dest() const { return root() / "dest"; }
  std::vector<uint8_t> Expanded(const std::string& stored) {
    auto bytes = lzss::testing::ReferenceExpander(0x33).Expand(Read(Dest() / stored));
    return bytes ? *bytes : std::vector<uint8_t>{'?'};
  }
};

TEST_F(MkmediaTest, WritesTheScriptAndTheStoredFiles) {
  auto program = lzss::testing::Text(30000, 21);
  auto noise = lzss::testing::RandomBytes(2000, 22);
  auto maps = lzss::testing::Text(5000, 23);
  Write(Src() / "VANDREL.EXE", program);
  Write(Src() / "README", std::string("read me\r\n"));  // too short to shrink: stored as it is
  Write(Src() / "NOISE.BIN", noise);                    // random: stored as it is
  Write(Src() / "MY_NOISE.BIN", noise);                 // an underscore: stored compressed all the same
  Write(Src() / "DATA" / "PART1.DAT", maps);
  Write(Src() / "DATA" / "MAPS" / "WORLD", maps);
  std::filesystem::create_directories(Src() / "EMPTY");

  auto run = RunProgram("mkmedia", {Src(), Dest()});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("EMPTY"), std::string::npos) << "an empty directory is reported";

  const size_t total = program.size() + 9 + 2 * noise.size() + 2 * maps.size();
  EXPECT_EQ(
      ReadText(Dest() / "setup.ini"),
      "\r\n[SETTINGS]\r\nRequiredSpace=" + std::to_string(total) +
          "\r\nCopy=TRUE\r\nCompression=TRUE\r\nDebug=FALSE\r\n"
          "\r\n[BASE]\r\nMY_NOISE.BIN=MY_NOISE.BI_\r\nNOISE.BIN=\r\nREADME=\r\nVANDREL.EXE=VANDREL.EX_\r\n"
          "\r\n[DATA]\r\nPART1.DAT=DATA\\PART1.DA_\r\n"
          "\r\n[DATA\\MAPS]\r\nWORLD=DATA\\MAPS\\WORLD._\r\n");
  EXPECT_EQ(Listing(Dest()),
            (std::vector<std::string>{"DATA", "DATA/MAPS", "DATA/MAPS/WORLD._", "DATA/PART1.DA_",
                                      "MY_NOISE.BI_", "NOISE.BIN", "README", "VANDREL.EX_", "setup.ini"}));
  EXPECT_TRUE(Expanded("VANDREL.EX_") == program);
  EXPECT_TRUE(Expanded("MY_NOISE.BI_") == noise);
  EXPECT_TRUE(Expanded("DATA/PART1.DA_") == maps);
  EXPECT_TRUE(Expanded("DATA/MAPS/WORLD._") == maps);
  EXPECT_TRUE(Read(Dest() / "NOISE.BIN") == noise);
  EXPECT_LT(Read(Dest() / "VANDREL.EX_").size(), program.size() / 2);
}

// Files are stored side by side; each comes out whole under the name its
// kind gives it, and a large file that will not shrink is stored as it is.
TEST_F(MkmediaTest, StoresManyFilesEachWhole) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  for (int i = 0; i < 48; ++i) {
    std::string name = (i % 3 ? "D" + std::to_string(i % 3) + "/" : "") + "F" + std::to_string(i);
    auto data = i % 2 ? lzss::testing::RandomBytes(1000 + 97 * i, 100 + i)
                      : lzss::testing::Text(5000 + 131 * i, 200 + i);
    files.emplace_back(name, data);
  }
  files.emplace_back("BIG", lzss::testing::RandomBytes(3 << 20, 300));
  for (const auto& [name, data] : files) Write(Src() / name, data);

  auto run = RunProgram("mkmedia", {Src(), Dest()});
  ASSERT_EQ(run.status, 0) << run.output;
  for (size_t i = 0; i < files.size(); ++i) {
    const auto& [name, data] = files[i];
    if (i % 2 == 0 && name != "BIG")
      EXPECT_TRUE(Expanded(name + "._") == data) << name;
    else
      EXPECT_TRUE(Read(Dest() / name) == data) << name << " is stored as it is";
  }
}

TEST_F(MkmediaTest, SettingsFollowTheOptions) {
  Write(Src() / "A_B.TXT", lzss::testing::Text(4000, 24));
  auto dest = root() / "with_underscore";  // allowed: nothing is expanded without compression
  auto run = RunProgram("mkmedia", {"--no-copy", "--no-compression", "--debug", Src(), dest});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ReadText(dest / "setup.ini"),
            "\r\n[SETTINGS]\r\nRequiredSpace=4000\r\nCopy=FALSE\r\nCompression=FALSE\r\nDebug=TRUE\r\n"
            "\r\n[BASE]\r\nA_B.TXT=\r\n");
  EXPECT_TRUE(Read(dest / "A_B.TXT") == Read(Src() / "A_B.TXT"));
  ASSERT_EQ(RunProgram("mkmedia", {Src(), root() / "new" / "parents" / "dest"}).status, 0);
  EXPECT_TRUE(std::filesystem::exists(root() / "new" / "parents" / "dest" / "setup.ini"));
}

TEST_F(MkmediaTest, ReplacesAnEarlierMedium) {
  Write(Src() / "ONE.TXT", lzss::testing::Text(4000, 25));
  ASSERT_EQ(RunProgram("mkmedia", {Src(), Dest()}).status, 0);
  std::filesystem::remove(Src() / "ONE.TXT");
  Write(Src() / "TWO.TXT", lzss::testing::Text(5000, 26));
  ASSERT_EQ(RunProgram("mkmedia", {Src(), Dest()}).status, 0);
  std::string script = ReadText(Dest() / "setup.ini");
  EXPECT_NE(script.find("TWO.TXT=TWO.TX_"), std::string::npos);
  EXPECT_EQ(script.find("ONE"), std::string::npos);
}

// Success is one line on stdout (no progress line: stdout is no terminal);
// a top directory without the files of the desktop objects is warned about.
TEST_F(MkmediaTest, SumsUpAndWarnsOfMissingObjectFiles) {
  auto text = lzss::testing::Text(30000, 28);
  Write(Src() / "DATA" / "PART1.DAT", text);
  Write(Src() / "NOISE.BIN", lzss::testing::RandomBytes(2000, 29));
  auto run = RunProgram("mkmedia", {Src(), Dest()}, true);
  ASSERT_EQ(run.status, 0) << run.errors;
  uint64_t stored = std::filesystem::file_size(Dest() / "DATA" / "PART1.DA_") + 2000;
  EXPECT_TRUE(run.output.starts_with(Dest().string() + ": 2 files, 32000 bytes in, " +
                                     std::to_string(stored) + " bytes on the medium, 1 compressed, "))
      << run.output;
  EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
  EXPECT_EQ(run.output.find('\r'), std::string::npos);
  EXPECT_NE(run.errors.find("mkmedia: warning: the top directory has no VANDREL.EXE"), std::string::npos)
      << run.errors;
  EXPECT_NE(run.errors.find("mkmedia: warning: the top directory has no README"), std::string::npos)
      << run.errors;

  Write(Src() / "vandrel.exe", text);  // OS/2 names do not tell case apart
  Write(Src() / "README", text);
  run = RunProgram("mkmedia", {Src(), Dest()}, true);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
}

// Older installers read 1,024 bytes of a section's names; the refusal says
// how to build a medium for this installer, which reads them whole.
TEST_F(MkmediaTest, LargeSectionsOnlyWhenAskedFor) {
  for (int i = 0; i < 100; ++i) Write(Src() / "DATA" / ("FILE" + std::to_string(1000 + i) + ".DAT"), "x");
  Write(Src() / "DATA.TXT", "x");
  auto run = RunProgram("mkmedia", {Src(), Dest()}, true);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(
      run.errors.find("mkmedia: DATA: too many files for one section (their names take 1301 bytes of the "
                      "1024 that older installers read; --large-sections builds the medium for this "
                      "installer)\n"),
      std::string::npos)
      << run.errors;
  EXPECT_FALSE(std::filesystem::exists(Dest()));

  run = RunProgram("mkmedia", {"--large-sections", Src(), Dest()}, true);
  ASSERT_EQ(run.status, 0) << run.errors;
  std::string script = ReadText(Dest() / "setup.ini");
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
    std::filesystem::remove_all(Src());
    std::filesystem::remove_all(Dest());
    for (const auto& file : c.files) Write(Src() / file, lzss::testing::Text(100, 27));
    auto run = RunProgram("mkmedia", {Src(), Dest()});
    EXPECT_EQ(run.status, 1) << c.files[0];
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.files[0] << ": " << run.output;
    EXPECT_FALSE(std::filesystem::exists(Dest())) << c.files[0];
  }
}

// A link that leads out of SRC is refused by name; one inside it is followed.
TEST_F(MkmediaTest, RefusesLinksOutOfTheTree) {
  Write(root() / "secret", std::string("secret"));
  Write(Src() / "A.TXT", std::string("a"));
  std::filesystem::create_symlink("A.TXT", Src() / "B.TXT");
  Write(Src() / "SUB" / "C.TXT", std::string("c"));
  std::filesystem::create_symlink("../../secret", Src() / "SUB" / "PASSWD");
  auto run = RunProgram("mkmedia", {Src(), Dest()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find((Src() / "SUB" / "PASSWD").string() + " is a link that leads out of"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("B.TXT"), std::string::npos) << run.output;
  EXPECT_FALSE(std::filesystem::exists(Dest()));
  std::filesystem::remove(Src() / "SUB" / "PASSWD");
  ASSERT_EQ(RunProgram("mkmedia", {Src(), Dest()}).status, 0);
  EXPECT_EQ(ReadText(Dest() / "B.TXT"), "a");
}

// A file that cannot be read half-way through leaves the earlier medium as
// it was, and nothing of the new one beside it.
TEST_F(MkmediaTest, AFailureHalfWayLeavesDestAsItWas) {
  Write(Src() / "A.TXT", lzss::testing::Text(4000, 28));
  ASSERT_EQ(RunProgram("mkmedia", {Src(), Dest()}).status, 0);
  const std::string script = ReadText(Dest() / "setup.ini");
  Write(Src() / "B.TXT", lzss::testing::Text(4000, 29));
  Write(Src() / "C.TXT", lzss::testing::Text(4000, 30));
  std::filesystem::permissions(Src() / "B.TXT", std::filesystem::perms::none);
  // Root reads any file: the program then runs as nobody, in directories nobody may write.
  std::string prefix;
  if (geteuid() == 0) {
    std::filesystem::permissions(root(), std::filesystem::perms::all);
    std::filesystem::permissions(Dest(), std::filesystem::perms::all);
    prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  }
  const char* bin = std::getenv("OS2_TEST_BIN_DIR");
  std::string command = prefix + testing::Quote(std::string(bin ? bin : ".") + "/mkmedia") + " " +
                        testing::Quote(Src()) + " " + testing::Quote(Dest()) + " 2>&1";
  std::string output;
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[4096];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
  int status = pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << output;
  EXPECT_NE(output.find("cannot open " + (Src() / "B.TXT").string()), std::string::npos) << output;
  EXPECT_EQ(ReadText(Dest() / "setup.ini"), script);
  EXPECT_EQ(Listing(Dest()), (std::vector<std::string>{"A.TX_", "setup.ini"}));
  std::vector<std::string> beside;
  for (const auto& entry : std::filesystem::directory_iterator(root()))
    beside.push_back(entry.path().filename());
  std::sort(beside.begin(), beside.end());
  EXPECT_EQ(beside, (std::vector<std::string>{"dest", "src"})) << "no half-built medium beside DEST";
}

// A DEST that holds files but no setup.ini is no medium: refused, or emptied with --replace.
TEST_F(MkmediaTest, RefusesToOverwriteADirectoryThatIsNoMedium) {
  Write(Src() / "A.TXT", std::string("a"));
  Write(Dest() / "thesis.tex", std::string("years of work"));
  auto run = RunProgram("mkmedia", {Src(), Dest()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find(Dest().string() + " is not empty and holds no setup.ini"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("--replace"), std::string::npos) << run.output;
  EXPECT_EQ(ReadText(Dest() / "thesis.tex"), "years of work");
  EXPECT_NE(RunProgram("mkmedia", {"--help"}).output.find("--replace"), std::string::npos)
      << "the usage names it";
  ASSERT_EQ(RunProgram("mkmedia", {"--replace", Src(), Dest()}).status, 0);
  EXPECT_EQ(Listing(Dest()), (std::vector<std::string>{"A.TXT", "setup.ini"}));
}

TEST_F(MkmediaTest, RefusesBadPlaces) {
  Write(Src() / "A.TXT", std::string("a"));
  struct Case {
    std::filesystem::path source, destination;
    std::string message;
  };
  const Case cases[] = {
      {Src(), root() / "my_medium", "holds an '_'"},
      {Src(), Src() / "medium", "inside each other"},
      {root() / "missing", Dest(), "not a directory"},
  };
  for (const auto& c : cases) {
    auto run = RunProgram("mkmedia", {c.source, c.destination});
    EXPECT_EQ(run.status, 1) << c.destination;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(c.destination));
  }
  EXPECT_EQ(RunProgram("mkmedia", {Src()}).status, 2);
}

}  // namespace
}  // namespace tools
