/*
 * Tells a medium from any other directory by comparing what lies in it with what its setup.ini
 * names. namedIn reads the script into two sets, files and their directories, and strangerInMedium
 * walks the directory until it meets an entry in neither. Only extra entries count; a named file
 * that is missing goes unnoticed.
 */
#include "tools/mkmedia/old_medium.h"

#include <algorithm>
#include <fstream>
#include <set>

namespace mkmedia {

namespace fs = std::filesystem;

namespace {

struct Named {
  std::set<std::string> files;        // paths relative to the medium, with '/'
  std::set<std::string> directories;  // the directories they are in
};

// Dropping '\r' matters because getline leaves it at the end of a CR LF line.
std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The files of each section's KEY=SOURCE lines: SOURCE, or KEY where SOURCE
// is empty, relative to the medium.
Named namedIn(const fs::path& script) {
  Named named;
  std::ifstream in(script);
  std::string section;
  for (std::string line; std::getline(in, line);) {
    line = trimmed(line);
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      continue;
    }
    const size_t eq = line.find('=');
    if (section.empty() || section == "SETTINGS" || eq == std::string::npos) continue;
    std::string path = trimmed(line.substr(eq + 1));
    // Under a section, A.TXT= names A.TXT itself, while A.TXT=DATA\MAPS\A.TX_ names
    // DATA/MAPS/A.TX_ and adds the directories DATA and DATA/MAPS.
    if (path.empty()) path = trimmed(line.substr(0, eq));
    std::replace(path.begin(), path.end(), '\\', '/');
    named.files.insert(path);
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
      named.directories.insert(path.substr(0, slash));
  }
  return named;
}

}  // namespace

std::string strangerInMedium(const fs::path& directory) {
  std::error_code error;
  if (!fs::is_regular_file(fs::symlink_status(directory / "setup.ini", error))) return "setup.ini";
  const Named named = namedIn(directory / "setup.ini");
  fs::recursive_directory_iterator it(directory, error), end;
  if (error) return ".";
  for (; it != end; it.increment(error)) {
    if (error) return ".";
    const std::string path = fs::relative(it->path(), directory, error).generic_string();
    // A link to a directory is judged as a file, since the walk does not descend into it.
    if (it->is_directory(error) && !it->is_symlink(error)) {
      if (!named.directories.count(path)) return path + "/";
      continue;
    }
    if (path == "setup.ini" || path == "setup.log" || named.files.count(path)) continue;
    return path;
  }
  return error ? "." : "";
}

}  // namespace mkmedia
