// Writing test media.
#include "e2e/medium.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e/runner.h"

// Writes the files of a test medium below one host directory, compressing some with the external
// lzss tool. An empty directory name creates nothing, which lets the fixture hold a Medium before
// its prefix exists.
Medium::Medium(std::string hostDirectory) : host_(std::move(hostDirectory)) {
  if (!host_.empty()) std::filesystem::create_directories(host_);
}

void Medium::put(const std::string& name, const std::string& bytes) const {
  std::filesystem::path path = std::filesystem::path(host_) / name;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

bool Medium::putCompressed(const std::string& name, const std::string& bytes) const {
  std::filesystem::create_directories((std::filesystem::path(host_) / name).parent_path());
  // The input for the compressor lies beside the medium's files, under a name derived from the
  // target's.
  std::string plain = host_ + "/.plain-" + std::to_string(std::hash<std::string>{}(name));
  std::ofstream(plain, std::ios::binary) << bytes;
  std::string command = toolPath("lzss") + " -c '" + plain + "' '" + host_ + "/" + name + "' >/dev/null 2>&1";
  bool ok = std::system(command.c_str()) == 0;
  // Removed even when compression failed, so the medium keeps no stray file.
  std::filesystem::remove(plain);
  return ok;
}

std::string readHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string sampleText(int lines, const std::string& word) {
  std::string text;
  for (int i = 0; i < lines; i++) text += word + " line " + std::to_string(i) + " of the sample\r\n";
  return text;
}
