#include "os2/wp/object_store.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string_view>

#include "hostio/regular_file.h"
#include "hostio/written_file_systems.h"
#include "os2/dos/installation_recorder.h"
#include "os2/dos/platform.h"
#include "os2/storage/store_file.h"
#include "os2/storage/text_fields.h"

namespace os2::wp {

namespace {

using os2::storage::decodeField;
using os2::storage::encodeField;

constexpr ULONG kFolderHandles = 0x00030000;
constexpr ULONG kOtherHandles = 0x00020000;
// The number has to stay within the low 16 bits: 0x10000 joined to kOtherHandles would give
// 0x00030000, in the folders' range.
constexpr ULONG kLastNumber = 0xFFFF;
constexpr const char* kSetupPrefix = "Setup.";

// The first line of a store; the last one checks all before it, so that a
// file a crash left incomplete is known as such. The first line of earlier
// stores, which have no check (each was synced before it took its name).
constexpr std::string_view kHeader =
    "; Workplace Shell objects: one section per object; the last line checks the rest.\n";
constexpr std::string_view kUncheckedHeader = "; Workplace Shell objects: one section per object.\n";
constexpr std::string_view kCheck = "; check ";

// FNV-1a, 64 bits: enough to tell a torn or zeroed file from a whole one.
std::string checkOf(std::string_view text) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : text) hash = (hash ^ c) * 0x100000001b3ull;
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  return std::string(kCheck) + digits + "\n";
}

// Whether `text` is a whole store: checked, or an earlier one without a
// check; an empty file, or anything else, only where no flushed copy says
// otherwise (`copied`).
bool isWhole(std::string_view text, bool copied) {
  if (text.substr(0, kHeader.size()) == kHeader) {
    const size_t last = text.size() < 2 ? std::string_view::npos : text.rfind('\n', text.size() - 2);
    if (last == std::string_view::npos || text.back() != '\n') return false;
    return text.substr(last + 1) == checkOf(text.substr(0, last + 1));
  }
  if (text.substr(0, kUncheckedHeader.size()) == kUncheckedHeader) return true;
  return !copied;
}

// The file this process last saved without a sync, so that its next save
// knows the store on the disk is its own: a crash leaves either it whole or
// what there was before (no store, or the flushed copy).
struct SavedUnsynced {
  std::mutex lock;
  dev_t device = 0;
  ino_t inode = 0;
  std::string text;  // what it holds: a file of another that took a freed inode's number differs
};

// Links the synced store at `path` as its flushed copy, that name on the
// disk before any store goes unsynced. Best effort: without it the next
// store is synced again.
void keepCopy(const std::string& path) {
  const std::string copy = os2::storage::flushedCopyOf(path);
  if (link(path.c_str(), copy.c_str()) != 0) return;
  const std::string directory = path.substr(0, path.rfind('/'));
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || fsync(fd) != 0) unlink(copy.c_str());
  if (fd >= 0) close(fd);
}

SavedUnsynced& savedUnsynced() {
  static SavedUnsynced& instance =
      *new SavedUnsynced;  // never destroyed: threads may outlive static destructors
  return instance;
}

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
  const std::string path = dir_ + "/objects.ini", copy = os2::storage::flushedCopyOf(path);
  std::string text, error;
  if (!hostio::readRegularFile(path, &text, &error) && !error.empty()) {
    hostio::reportOnce("PM: the desktop's store " + error);
    return;
  }
  struct stat copied;
  copied_ = lstat(copy.c_str(), &copied) == 0;
  if (struct stat read; stat(path.c_str(), &read) == 0) {
    device_ = read.st_dev;
    inode_ = read.st_ino;
  }
  readText_ = text;
  if (!isWhole(text, copied_)) {
    // A crash came while it was written: the last store flushed, which may be older.
    std::string older;
    if (!hostio::readRegularFile(copy, &older, &error) || !isWhole(older, false)) older.clear();
    hostio::reportOnce(
        "PM: the desktop's store " + path + " is incomplete (a crash while it was written); " +
        (older.empty() ? "it reads as an empty desktop" : "reading " + copy + ", the last one flushed"));
    text = older;
  }
  load(text);
  ok_ = true;
}

