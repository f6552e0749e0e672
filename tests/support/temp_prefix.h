// TempPrefix: a GoogleTest fixture that gives each test a platform of its own.
//
// SetUp makes a temporary directory, points OS2_PREFIX at it (and
// XDG_CACHE_HOME at its host-cache/, where the programs keep a user's font
// cache), creates drive_c/ and makes C:\ the current drive and directory.
// TearDown removes it all and restores both variables. Use it as the base of
// TEST_F:
//
//   class MyTest : public TempPrefix {};
//   TEST_F(MyTest, Writes) { writeHostFile(hostC("A.TXT"), "x"); ... }
//
// For further drives call writeDriveMap("D: /some/host/dir\n") (the file
// $OS2_PREFIX/drives, read again at once) or os2::dos::mapDrive.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

class TempPrefix : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The prefix directory, and host paths under drive_c ("" for its root).
  const std::string& prefix() const { return prefix_; }
  std::string hostC(const std::string& relative = "") const;

  // Writes the drive map file and makes the platform read it; C: stays current.
  void writeDriveMap(const std::string& lines);
  // Makes C: current with the given directory ("\\" or "\\A\\B"), creating it.
  void setCurrentDir(const std::string& os2Dir);

  static void writeHostFile(const std::string& hostPath, const std::string& content);
  static std::string readHostFile(const std::string& hostPath);
  static bool hostExists(const std::string& hostPath);
  // The names in a host directory, hidden ones too, sorted.
  static std::vector<std::string> hostListing(const std::string& hostDir);

 private:
  std::string prefix_;
  std::string savedPrefix_;
  bool hadPrefix_ = false;
  std::string savedCache_;
  bool hadCache_ = false;
};
