#include "tools/mkmedia/medium_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "lzss/encoder/compressor.h"
#include "tools/common/output_file.h"
#include "tools/mkmedia/tree.h"

namespace mkmedia {

namespace fs = std::filesystem;

namespace {

using File = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

File OpenSource(const fs::path& path, std::string& error) {
  File file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) error = "cannot open " + path.string() + ": " + std::strerror(errno);
  return file;
}

bool CopyAsIs(std::FILE* in, const fs::path& source, const fs::path& target, std::string& error) {
  tools::OutputFile out;
  if (!out.Open(target, error)) return false;
  std::vector<char> buffer(1 << 16);
  size_t got;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) {
    if (std::fwrite(buffer.data(), 1, got, out.stream()) != got) break;
  }
  if (std::ferror(in)) {
    error = "cannot read " + source.string() + ": " + std::strerror(errno);
    return false;
  }
  return out.Commit(error);
}

// Stores one file; sets the name it is stored under.
bool StoreFile(const PlannedFile& file, const Settings& settings, const fs::path& directory,
               std::string& storedName, std::string& error) {
  const SourceFile& source = *file.source;
  File in = OpenSource(source.host, error);
  if (!in) return false;
  if (settings.compression) {
    tools::OutputFile out;
    if (!out.Open(directory / file.compressedName, error)) return false;
    if (!lzss::CompressStream(in.get(), out.stream(), error)) {
      error = "cannot compress " + source.host.string() + ": " + error;
      return false;
    }
    long size = std::ftell(out.stream());
    if (file.mustCompress || (size >= 0 && static_cast<uint64_t>(size) < source.size)) {
      storedName = file.compressedName;
      return out.Commit(error);
    }
    out.Discard();
    std::rewind(in.get());
  }
  storedName = source.name;
  return CopyAsIs(in.get(), source.host, directory / source.name, error);
}

}  // namespace

bool WriteFiles(const Layout& layout, const Settings& settings, const fs::path& destination,
                std::vector<StoredSection>& sections, std::string& error) {
  for (const auto& directory : layout.directories) {
    const SourceDirectory& source = *directory.source;
    fs::path here = destination / source.relative;
    std::error_code code;
    fs::create_directories(here, code);
    if (code) {
      error = "cannot create " + here.string() + ": " + code.message();
      return false;
    }
    StoredSection section{source.section.empty() ? "BASE" : source.section, {}};
    for (const auto& file : directory.files) {
      StoredFile stored{file.source->name, ""};
      std::string storedName;
      if (!StoreFile(file, settings, here, storedName, error)) return false;
      std::string path = JoinSection(source.section, storedName);
      if (path != stored.target) stored.source = path;
      section.files.push_back(stored);
    }
    sections.push_back(std::move(section));
  }
  return true;
}

}  // namespace mkmedia
