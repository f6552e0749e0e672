#include "os2/wp/object_store.h"

#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "hostio/regular_file.h"
#include "hostio/written_file_systems.h"
#include "os2/dos/platform.h"
#include "os2/storage/store_file.h"
#include "os2/storage/text_fields.h"

namespace os2::wp {

namespace {

using os2::storage::decodeField;
using os2::storage::encodeField;

constexpr ULONG kFolderHandles = 0x00030000;
constexpr ULONG kOtherHandles = 0x00020000;
constexpr ULONG kLastNumber = 0xFFFF;
constexpr const char* kSetupPrefix = "Setup.";

DesktopObject desktopObject() {
  DesktopObject desktop;
  desktop.handle = kFolderHandles | 1;
  desktop.className = "WPDesktop";
  desktop.title = "Desktop";
  desktop.objectId = kDesktopId;
  return desktop;
}

std::string hexHandle(HOBJECT handle) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", handle);
  return text;
}

}  // namespace

ObjectStore::ObjectStore(Access access) : dir_(os2::dos::prefixPath() + "/desktop") {
  if (access == Access::kChange) {
    // The directory is made only when its lock file cannot be, so the usual
    // change costs no mkdir.
    lock_.emplace(dir_ + "/.lock");
    if (lock_->directoryMissing()) {
      if (mkdir(dir_.c_str(), 0700) != 0 && errno != EEXIST) return;
      hostio::noteWrittenDirectory(os2::dos::prefixPath());  // its name, flushed with the store
      lock_.emplace(dir_ + "/.lock");
    }
    if (!lock_->held()) return;
  }
  std::string text, error;
  if (!hostio::readRegularFile(dir_ + "/objects.ini", &text, &error) && !error.empty()) {
    hostio::reportOnce("PM: the desktop's store " + error);
    return;
  }
  load(text);
  ok_ = true;
}

void ObjectStore::load(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  DesktopObject* current = nullptr;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      const std::string name = line.substr(1, line.size() - 2);
      current = nullptr;
      if (name == "Store") continue;
      objects_.push_back(DesktopObject{});
      current = &objects_.back();
      current->handle = static_cast<HOBJECT>(std::strtoul(name.c_str(), nullptr, 0));
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = decodeField(line.substr(eq + 1));
    if (!current) {
      if (key == "NextHandle") nextHandle_ = static_cast<ULONG>(std::strtoul(value.c_str(), nullptr, 0));
    } else if (key == "Class") {
      current->className = value;
    } else if (key == "Title") {
      current->title = value;
    } else if (key == "ObjectID") {
      current->objectId = value;
    } else if (key == "Location") {
      current->location = value;
    } else if (key.rfind(kSetupPrefix, 0) == 0) {
      setSetupKey(&current->setup, decodeField(key.substr(std::char_traits<char>::length(kSetupPrefix))),
                  value);
    }
  }
  // Sections without a handle or class are damage, not objects.
  std::erase_if(objects_,
                [](const DesktopObject& o) { return o.handle == NULLHANDLE || o.className.empty(); });
  if (!findById(kDesktopId)) objects_.insert(objects_.begin(), desktopObject());
  if (nextHandle_ < 2) nextHandle_ = 2;
}

DesktopObject* ObjectStore::findByHandle(HOBJECT handle) {
  for (DesktopObject& object : objects_)
    if (object.handle == handle) return &object;
  return nullptr;
}

DesktopObject* ObjectStore::findById(const std::string& objectId) {
  if (objectId.empty()) return nullptr;
  for (DesktopObject& object : objects_)
    if (strcasecmp(object.objectId.c_str(), objectId.c_str()) == 0) return &object;
  return nullptr;
}

HOBJECT ObjectStore::newHandle(bool folder) {
  // Skip numbers taken in either range, e.g. by a store edited by hand.
  while (nextHandle_ <= kLastNumber &&
         (findByHandle(kFolderHandles | nextHandle_) || findByHandle(kOtherHandles | nextHandle_)))
    ++nextHandle_;
  if (nextHandle_ > kLastNumber) return NULLHANDLE;
  return (folder ? kFolderHandles : kOtherHandles) | nextHandle_++;
}

bool ObjectStore::save() {
  std::ostringstream out;
  out << "; Workplace Shell objects: one section per object.\n[Store]\nNextHandle=" << nextHandle_ << "\n";
  for (const DesktopObject& o : objects_) {
    out << "\n[" << hexHandle(o.handle) << "]\nClass=" << encodeField(o.className)
        << "\nTitle=" << encodeField(o.title) << "\nObjectID=" << encodeField(o.objectId)
        << "\nLocation=" << encodeField(o.location) << "\n";
    for (const auto& [key, value] : o.setup)
      out << kSetupPrefix << encodeField(key) << "=" << encodeField(value) << "\n";
  }
  return ok_ && lock_ && lock_->held() && os2::storage::replaceFile(dir_ + "/objects.ini", out.str());
}

}  // namespace os2::wp
