// The benchmarks' corpus: one file of mixed binaries (from /usr/bin and
// /usr/lib) and text (from /usr/share and /usr/include), about half each,
// built on first use and cached in the build directory. Files that are
// compressed already are left out.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "bench/command_line.h"

namespace bench {

namespace fs = std::filesystem;

inline constexpr uint64_t kMiB = 1 << 20;

struct Options {
  bool quick = false;
  fs::path binDir;    // the build's bin/, where lzss is
  fs::path cacheDir;  // the build's bench-corpus/
};

// Takes --help and --quick out of argv (Google Benchmark refuses flags it
// does not know); `about` is the benchmark's line for --help.
inline Options parseOptions(int& argc, char** argv, const char* about,
                            OtherArguments others = OtherArguments::kLeaveForGoogleBenchmark) {
  Options options;
  options.quick = parseCommandLine(argc, argv, about, others).quick;
  std::error_code error;
  options.binDir = fs::canonical("/proc/self/exe", error).parent_path();
  options.cacheDir = options.binDir.parent_path() / "bench-corpus";
  fs::create_directories(options.cacheDir, error);
  return options;
}

inline bool looksCompressed(const fs::path& path) {
  static const char* kinds[] = {".gz",  ".xz",  ".bz2", ".zst", ".lz4", ".zip",
                                ".jar", ".png", ".jpg", ".gif", ".svgz"};
  std::string extension = path.extension().string();
  return std::any_of(std::begin(kinds), std::end(kinds), [&](const char* kind) { return extension == kind; });
}

// Text, as far as its first block tells: no zero byte.
inline bool looksLikeText(const fs::path& path) {
  char head[4096];
  std::ifstream in(path, std::ios::binary);
  in.read(head, sizeof head);
  return in.gcount() > 0 && std::memchr(head, 0, static_cast<size_t>(in.gcount())) == nullptr;
}

// Appends regular files under `roots`, in name order, until `budget` bytes.
inline void gather(const std::vector<fs::path>& roots, bool textOnly, uint64_t budget, std::ofstream& out,
                   uint64_t& written) {
  std::vector<fs::path> files;
  for (const auto& root : roots) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
      std::error_code ignored;
      if (it->is_regular_file(ignored) && !it->is_symlink(ignored) && !looksCompressed(it->path()) &&
          (!textOnly || looksLikeText(it->path())))
        files.push_back(it->path());
    }
  }
  std::sort(files.begin(), files.end());
  std::vector<char> buffer(1 << 20);
  const uint64_t goal = written + budget;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    while (written < goal &&
           in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())).gcount() > 0) {
      uint64_t take = std::min<uint64_t>(static_cast<uint64_t>(in.gcount()), goal - written);
      out.write(buffer.data(), static_cast<std::streamsize>(take));
      written += take;
    }
    if (written >= goal) return;
  }
}

// The corpus of `size` bytes (less if the machine has fewer files), made once.
inline fs::path corpus(const Options& options, uint64_t size) {
  fs::path path = options.cacheDir / ("corpus-" + std::to_string(size / kMiB) + "MiB.bin");
  std::error_code error;
  if (fs::exists(path, error) && fs::file_size(path, error) > 0) return path;
  fs::path partial = path;
  partial += ".partial";
  {
    std::ofstream out(partial, std::ios::binary);
    uint64_t written = 0;
    gather({"/usr/bin", "/usr/lib"}, false, size / 2, out, written);
    gather({"/usr/include", "/usr/share"}, true, size - written, out, written);
  }
  fs::rename(partial, path, error);
  return path;
}

// Runs a shell command; its wall time in seconds, or a negative value when it fails.
inline double timeCommand(const std::string& command) {
  auto start = std::chrono::steady_clock::now();
  int status = std::system(command.c_str());
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return status == 0 ? seconds : -1;
}

inline std::string quote(const fs::path& path) { return "'" + path.string() + "'"; }

// The file that `command` (given the input and output paths) makes from
// `source`, made once and kept beside it.
template <typename Command>
fs::path derived(const fs::path& source, const std::string& suffix, Command command) {
  fs::path path = source;
  path += suffix;
  std::error_code error;
  if (!fs::exists(path, error)) {
    fs::path partial = path;
    partial += ".partial";
    if (timeCommand(command(quote(source), quote(partial))) >= 0) fs::rename(partial, path, error);
  }
  return path;
}

}  // namespace bench