void ObjectStore::load(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  // Null in [Store] and before the first section. It points into objects_, whose growth may move
  // the elements, so it is set again after each push_back.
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
      // Base 0 accepts the 0x form that save() writes; a name that is no number gives 0, and the
      // section is dropped below.
      current->handle = static_cast<HOBJECT>(std::strtoul(name.c_str(), nullptr, 0));
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    // The first = splits the line, so later ones stay in the value.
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
  // This comes after the damaged sections are dropped, so a desktop lost that way is put back too.
  if (!findById(kDesktopId)) objects_.insert(objects_.begin(), desktopObject());
  if (nextHandle_ < 2) nextHandle_ = 2;
}

DesktopObject* ObjectStore::findByHandle(HOBJECT handle) {
  for (DesktopObject& object : objects_)
    if (object.handle == handle) return &object;
  return nullptr;
}

DesktopObject* ObjectStore::findById(const std::string& objectId) {
  // Without this, an empty ID would match the first object that has none.
  if (objectId.empty()) return nullptr;
  for (DesktopObject& object : objects_)
    if (strcasecmp(object.objectId.c_str(), objectId.c_str()) == 0) return &object;
  return nullptr;
}

// A number in use in one range is skipped for both: with 2 next and 0x00030002 present, a program
// gets 0x00020003 and the counter moves to 4. The counter reaches the file only with save().
HOBJECT ObjectStore::newHandle(bool folder) {
  // Skip numbers taken in either range, e.g. by a store edited by hand.
  while (nextHandle_ <= kLastNumber &&
         (findByHandle(kFolderHandles | nextHandle_) || findByHandle(kOtherHandles | nextHandle_)))
    ++nextHandle_;
  if (nextHandle_ > kLastNumber) return NULLHANDLE;
  return (folder ? kFolderHandles : kOtherHandles) | nextHandle_++;
}

bool ObjectStore::save() {
  if (!ok_ || !lock_ || !lock_->held()) return false;
  std::ostringstream out;
  out << kHeader << "[Store]\nNextHandle=" << nextHandle_ << "\n";
  for (const DesktopObject& o : objects_) {
    out << "\n[" << hexHandle(o.handle) << "]\nClass=" << encodeField(o.className)
        << "\nTitle=" << encodeField(o.title) << "\nObjectID=" << encodeField(o.objectId)
        << "\nLocation=" << encodeField(o.location) << "\n";
    for (const auto& [key, value] : o.setup)
      out << kSetupPrefix << encodeField(key) << "=" << encodeField(value) << "\n";
  }
  std::string text = out.str();
  text += checkOf(text);
  const std::string path = dir_ + "/objects.ini";
  SavedUnsynced& saved = savedUnsynced();
  std::lock_guard guard(saved.lock);
  // Within an installation, whose end flushes everything it wrote, the store
  // goes unsynced when a crash before that flush leaves a whole store: the
  // flushed copy, no store at all, or this process's own unsynced one before.
  const bool own = inode_ != 0 && device_ == saved.device && inode_ == saved.inode && readText_ == saved.text;
  const bool unsynced = os2::dos::recordingInstallation() && (copied_ || inode_ == 0 || own);
  using os2::storage::Durability;
  if (!os2::storage::replaceFile(
          path, text, unsynced ? Durability::kWithTheProcessFlush : Durability::kSurvivesPowerLoss))
    return false;
  // The first store of an installation that had to be synced becomes the
  // flushed copy, so that the next ones need not be.
  if (os2::dos::recordingInstallation() && !unsynced && !copied_) keepCopy(path);
  struct stat written;
  const bool known = stat(path.c_str(), &written) == 0;
  saved.device = unsynced && known ? written.st_dev : 0;
  saved.inode = unsynced && known ? written.st_ino : 0;
  saved.text = unsynced && known ? std::move(text) : std::string();
  return true;
}

}  // namespace os2::wp
