// The source tree of a medium: its directories, parents before children,
// each with its files and subdirectories in name order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace mkmedia {

struct SourceFile {
  std::string name;
  std::filesystem::path host;
  uint64_t size = 0;
};

struct SourceDirectory {
  std::string section;             // relative path with backslashes; empty for the top
  std::filesystem::path relative;  // the same, as a host path
  std::vector<SourceFile> files;
  std::vector<std::string> directories;  // names of the subdirectories
};

// Walks the tree under `root`. Anything that is neither a file nor a directory
// (devices, sockets, unreadable directories) goes to `problems`.
std::vector<SourceDirectory> scanTree(const std::filesystem::path& root, std::vector<std::string>& problems);

// "DATA\MAPS" for a section, "DATA\MAPS\A.EX_" for a stored file.
std::string joinSection(const std::string& section, const std::string& name);

}  // namespace mkmedia
