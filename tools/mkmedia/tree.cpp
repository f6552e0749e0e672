/*
 * Walks a source tree depth first and collects one record per directory. Entries it cannot take
 * become messages in a shared list and the walk goes on, so one pass reports many problems. Links
 * to regular files inside the root are taken as files, while links to directories are not entered,
 * which keeps the recursion from looping.
 */
#include "tools/mkmedia/tree.h"

#include <algorithm>
#include <system_error>

namespace mkmedia {

namespace fs = std::filesystem;

namespace {

// Whether a link found in the tree ends inside it; a link out of it is not followed.
bool leadsInside(const fs::path& link, const fs::path& root) {
  std::error_code error, rootError;
  fs::path target = fs::canonical(link, error);
  fs::path top = fs::canonical(root, rootError);
  if (error || rootError) return true;  // a broken link: refused below as neither a file nor a directory
  // Compares whole path components, not characters: with root /m/src, a target in /m/src2 differs
  // at the last component of the root and counts as outside.
  auto [end, rest] = std::mismatch(top.begin(), top.end(), target.begin(), target.end());
  return end == top.end();
}

void scan(const fs::path& root, SourceDirectory directory, std::vector<SourceDirectory>& out,
          std::vector<std::string>& problems) {
  std::error_code error;
  fs::path here = root / directory.relative;
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator it(here, error), end; !error && it != end; it.increment(error))
    entries.push_back(*it);
  if (error) {
    problems.push_back("cannot read the directory " + here.string() + ": " + error.message());
    return;
  }
  // directory_iterator promises no order, so sorting makes the result the same on every host.
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  for (const auto& entry : entries) {
    std::string name = entry.path().filename().string();
    fs::file_status own = entry.symlink_status(error);
    // The status is that of the entry itself, so a link to a directory does not pass here and is
    // refused further down.
    if (!error && fs::is_directory(own)) {
      directory.directories.push_back(name);
      continue;
    }
    if (!error && fs::is_symlink(own) && !leadsInside(entry.path(), root)) {
      problems.push_back(entry.path().string() + " is a link that leads out of " + root.string() +
                         ", which is not followed");
      continue;
    }
    fs::file_status target = error ? fs::file_status{} : entry.status(error);  // follows a link
    // For a link this is the size of the file it leads to. A directory may set the error here, so
    // the directory test below relies on the target's type alone.
    uint64_t size = error ? 0 : entry.file_size(error);
    if (!error && fs::is_regular_file(target)) {
      directory.files.push_back({name, entry.path(), size});
    } else if (fs::is_directory(target)) {
      problems.push_back(entry.path().string() + " is a link to a directory, which is not followed");
    } else {
      problems.push_back(entry.path().string() + " is neither a file nor a directory" +
                         (error ? " (" + error.message() + ")" : std::string()));
    }
    error.clear();
  }
  // These copies are taken before the record is moved into the output, which happens ahead of the
  // recursion so that parents precede their children.
  std::vector<std::string> subdirectories = directory.directories;
  fs::path relative = directory.relative;
  std::string section = directory.section;
  out.push_back(std::move(directory));
  for (const auto& name : subdirectories) {
    SourceDirectory child;
    child.section = joinSection(section, name);
    child.relative = relative / name;
    scan(root, std::move(child), out, problems);
  }
}

}  // namespace

std::string joinSection(const std::string& section, const std::string& name) {
  return section.empty() ? name : section + "\\" + name;
}

std::vector<SourceDirectory> scanTree(const fs::path& root, std::vector<std::string>& problems) {
  std::vector<SourceDirectory> out;
  scan(root, SourceDirectory{}, out, problems);
  return out;
}

}  // namespace mkmedia
