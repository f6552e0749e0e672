/*
 * Turns stored objects into the list that the desktop and its folders show. DesktopModel::read
 * takes them from the store, or from a list being saved, drops unknown classes, and follows each
 * object's location from folder to folder, keeping those that arrive at the desktop. What is kept
 * gets an icon, and a program is checked for a file to start. Problems go to ProblemLog and do not
 * stop the reading. The lookups return pointers into the model, which the next read makes invalid.
 */
#include "os2/wp/desktop_model.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>

#include "os2/dos/pathmap.h"
#include "os2/drivers/transcript.h"
#include "os2/wp/object_icons.h"
#include "os2/wp/object_openers.h"
#include "os2/wp/program_start.h"

namespace os2::wp {
namespace {

bool knownClass(const std::string& name) {
  return name == "WPFolder" || name == "WPProgram" || name == "WPDesktop" || name == kInstalledSoftwareClass;
}

bool sameId(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// The first match in store order wins. An empty ID matches no folder, so folders without an ID
// cannot hold anything. The result points into `all`, which must not grow while it is used.
const DesktopObject* folderWithId(const std::vector<DesktopObject>& all, const std::string& id) {
  for (const DesktopObject& object : all)
    if (object.isFolder() && !id.empty() && sameId(object.objectId, id)) return &object;
  return nullptr;
}

// Why a program object cannot start, where that shows without starting it.
std::string programProblem(const ShellObject& object) {
  const std::string exe = object.setup("EXENAME");
  if (exe.empty()) return "no EXENAME";
  // The system editor is recognised by its name, so no file has to exist for it.
  if (isSystemEditor(exe)) return {};
  os2::dos::MappedPath mapped;
  if (os2::dos::mapPath(exe.c_str(), mapped) != NO_ERROR || !mapped.exists || mapped.isDirectory)
    return "program " + exe + " not found";
  return {};
}

// Control characters as the transcript writes them, so that nothing a store
// holds forges a line or reaches the terminal as an escape sequence.
std::string controlsEscaped(const std::string& text) {
  std::string out;
  // Unsigned, so that bytes from 0x80 up, as in UTF-8 text, do not count as negative and fall
  // below 0x20. They pass unchanged, while an escape byte becomes \x1B.
  for (unsigned char c : text) {
    if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", c);
      out += code;
    } else {
      out += char(c);
    }
  }
  return out;
}

}  // namespace

std::string ShellObject::setup(const char* key) const {
  const std::string* value = findSetupKey(stored.setup, key);
  return value ? *value : std::string();
}

void ProblemLog::name(const DesktopObject& object, const std::string& why) {
  char handle[16];
  std::snprintf(handle, sizeof handle, "0x%08X", object.handle);
  std::string line = std::string("desktop: object ") + handle + " " + os2::drivers::quoted(object.title) +
                     ": " + controlsEscaped(why);
  // The whole line is the key: reading the store again stays quiet, but the same object with
  // another title or reason is named anew.
  if (!named_.insert(line).second) return;
  std::fprintf(stderr, "%s\n", line.c_str());
}

bool DesktopModel::read(ProblemLog& problems, const std::vector<DesktopObject>* saving) {
  // Cleared first, so that a store that cannot be read leaves the model empty rather than out of
  // date.
  objects_.clear();
  std::vector<DesktopObject> stored;
  if (saving) {
    // A copy, because the loop below moves objects out of `stored` and the caller still needs its
    // list.
    stored = *saving;
  } else {
    ObjectStore store(ObjectStore::Access::kRead);
    if (!store.ok()) return false;
    stored = store.objects();
  }
  std::vector<DesktopObject> known;
  for (DesktopObject& object : stored) {
    if (knownClass(object.className))
      known.push_back(std::move(object));
    else
      problems.name(object, "unknown class " + object.className);
  }
  // `known` is complete from here on; the chains below hold pointers into it, which adding an
  // object could invalidate.
  for (DesktopObject& object : known) {
    // Known, so that it is not reported, but the desktop is not an icon on itself.
    if (object.className == "WPDesktop") continue;
    std::vector<const DesktopObject*> chain;
    bool shown = false;
    for (const DesktopObject* at = &object;;) {
      chain.push_back(at);
      // Compared by ID alone, so the walk ends here whether or not the store holds an object for
      // the desktop.
      if (sameId(at->location, kDesktopId)) {
        shown = true;
        break;
      }
      const DesktopObject* parent = folderWithId(known, at->location);
      if (!parent) {
        problems.name(object, "its folder " + at->location + " does not exist");
        break;
      }
      // A parent already in the chain would make the walk endless. With A in B and B in A, the
      // walk from A reaches B, finds A again and reports a loop; a folder that names itself has
      // `parent == at`.
      if (parent == &object || std::find(chain.begin(), chain.end(), parent) != chain.end()) {
        problems.name(object, parent == at ? "a folder inside itself" : "inside a loop of folders");
        break;
      }
      at = parent;
    }
    if (!shown) continue;
    ShellObject shell{object, nullptr};
    const bool program = object.className == "WPProgram";
    const IconKind kind = object.isFolder()                        ? IconKind::folder
                          : !program                               ? IconKind::installedSoftware
                          : isSystemEditor(shell.setup("EXENAME")) ? IconKind::editor
                                                                   : IconKind::program;
    // Set first, so an object whose own icon file cannot be read is still shown with the picture
    // of its kind.
    ObjectIcon icon = builtInIcon(kind);
    if (const std::string file = shell.setup("ICON"); !file.empty()) {
      std::string error;
      if (ObjectIcon own = iconFromFile(file, &error); own.picture)
        icon = own;
      else
        problems.name(object, error);
    }
    shell.icon = icon.picture;
    shell.pointer = icon.pointer;
    if (program) {
      // Only named: the program keeps its icon on the desktop even when its file is missing.
      if (const std::string why = programProblem(shell); !why.empty()) problems.name(object, why);
    }
    objects_.push_back(std::move(shell));
  }
  return true;
}

std::vector<const ShellObject*> DesktopModel::contentsOf(const std::string& folderId) const {
  // Direct contents only; what lies in a folder inside this one is found by asking with that
  // folder's ID.
  std::vector<const ShellObject*> out;
  for (const ShellObject& object : objects_)
    if (sameId(object.stored.location, folderId)) out.push_back(&object);
  return out;
}

const ShellObject* DesktopModel::byHandle(HOBJECT handle) const {
  for (const ShellObject& object : objects_)
    if (object.stored.handle == handle) return &object;
  // Also the answer for an object that read() left out, so a handle from the store is not sure to
  // be found here.
  return nullptr;
}

}  // namespace os2::wp
