// Reads arbitrary bytes as a profile, queries every section and key with
// buffers of several sizes, changes it, and writes it back.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "install/profile.h"

namespace {

std::string hostDir;
std::string inPath;  // OS/2 names of the two files, on the drive of the host root
std::string outPath;

std::string os2Name(const std::string& hostPath) {
  std::string name = "Z:" + hostPath;
  for (char& c : name)
    if (c == '/') c = '\\';
  return name;
}

void queryKeys(const char* section) {
  PCH keys = nullptr;
  ULONG size = 0;
  if (QueryProfileKeys(section, &keys, &size) != 0) return;
  for (const char* key = keys; *key; key += std::strlen(key) + 1) {
    for (USHORT bufferSize : {0, 1, 8, 128}) {
      char value[128];
      GetPrivateProfileString(section, key, "default", value, bufferSize);
    }
  }
  std::free(keys);
  char list[64];
  GetPrivateProfileString(section, nullptr, "", list, sizeof list);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char dir[] = "/tmp/profile_fuzz_XXXXXX";
  if (!mkdtemp(dir)) return 1;
  hostDir = dir;
  // The platform keeps its state under the same directory, not in the home.
  setenv("OS2_PREFIX", (hostDir + "/prefix").c_str(), 1);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(hostDir, ignored);
  });
  inPath = os2Name(hostDir + "/in.ini");
  outPath = os2Name(hostDir + "/out.ini");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = std::fopen((hostDir + "/in.ini").c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  OpenProfile(inPath.c_str());
  PCH apps = nullptr;
  ULONG appsSize = 0;
  if (QueryProfileApps(&apps, &appsSize) == 0) {
    for (const char* app = apps; *app; app += std::strlen(app) + 1) queryKeys(app);
    if (*apps) {
      WritePrivateProfileString(apps, "fuzz", "a value longer than most");
      WritePrivateProfileString(apps, "fuzz", "short");
      WritePrivateProfileString(apps, "fuzz", nullptr);
    }
    std::free(apps);
  }
  char list[32];
  GetPrivateProfileString(nullptr, nullptr, "", list, sizeof list);
  SaveProfile(outPath.c_str());
  CloseProfile("setup.ini");
  return 0;
}
