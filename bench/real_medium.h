// Installation media made of what a real product ships: the bytes of the
// machine's own binaries and text (the corpus of corpus.h) and of files that
// are compressed already (.gz, .png, .xz, ...), laid out as a tree of files
// of given sizes and made into a medium by mkmedia, which stores the
// compressible files compressed and the others as they are. The tree is kept
// beside the medium: it is what an installation must end with, and what
// `cp -r` copies. Both are made once and kept in the build directory.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "bench/corpus.h"

namespace bench {

// The files that are compressed already under `roots`, one after another,
// up to `size` bytes, made once.
inline fs::path compressedPool(const Options& options, uint64_t size) {
  fs::path path = options.cacheDir / ("compressed-" + std::to_string(size / kMiB) + "MiB.bin");
  std::error_code error;
  if (fs::exists(path, error) && fs::file_size(path, error) > 0) return path;
  std::vector<fs::path> files;
  for (const char* root : {"/usr/share", "/usr/lib"}) {
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
      std::error_code ignored;
      if (it->is_regular_file(ignored) && !it->is_symlink(ignored) && looksCompressed(it->path()))
        files.push_back(it->path());
    }
    error.clear();
  }
  std::sort(files.begin(), files.end());
  fs::path partial = path;
  partial += ".partial";
  {
    std::ofstream out(partial, std::ios::binary);
    std::vector<char> buffer(1 << 20);
    uint64_t written = 0;
    for (const auto& file : files) {
      std::ifstream in(file, std::ios::binary);
      while (written < size &&
             in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())).gcount() > 0) {
        uint64_t take = std::min<uint64_t>(static_cast<uint64_t>(in.gcount()), size - written);
        out.write(buffer.data(), static_cast<std::streamsize>(take));
        written += take;
      }
      if (written >= size) break;
    }
  }
  fs::rename(partial, path, error);
  return path;
}

// Reads a file from where it was left, starting again at its beginning at its end.
class Loop {
 public:
  explicit Loop(const fs::path& path) : in_(path, std::ios::binary) {}

  bool copy(uint64_t bytes, std::ofstream& out) {
    while (bytes > 0) {
      size_t want = static_cast<size_t>(std::min<uint64_t>(bytes, buffer_.size()));
      size_t got = static_cast<size_t>(in_.read(buffer_.data(), static_cast<std::streamsize>(want)).gcount());
      if (got == 0) {
        if (restarted_) return false;  // an empty file
        in_.clear();
        in_.seekg(0);
        restarted_ = true;
        continue;
      }
      restarted_ = false;
      out.write(buffer_.data(), static_cast<std::streamsize>(got));
      bytes -= got;
    }
    return static_cast<bool>(out);
  }

 private:
  std::ifstream in_;
  std::vector<char> buffer_ = std::vector<char>(1 << 20);
  bool restarted_ = false;
};

// A medium: `files` files of `minBytes` to `maxBytes` each (evenly spread),
// every other one compressible, `perDirectory` to a directory.
struct MediumPlan {
  std::string name;
  int files = 0;
  uint64_t minBytes = 0;
  uint64_t maxBytes = 0;
  int perDirectory = 1000;
};

struct RealMedium {
  fs::path tree;    // the files as installed
  fs::path medium;  // setup.ini and the stored files
  uint64_t bytes = 0;
  uint64_t compressibleBytes = 0;      // of `bytes`, in the tree
  uint64_t storedCompressedBytes = 0;  // what those take on the medium
  int files = 0;
};

inline uint64_t bytesUnder(const fs::path& root, bool storedCompressedOnly) {
  uint64_t total = 0;
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    std::error_code ignored;
    if (!it->is_regular_file(ignored)) continue;
    std::string name = it->path().filename().string();
    if (storedCompressedOnly && (name.empty() || name.back() != '_')) continue;
    total += it->file_size(ignored);
  }
  return total;
}

// Makes the tree and its medium in `work` unless they are there from an earlier run.
inline bool makeRealMedium(const MediumPlan& plan, const fs::path& work, const Options& options,
                           const fs::path& compressible, const fs::path& compressed, RealMedium& made) {
  made.tree = work / "tree";
  made.medium = work / "medium";
  made.files = plan.files;
  fs::path done = work / "complete";
  std::error_code error;
  if (!fs::exists(done, error)) {
    fs::remove_all(work, error);
    fs::create_directories(made.tree, error);
    Loop text(compressible), packed(compressed);
    std::mt19937_64 random(plan.files);
    std::uniform_int_distribution<uint64_t> size(plan.minBytes, plan.maxBytes);
    uint64_t compressibleBytes = 0;
    for (int i = 0; i < plan.files; i++) {
      fs::path directory = made.tree;
      if (plan.files > plan.perDirectory) {
        char name[16];
        std::snprintf(name, sizeof name, "D%04d", i / plan.perDirectory);
        directory /= name;
        fs::create_directories(directory, error);
      }
      const bool packedAlready = i % 2 == 1;
      char name[32];
      std::snprintf(name, sizeof name, packedAlready ? "P%06d.GZ" : "F%06d.BIN", i);
      uint64_t bytes = size(random);
      std::ofstream out(directory / name, std::ios::binary);
      if (!(packedAlready ? packed : text).copy(bytes, out)) {
        std::fprintf(stderr, "install_bench: cannot write %s\n", (directory / name).c_str());
        return false;
      }
      if (!packedAlready) compressibleBytes += bytes;
    }
    std::string mkmedia = quote(options.binDir / "mkmedia") + " --large-sections " + quote(made.tree) + " " +
                          quote(made.medium) + " > " + quote(work / "mkmedia.out") + " 2>&1";
    if (std::system(mkmedia.c_str()) != 0) {
      std::fprintf(stderr, "install_bench: mkmedia could not make %s; see %s\n", made.medium.c_str(),
                   (work / "mkmedia.out").c_str());
      return false;
    }
    std::ofstream(done) << compressibleBytes << "\n";
  }
  std::ifstream(done) >> made.compressibleBytes;
  made.bytes = bytesUnder(made.tree, false);
  made.storedCompressedBytes = bytesUnder(made.medium, true);
  return true;
}

// True when the trees hold the same names, each file with the same bytes;
// else false, with the first difference in `why`.
inline bool sameTree(const fs::path& expected, const fs::path& actual, std::string& why) {
  std::error_code error;
  std::vector<fs::path> names, others;
  for (fs::recursive_directory_iterator it(expected, error), end; !error && it != end; it.increment(error))
    names.push_back(fs::relative(it->path(), expected));
  for (fs::recursive_directory_iterator it(actual, error), end; !error && it != end; it.increment(error))
    others.push_back(fs::relative(it->path(), actual));
  std::sort(names.begin(), names.end());
  std::sort(others.begin(), others.end());
  if (names != others) {
    why = "the installed tree holds " + std::to_string(others.size()) + " names, the source " +
          std::to_string(names.size());
    return false;
  }
  std::vector<char> a(1 << 20), b(1 << 20);
  for (const auto& name : names) {
    if (fs::is_directory(expected / name, error)) continue;
    std::ifstream left(expected / name, std::ios::binary), right(actual / name, std::ios::binary);
    while (true) {
      auto got = left.read(a.data(), static_cast<std::streamsize>(a.size())).gcount();
      auto other = right.read(b.data(), static_cast<std::streamsize>(b.size())).gcount();
      if (got != other || !std::equal(a.begin(), a.begin() + got, b.begin())) {
        why = (actual / name).string() + " differs from " + (expected / name).string();
        return false;
      }
      if (got == 0) break;
    }
  }
  return true;
}

}  // namespace bench
