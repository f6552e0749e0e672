/*
 * Turns the text of a drive map into a table of host roots indexed by letter, and finds the drive
 * and directory that stand for a host directory. Roots from the file are stored in canonical form,
 * because the placing compares paths as plain text; a directory to be placed needs the same form.
 * Bad lines are reported and skipped one by one, so the rest of the map still counts.
 */
#include "os2/dos/drive_map.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "hostio/regular_file.h"
#include "os2/dos/pathmap.h"
#include "os2/os2def.h"

namespace os2::dos {

namespace {

std::string trim(const std::string& text) {
  const char* blanks = " \t\r\n";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Works on the text alone, without asking the host: "/a/./b//../c" becomes "/a/c". A ".." at the
// root is dropped, and nothing but "/" itself ends in a slash.
std::string lexicalNormal(const std::string& path) {
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t next = path.find('/', pos);
    if (next == std::string::npos) next = path.size();
    std::string part = path.substr(pos, next - pos);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    pos = next + 1;
  }
  std::string out;
  for (const auto& part : parts) out += "/" + part;
  return out.empty() ? "/" : out;
}

}  // namespace

std::string canonicalHostPath(const std::string& path) {
  std::string absolute = path;
  if (absolute.empty() || absolute[0] != '/') {
    char cwd[PATH_MAX];
    absolute = std::string(getcwd(cwd, sizeof cwd) ? cwd : "/") + "/" + absolute;
  }
  char resolved[PATH_MAX];
  // realpath fails if any part of the path is missing. The textual form then stands in, with links
  // left unresolved and ".." simply removing the name before it.
  if (realpath(absolute.c_str(), resolved)) return resolved;
  return lexicalNormal(absolute);
}

void readDriveMap(const std::string& path, DriveRoots& roots, std::vector<std::string>* problems) {
  std::string text, error;
  if (!hostio::readRegularFile(path, &text, &error)) {
    // A failure without an error text is passed over silently; either way the roots stay as the
    // caller set them.
    if (problems && !error.empty())
      problems->push_back("the drive map " + error + ": no drives but C: and Z:");
    return;
  }
  auto skip = [&](int number, const std::string& line, const std::string& why) {
    if (problems) problems->push_back(path + " line " + std::to_string(number) + ": \"" + line + "\" " + why);
  };
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    line = trim(line);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    char letter = line[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    // Lower case letters were raised above, so "d:/x" is taken as D:. Three characters are the
    // least that can name a root, as in "D:/".
    if (line.size() < 3 || line[1] != ':' || letter < 'A' || letter > 'Z') {
      skip(number, line, "is not a drive line (\"D: /host/dir\"): ignored");
      continue;
    }
    if (letter == 'C' || letter == 'Z') {
      skip(number, line, "is ignored: C: is the prefix's drive_c and Z: the host's root");
      continue;
    }
    std::string root = trim(line.substr(2));
    if (root.empty() || root[0] != '/') {
      skip(number, line, "names no absolute host directory: ignored");
      continue;
    }
    // D: goes to index 3. A later line for the same letter replaces the earlier one.
    roots[letter - 'A'] = canonicalHostPath(root);
  }
}

DrivePlace placeOnDrive(const DriveRoots& roots, const std::string& hostDir) {
  DrivePlace best;
  size_t bestLength = 0;
  for (int i = 0; i < 26; ++i) {
    const std::string& root = roots[i];
    if (root.empty()) continue;
    // The slash after the prefix keeps "/home/user2" from counting as below "/home/user". The
    // index is in range, since a match of the whole root without equality means that hostDir is
    // longer.
    bool under = root == "/" || hostDir == root ||
                 (hostDir.compare(0, root.size(), root) == 0 && hostDir[root.size()] == '/');
    // Of two equally long roots the lower letter wins, because a later one must be strictly
    // longer.
    if (!under || (best.drive && root.size() <= bestLength)) continue;
    best.drive = i + 1;
    bestLength = root.size();
  }
  if (!best.drive) return best;
  // With root "/home", "/home/u/docs" leaves "/u/docs", then "u/docs", and ends as "u\docs".
  std::string rest = hostDir.substr(roots[best.drive - 1] == "/" ? 1 : bestLength);
  if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
  std::string dir;
  size_t pos = 0;
  while (pos < rest.size()) {
    size_t next = rest.find('/', pos);
    if (next == std::string::npos) next = rest.size();
    std::string part = rest.substr(pos, next - pos);
    // One name that OS/2 cannot express makes the whole path unusable, so the place falls back to
    // the root of the drive.
    if (!representableName(part)) return {best.drive, ""};
    dir += (dir.empty() ? "" : "\\") + part;
    pos = next + 1;
  }
  // Three bytes for "X:\" and the terminating zero must fit too.
  if (dir.size() + 4 > CCHMAXPATH) dir.clear();
  best.currentDir = dir;
  return best;
}

}  // namespace os2::dos
