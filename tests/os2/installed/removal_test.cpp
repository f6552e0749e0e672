// Removal by a record: only what the record names and is still as installed
// goes; a record that leads elsewhere is refused whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "os2/dos/installation_record.h"
#include "os2/installed/removal.h"
#include "support/temp_prefix.h"

namespace {

using os2::dos::InstallationRecord;

// SHA-256 of "abc".
constexpr char kAbc[] = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

class Removal : public TempPrefix {
 protected:
  static InstallationRecord recordOf(const std::vector<std::string>& files) {
    InstallationRecord record;
    record.name = "APP";
    record.directory = "C:\\APP";
    for (const std::string& file : files) record.files.push_back({file, 3, 0, 0, kAbc});
    record.directories.push_back("C:\\APP");
    return record;
  }
};

TEST_F(Removal, ARecordThatLeadsOutsideItsDirectoryIsRefusedWhole) {
  const struct {
    std::string path, why;
  } cases[] = {
      {"C:\\APP\\..\\USER.TXT", "is not a plain OS/2 path"},
      {"C:\\APP\\.\\A", "is not a plain OS/2 path"},
      {"C:\\APP\\\\A", "is not a plain OS/2 path"},
      {"C:\\APP/../A", "is not a plain OS/2 path"},
      {"Z:\\etc\\passwd", "is on Z:, outside the platform's drives"},
      {"Q:\\APP\\A", "is on a drive that is not mapped"},
      {"C:\\USER.TXT", "lies outside the installation directory C:\\APP"},
      {"C:\\APPLE\\A", "lies outside the installation directory C:\\APP"},
      {"APP\\A", "is not a plain OS/2 path"},
  };
  for (const auto& c : cases) {
    InstallationRecord record = recordOf({"C:\\APP\\FINE", c.path});
    EXPECT_NE(os2::installed::unsafePath(record).find(c.why), std::string::npos)
        << c.path << ": " << os2::installed::unsafePath(record);
  }
  InstallationRecord root = recordOf({"C:\\A"});
  root.directory = "C:\\";
  EXPECT_FALSE(os2::installed::unsafePath(root).empty());
  EXPECT_EQ(os2::installed::unsafePath(recordOf({"C:\\APP\\A", "c:\\app\\SUB\\B"})), "");
}

TEST_F(Removal, OnlyFilesStillAsInstalledGoAndTheUsersStay) {
  mkdir(hostC("APP").c_str(), 0755);
  mkdir(hostC("APP/SUB").c_str(), 0755);
  writeHostFile(hostC("APP/INTACT"), "abc");
  writeHostFile(hostC("APP/EDITED"), "abd");  // the user's edit
  writeHostFile(hostC("APP/USERS"), "mine");  // a file the user made where the record names one
  writeHostFile(hostC("APP/SUB/OTHER"), "not in the record");
  writeHostFile(hostC("TARGET"), "abc");
  symlink(hostC("TARGET").c_str(), hostC("APP/LINK").c_str());  // a link put where a file was
  InstallationRecord record =
      recordOf({"C:\\APP\\INTACT", "C:\\APP\\EDITED", "C:\\APP\\USERS", "C:\\APP\\GONE", "C:\\APP\\LINK"});
  record.directories.push_back("C:\\APP\\SUB");

  os2::installed::RemovalPlan plan = os2::installed::planRemoval(record);
  os2::installed::RemovalResult result = os2::installed::carryOut(plan, &record);
  EXPECT_FALSE(result.failed);
  EXPECT_FALSE(hostExists(hostC("APP/INTACT")));
  EXPECT_EQ(readHostFile(hostC("APP/EDITED")), "abd");
  EXPECT_EQ(readHostFile(hostC("APP/USERS")), "mine");
  EXPECT_EQ(readHostFile(hostC("APP/SUB/OTHER")), "not in the record");
  EXPECT_TRUE(hostExists(hostC("APP/LINK")));
  EXPECT_EQ(readHostFile(hostC("TARGET")), "abc");
  EXPECT_TRUE(hostExists(hostC("APP/SUB")));  // not empty
  // What is left in the record: the link, which could not be taken for the file.
  ASSERT_EQ(record.files.size(), 1u);
  EXPECT_EQ(record.files[0].path, "C:\\APP\\LINK");

  // The rest gone, the directories made go too.
  unlink(hostC("APP/SUB/OTHER").c_str());
  unlink(hostC("APP/EDITED").c_str());
  unlink(hostC("APP/USERS").c_str());
  unlink(hostC("APP/LINK").c_str());
  result = os2::installed::carryOut(os2::installed::planRemoval(record), &record);
  EXPECT_FALSE(hostExists(hostC("APP")));
  EXPECT_TRUE(record.files.empty());
  EXPECT_TRUE(record.directories.empty());
}

}  // namespace
