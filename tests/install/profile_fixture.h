// The profile tests' fixture: profiles are files in C:\, the current
// directory of a temporary platform.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "install/profile.h"
#include "support/temp_prefix.h"

namespace profiletest {

using namespace std::string_literals;

class ProfileTest : public TempPrefix {
 protected:
  // Profiles are named relative to C:\, the current directory.
  void writeFile(const char* name, const std::string& bytes) { writeHostFile(hostC(name), bytes); }
  std::string readFile(const char* name) {
    return hostExists(hostC(name)) ? readHostFile(hostC(name)) : "<missing>";
  }

  void TearDown() override {
    CloseProfile("setup.ini");
    TempPrefix::TearDown();
  }

  // Reads the text as a profile and gives the whole model back as it saves it,
  // with line feeds for CR LF.
  std::string reread(const std::string& text) {
    writeFile("in.ini", text);
    EXPECT_EQ(OpenProfile("in.ini"), 0);
    return saved();
  }

  std::string saved() {
    EXPECT_EQ(SaveProfile("out.ini"), 0);
    std::string bytes = readFile("out.ini");
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
      text += bytes[i];
    }
    return text;
  }

  std::string value(const char* section, const char* key) {
    char buffer[300];
    if (GetPrivateProfileString(section, key, "<none>", buffer, sizeof buffer) != 0) return "<none>";
    return buffer;
  }

  std::string nameList(const char* section) {
    char buffer[300];
    if (GetPrivateProfileString(section, nullptr, "", buffer, sizeof buffer) != 0) return "<none>";
    size_t end = 0;
    while (buffer[end]) end += std::strlen(buffer + end) + 1;
    return std::string(buffer, end + 1);
  }
};

}  // namespace profiletest
