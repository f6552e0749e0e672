// The desktop objects of a finished installation, as the object store keeps them.
#include <gtest/gtest.h>

#include <string>

#include "install/main.h"
#include "os2/wp/object_store.h"
#include "support/temp_prefix.h"

namespace {

class DesktopObjectsTest : public TempPrefix {
 protected:
  void SetUp() override {
    TempPrefix::SetUp();
    hab = WinInitialize(0);
  }
  void TearDown() override {
    WinTerminate(hab);
    hab = NULLHANDLE;
    TempPrefix::TearDown();
  }

  // The setup keys of the object with this title, as "KEY=value;..." in store order.
  static std::string Setup(const std::string& title, std::string* location = nullptr) {
    os2::wp::ObjectStore store;
    for (const auto& object : store.objects()) {
      if (object.title != title || object.className != "WPProgram") continue;
      if (location) *location = object.location;
      std::string text;
      for (const auto& [key, value] : object.setup) text += (text.empty() ? "" : ";") + key + "=" + value;
      return text;
    }
    return "<none>";
  }
};

TEST_F(DesktopObjectsTest, FolderAndProgramsCarryTheirSetupStrings) {
  ASSERT_TRUE(AddFolder("Vandrel"));
  EXPECT_TRUE(AddProgram("Vandrel", "C:\\VNDRL\\VANDREL.EXE", "C:\\VNDRL", nullptr));
  EXPECT_TRUE(AddProgram("Readme", "D:\\OS2\\E.EXE", "C:\\VNDRL", "README"));
  EXPECT_TRUE(AddProgram("Bare", "C:\\X.EXE", "", ""));

  std::string location;
  EXPECT_EQ(Setup("Vandrel", &location), "EXENAME=C:\\VNDRL\\VANDREL.EXE;PROGTYPE=PM;STARTUPDIR=C:\\VNDRL");
  EXPECT_EQ(location, "<WP_VNDFOLDER>");
  EXPECT_EQ(Setup("Readme"), "EXENAME=D:\\OS2\\E.EXE;PROGTYPE=PM;STARTUPDIR=C:\\VNDRL;PARAMETERS=README");
  EXPECT_EQ(Setup("Bare"), "EXENAME=C:\\X.EXE;PROGTYPE=PM");

  // A second installation updates the objects in place.
  ASSERT_TRUE(AddFolder("Vandrel"));
  EXPECT_TRUE(AddProgram("Vandrel", "E:\\V\\VANDREL.EXE", "E:\\V", nullptr));
  os2::wp::ObjectStore store;
  int programs = 0;
  for (const auto& object : store.objects())
    programs += object.className == "WPProgram" && object.title == "Vandrel";
  EXPECT_EQ(programs, 1);
}

TEST_F(DesktopObjectsTest, ProgramOutsideAFolderFails) {
  // No folder <WP_VNDFOLDER> yet: nothing is created and the caller learns it.
  EXPECT_FALSE(AddProgram("Vandrel", "C:\\VNDRL\\VANDREL.EXE", "C:\\VNDRL", nullptr));
  EXPECT_EQ(Setup("Vandrel"), "<none>");
}

}  // namespace
