/*
 * Plans the medium from a scanned tree. planLayout walks the directories in order, drops those
 * with no files at or below them, and has the names, paths, clashes and list sizes of the rest
 * checked; the checks append to problems or warnings and go on, so one run can report many of
 * them. The caller must look at problems, since a layout is returned either way. The layout points
 * into the tree, which therefore has to outlive it.
 */
#include "tools/mkmedia/layout.h"

#include <map>

#include "tools/mkmedia/names.h"

namespace mkmedia {

namespace {

// A size of exactly 4 GiB is one too many: 4294967295 is the largest accepted.
constexpr uint64_t kMaxSize = 0xFFFFFFFFu;  // sizes are 32-bit in the installer

// "DATA\A.TXT", or the directory itself when `name` is empty.
std::string locationOf(const SourceDirectory& directory, const std::string& name = "") {
  if (name.empty()) return directory.section.empty() ? "the top directory" : directory.section;
  return joinSection(directory.section, name);
}

// Bytes that a list of these names takes in a name list.
size_t nameListSize(const std::vector<std::string>& names) {
  // Each name takes its length plus one byte, and the list one more: SETTINGS and BASE take 1 + 9
  // + 5 = 15.
  size_t size = 1;
  for (const auto& name : names) size += name.size() + 1;
  return size;
}

bool holdsFiles(const std::vector<SourceDirectory>& tree, const std::string& section) {
  for (const auto& directory : tree) {
    // The added backslash keeps DATA2 from counting as inside DATA, while DATA\SUB does.
    bool inside = directory.section == section || directory.section.starts_with(section + "\\");
    if (inside && !directory.files.empty()) return true;
  }
  return false;
}

// Names that share one name on the medium, where OS/2 does not tell case apart.
void checkClashes(const SourceDirectory& directory, const std::vector<PlannedFile>& files,
                  std::vector<std::string>& problems) {
  std::map<std::string, std::string> taken;  // folded name -> what uses it
  auto claim = [&](const std::string& name, const std::string& user) {
    // emplace leaves an existing entry alone, so the first claimant stays on record and later ones
    // are reported against it.
    auto [it, added] = taken.emplace(foldCase(name), user);
    if (!added && it->second != user) {
      problems.push_back(locationOf(directory, name) + ": " + user + " and " + it->second +
                         " would share one name");
    }
  };
  for (const auto& name : directory.directories) claim(name, "the directory " + locationOf(directory, name));
  for (const auto& file : files)
    claim(file.source->name, "the file " + locationOf(directory, file.source->name));
  // A file stored under its own name is skipped, as it would clash with the claim made for it just
  // above; with compression off that is every file.
  for (const auto& file : files) {
    if (file.compressedName != file.source->name)
      claim(file.compressedName, "the compressed file " + locationOf(directory, file.source->name));
  }
}

void checkDirectory(const SourceDirectory& directory, const std::vector<SourceDirectory>& tree,
                    std::vector<std::string>& problems) {
  const std::string& section = directory.section;
  if (section.size() > kMaxSectionName)
    problems.push_back(section + ": the directory path is longer than " + std::to_string(kMaxSectionName) +
                       " characters");
  std::string folded = foldCase(section);
  // Compared folded, so a directory named Settings is refused too.
  if (folded == "SETTINGS" || folded == "BASE")
    problems.push_back(section + ": the script uses this name for its own section");
  // The installer creates one level per file it installs, so a parent must
  // have a file of its own; its section comes first, as the tree is in order.
  size_t slash = section.rfind('\\');
  if (slash != std::string::npos) {
    std::string parent = section.substr(0, slash);
    for (const auto& other : tree) {
      // A parent with files only further down passes holdsFiles(), so it is caught here:
      // DATA\SUB\A.TXT with nothing directly in DATA is reported.
      if (other.section == parent && other.files.empty())
        problems.push_back(parent + " holds no file of its own, so the installer cannot create it before " +
                           section);
    }
  }
}

PlannedFile planFile(const SourceDirectory& directory, const SourceFile& file, const Settings& settings,
                     std::vector<std::string>& problems) {
  const std::string& name = file.name;
  const std::string where = locationOf(directory, name);
  std::string problem = problemWithName(name, false);
  if (!problem.empty()) problems.push_back(where + ": " + problem);
  PlannedFile entry{&file, settings.compression ? underscoreName(name) : name, false};
  // An underscore in the directory's path counts as much as one in the name.
  entry.mustCompress = settings.compression && (name.find('_') != std::string::npos ||
                                                directory.section.find('_') != std::string::npos);
  // The stored path is checked in its longer, compressed form, so that the
  // outcome does not depend on how well the file compresses.
  std::string value = joinSection(directory.section, entry.compressedName);
  // One message about length per file: the stored path is looked at only when the name itself
  // fits.
  if (name.size() > kMaxFileName)
    problems.push_back(where + ": the name is longer than " + std::to_string(kMaxFileName) + " characters");
  else if (value.size() > kMaxFileName)
    problems.push_back(where + ": its stored path " + value + " is longer than " +
                       std::to_string(kMaxFileName) + " characters");
  if (directory.section.empty() && foldCase(name) == "SETUP.INI")
    problems.push_back(where + ": the medium's own script has this name");
  if (file.size > kMaxSize) problems.push_back(where + ": larger than the installer's 4 GiB limit");
  return entry;
}

// The installation's desktop objects start VANDREL.EXE and open README in
// the installation directory.
void checkObjectTargets(const SourceDirectory& top, std::vector<std::string>& warnings) {
  // Only the file's name is folded, so callers pass the name in capitals.
  auto has = [&](const std::string& name) {
    for (const auto& file : top.files)
      if (foldCase(file.name) == name) return true;
    return false;
  };
  if (!has("VANDREL.EXE"))
    warnings.push_back(
        "the top directory has no VANDREL.EXE: the desktop object \"Vandrel\" would start nothing");
  if (!has("README"))
    warnings.push_back("the top directory has no README: the desktop object \"Readme\" would open nothing");
}

// Older installers read only the first kMaxNameList bytes of a name list and
// would leave out what follows.
void checkNameList(const std::string& what, size_t size, const Settings& settings,
                   std::vector<std::string>& problems) {
  if (size <= kMaxNameList || settings.largeSections) return;
  problems.push_back(what + " (their names take " + std::to_string(size) + " bytes of the " +
                     std::to_string(kMaxNameList) +
                     " that older installers read; --large-sections builds the medium for this installer)");
}

}  // namespace

Layout planLayout(const std::vector<SourceDirectory>& tree, const Settings& settings,
                  std::vector<std::string>& problems, std::vector<std::string>& warnings) {
  Layout layout;
  // The script's own two sections take room in the section list too, so they are counted from the
  // start.
  std::vector<std::string> sections = {"SETTINGS", "BASE"};
  for (const auto& directory : tree) {
    for (const auto& name : directory.directories) {
      std::string problem = problemWithName(name, true);
      if (!problem.empty()) problems.push_back(locationOf(directory, name) + ": " + problem);
    }
    // The top directory, whose section is empty, is planned even without files. The names of
    // subdirectories were checked above, so skipping here does not hide a bad one.
    if (!directory.section.empty() && !holdsFiles(tree, directory.section)) {
      warnings.push_back(directory.section +
                         " holds no files and is left out: the installer creates no empty directories");
      continue;
    }
    if (!directory.section.empty()) {
      checkDirectory(directory, tree, problems);
      sections.push_back(directory.section);
    }
    PlannedDirectory planned{&directory, {}};
    std::vector<std::string> keys;
    for (const auto& file : directory.files) {
      planned.files.push_back(planFile(directory, file, settings, problems));
      layout.requiredSpace += file.size;
      // The list is measured with the names from the tree, not the compressed ones.
      keys.push_back(file.name);
    }
    checkClashes(directory, planned.files, problems);
    checkNameList(locationOf(directory) + ": too many files for one section", nameListSize(keys), settings,
                  problems);
    layout.directories.push_back(std::move(planned));
  }
  checkNameList("too many directories", nameListSize(sections), settings, problems);
  // The first entry must be the top directory.
  if (!tree.empty()) checkObjectTargets(tree.front(), warnings);
  // The sum is kept in 64 bits, so two files of 3 GiB come out as 6 GiB and are refused, though
  // each passes on its own.
  if (layout.requiredSpace > kMaxSize)
    problems.push_back("the files take " + std::to_string(layout.requiredSpace) +
                       " bytes, more than the installer's 4 GiB limit");
  return layout;
}

}  // namespace mkmedia
