// Arbitrary bytes as the font cache, after the lines that make it valid for
// this run (or without them, as the first byte chooses): whatever is read,
// written back and read again, is read the same from then on.
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "os2/gpi/font_cache.h"
#include "tests/fuzz/scratch.h"

namespace {

// The lines that start a cache valid here: written for no faces and read back.
std::string validStart() {
  const std::string path = fuzz::scratchDir() + "/start";
  os2::gpi::writeFontCache(path, {});
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  fuzz::require(!text.str().empty(), "an empty cache can be written");
  return text.str();
}

os2::gpi::FontCacheContents writtenAndRead(const os2::gpi::FontCacheContents& contents, const char* name) {
  const std::string path = fuzz::scratchDir() + "/" + name;
  std::remove(path.c_str());
  os2::gpi::writeFontCache(path, contents);
  return os2::gpi::readFontCache(path);
}

}  // namespace

namespace os2::gpi {
bool operator==(const FontLocation& a, const FontLocation& b) {
  return a.family == b.family && a.file == b.file && a.index == b.index;
}
}  // namespace os2::gpi

namespace {

bool same(const os2::gpi::FontCacheContents& a, const os2::gpi::FontCacheContents& b) {
  return a.faces == b.faces && a.opened == b.opened && a.watched == b.watched;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string start = validStart();
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) text = start + text;
  const std::string path = fuzz::scratchDir() + "/cache";
  fuzz::writeFile(path, text);
  const os2::gpi::FontCacheContents read = os2::gpi::readFontCache(path);
  const os2::gpi::FontCacheContents once = writtenAndRead(read, "once");
  const os2::gpi::FontCacheContents twice = writtenAndRead(once, "twice");
  fuzz::require(same(once, twice), "a cache written and read is read the same after the next write");
  return 0;
}
