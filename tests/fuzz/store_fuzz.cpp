// Arbitrary bytes as the desktop's object store, then as a setup string and
// a title for a new object (after the first 0xFF byte, and the next): every
// store reads, saves and reads back as the same objects, and an object
// created from any setup string is in the store as it was given.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "os2/wp.h"
#include "os2/wp/object_store.h"
#include "os2/wp/setup_string.h"
#include "tests/fuzz/scratch.h"

namespace {

using os2::wp::DesktopObject;
using os2::wp::ObjectStore;

bool same(const std::vector<DesktopObject>& a, const std::vector<DesktopObject>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].handle != b[i].handle || a[i].className != b[i].className || a[i].title != b[i].title ||
        a[i].objectId != b[i].objectId || a[i].location != b[i].location || a[i].setup != b[i].setup)
      return false;
  }
  return true;
}

std::vector<DesktopObject> stored() {
  ObjectStore store(ObjectStore::Access::kRead);
  fuzz::require(store.ok(), "a store that is there reads");
  return store.objects();
}

// The parts of the input: the store, the setup string, the title.
std::string_view part(std::string_view& rest) {
  const size_t end = rest.find('\xFF');
  const std::string_view taken = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  return taken;
}

void checkSetupKeys(const os2::wp::SetupKeys& keys) {
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string& key = keys[i].first;
    fuzz::require(!key.empty() && key.find_first_of("=;abcdefghijklmnopqrstuvwxyz") == std::string::npos,
                  "setup keys are upper case, without = or ;");
    fuzz::require(keys[i].second.find(';') == std::string::npos, "setup values end at a semicolon");
    for (size_t j = 0; j < i; ++j) fuzz::require(keys[j].first != key, "each key once");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string desktop = fuzz::scratchDir() + "/prefix/desktop";
  std::filesystem::create_directories(desktop);
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string_view file = part(rest);
  // As the calls see them: up to a zero byte.
  const std::string setup = std::string(part(rest)).c_str();
  const std::string title = std::string(rest).c_str();
  fuzz::writeFile(desktop + "/objects.ini", file);

  std::vector<DesktopObject> before;
  {
    ObjectStore store;
    fuzz::require(store.ok(), "a store that is there opens for a change");
    before = store.objects();
    fuzz::require(store.save(), "a store saves");
  }
  fuzz::require(same(before, stored()), "a store saved reads back as it was");

  const os2::wp::SetupKeys keys = os2::wp::parseSetupString(setup);
  checkSetupKeys(keys);
  const HOBJECT made =
      WinCreateObject("WPProgram", title.c_str(), setup.c_str(), "<WP_DESKTOP>", CO_REPLACEIFEXISTS);
  if (made == NULLHANDLE) return 0;
  const std::vector<DesktopObject> after = stored();
  const DesktopObject* object = nullptr;
  for (const DesktopObject& o : after)
    if (o.handle == made) object = &o;
  fuzz::require(object != nullptr, "a new object is in the store");
  fuzz::require(object->title == title, "a new object keeps its title");
  for (const auto& [key, value] : keys) {
    const std::string* kept = os2::wp::findSetupKey(object->setup, key);
    fuzz::require(key == "OBJECTID" ? object->objectId == value : kept && *kept == value,
                  "a new object keeps its setup");
  }
  return 0;
}
