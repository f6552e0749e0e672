// What the fuzz targets share: a directory of their own (in /dev/shm, else /tmp), removed
// at exit, that is also the platform's prefix (never the user's); files
// written there whole; and a broken property reported as a finding.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz {

inline const std::string& scratchDir() {
  // Never destroyed: the handler that removes the directory runs after static destructors.
  static const std::string* dir = [] {
    // In memory where there is such a file system: the platform flushes what it replaces.
    std::string made;
    for (const char* parent : {"/dev/shm", "/tmp"}) {
      std::string pattern = std::string(parent) + "/os2_fuzz_XXXXXX";
      if (!mkdtemp(pattern.data())) continue;
      made = pattern;
      break;
    }
    if (made.empty()) std::abort();
    setenv("OS2_PREFIX", (made + "/prefix").c_str(), 1);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(scratchDir(), ignored);
    });
    return new std::string(made);
  }();
  return *dir;
}

inline void writeFile(const std::string& path, std::string_view data) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  if (std::fwrite(data.data(), 1, data.size(), file) != data.size()) std::abort();
  std::fclose(file);
}

// A property that must hold for every input; libFuzzer keeps the input that breaks it.
inline void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

}  // namespace fuzz
