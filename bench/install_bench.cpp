// The installer, headless and scripted, as a user runs it, side by side in
// every round with the host's tools doing the same work:
//   - `cp -r` of the plain files plus `lzss -d` of each compressed one,
//   - `cp -r` of the expanded tree (what the installer ends with),
//   - `tar -x` of an uncompressed tar of that tree,
// on a medium of large files, half compressed, and `cp -r` on one of many
// small files; each ratio taken within one round, min and median over the
// rounds. The installations run as a user's repeated runs do: in a prefix
// used before, where what the platform keeps between runs (the fonts found,
// the desktop objects made) stays from one round to the next, with the
// installation itself removed after each run; the first run of each medium, in a new prefix that has to fill
// that cache, is timed apart and printed on its own line. Then the installer's peak memory; its start-up, from the command to its
// end, on an empty medium (in a prefix used before, and in a new one); and the share of its CPU time spent drawing during
// the large installation, sampled by perf where perf can sample.
//
//   install_bench           1,000 files, 1 GiB; 1,000 files of 8 KiB; 5 rounds
//   install_bench --quick   40 files, 16 MiB; 100 files of 8 KiB; 2 rounds
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/command_line.h"
#include "bench/spread.h"

namespace fs = std::filesystem;
using bench::Spread;
using bench::spreadOf;

namespace {

struct Sizes {
  int files;
  size_t fileBytes;
};

struct Child {
  int status = -1;
  double seconds = 0;
  long peakKiB = 0;
};

// Runs a command line, returning its exit status, wall time and peak resident
// size; with `errors`, its standard error goes to that file.
Child run(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
          const fs::path& directory = {}, const fs::path& errors = {}) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
    if (!errors.empty()) {
      int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd < 0 || dup2(fd, 2) < 0) _exit(126);
    }
    for (const std::string& pair : env) putenv(strdup(pair.c_str()));
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(strdup(arg.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  Child child;
  int status = 0;
  struct rusage usage = {};
  wait4(pid, &status, 0, &usage);
  child.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  child.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  child.peakKiB = usage.ru_maxrss;
  return child;
}

// Text-like content: words from a small vocabulary, so the compressor has work to do.
std::string content(size_t bytes, unsigned seed) {
  static const char* words[] = {
      "vandrel ", "note ",  "table ", "map ",  "north ", "south ", "record ", "entry ",
      "0x1f ",    "value=", "\r\n",   "data ", "index ", "12345 ", "link "};
  std::mt19937 random(seed);
  std::string text;
  text.reserve(bytes + 16);
  while (text.size() < bytes) text += words[random() % (sizeof words / sizeof words[0])];
  text.resize(bytes);
  return text;
}

void write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The medium: setup.ini, plain files F0000.DAT.., and compressed ones C0000.DA_.
// Compressed contents repeat every few files, so making the medium stays quick.
bool makeMedium(const fs::path& medium, const fs::path& expanded, const Sizes& sizes,
                const std::string& bin) {
  if (fs::exists(medium / "setup.ini")) return true;
  fs::remove_all(medium);
  fs::remove_all(expanded);
  fs::create_directories(medium);
  fs::create_directories(expanded);
  const int distinct = 8;
  std::string script = "[SETTINGS]\nRequiredSpace=0\n[BASE]\n";
  for (int i = 0; i < sizes.files; i++) {
    char name[32];
    if (i % 2 == 0) {
      snprintf(name, sizeof name, "F%04d.DAT", i);
      write(medium / name, content(sizes.fileBytes, i));
      script += std::string(name) + "=\n";
      continue;
    }
    char source[32];
    snprintf(name, sizeof name, "C%04d.DAT", i);
    snprintf(source, sizeof source, "C%04d.DA_", i);
    if (i / 2 < distinct) {
      write(expanded / name, content(sizes.fileBytes, 1000 + i));
      if (run({bin + "/lzss", "-c", (expanded / name).string(), (medium / source).string()}).status != 0) {
        return false;
      }
    } else {
      char first[32];
      snprintf(first, sizeof first, "C%04d.DA_", (i / 2) % distinct * 2 + 1);
      fs::copy_file(medium / first, medium / source);
    }
    script += std::string(name) + "=" + source + "\n";
  }
  write(medium / "setup.ini", script);
  return true;
}

const char kAnswers[] =
    "timeout 600\n"
    "wait window \"Select Installation Directory\"\n"
    "press id 1\n"
    "wait msgbox \"would you like to create it?\"\n"
    "reply yes\n"
    "wait msgbox \"Installation of Vandrel for OS/2 completed successfully!\"\n"
    "reply ok\n";

// With `usedBefore`, the prefix is a user's that was installed into before:
// what the platform keeps there between runs (cache/: the fonts found;
// desktop/: the objects an earlier run made) stays, and only the
// installation itself (C:\\VNDRL) and the run's own files go; else the
// prefix is made anew.
Child runInstaller(const fs::path& medium, const fs::path& prefix, const std::string& bin,
                   bool usedBefore = false) {
  if (usedBefore) {
    for (const char* item : {"drive_c/VNDRL", "transcript", "errors"}) fs::remove_all(prefix / item);
  } else {
    fs::remove_all(prefix);
  }
  fs::create_directories(prefix / "drive_c");
  write(prefix / "drives", "D: " + medium.string() + "\n");
  write(prefix / "answers", kAnswers);
  return run(
      {bin + "/install"},
      {"OS2_PREFIX=" + prefix.string(), "OS2_DISPLAY=headless", "OS2_SCRIPT=" + (prefix / "answers").string(),
       "OS2_TRANSCRIPT=" + (prefix / "transcript").string()},
      medium, prefix / "errors");
}

// Waits until what was written to the file system holding `directory` is on the disk.
void settleDisk(const fs::path& directory) {
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  syncfs(fd);
  close(fd);
}

// The same work by the host's tools: cp -r of the plain files, lzss -d of the others.
double runCopyAndExpand(const fs::path& medium, const fs::path& target, const std::string& bin) {
  fs::remove_all(target);
  fs::create_directories(target);
  fs::path plain = target.string() + "-plain";
  fs::remove_all(plain);
  fs::create_directories(plain);
  for (const auto& item : fs::directory_iterator(medium)) {
    if (item.path().extension() == ".DAT") fs::create_hard_link(item.path(), plain / item.path().filename());
  }
  double seconds = run({"cp", "-r", plain.string(), (target / "plain").string()}).seconds;
  for (const auto& item : fs::directory_iterator(medium)) {
    if (item.path().extension() != ".DA_") continue;
    fs::path out = target / item.path().filename().replace_extension(".DAT");
    seconds += run({bin + "/lzss", "-d", item.path().string(), out.string()}).seconds;
  }
  fs::remove_all(plain);
  fs::remove_all(target);
  return seconds;
}

double runCopyTree(const fs::path& tree, const fs::path& target) {
  fs::remove_all(target);
  double seconds = run({"cp", "-r", tree.string(), target.string()}).seconds;
  fs::remove_all(target);
  return seconds;
}

double runUntar(const fs::path& tar, const fs::path& target) {
  fs::remove_all(target);
  fs::create_directories(target);
  double seconds = run({"tar", "-x", "-f", tar.string(), "-C", target.string()}).seconds;
  fs::remove_all(target);
  return seconds;
}

// A medium ready to install, with the tree the installer makes of it and an
// uncompressed tar of that tree, all kept between runs of the benchmark.
struct Prepared {
  fs::path work, medium, tree, tar;
};

bool prepare(Prepared& prepared, const fs::path& work, const Sizes& sizes, const std::string& bin) {
  prepared = {work, work / "medium", work / "tree", work / "tree.tar"};
  if (!makeMedium(prepared.medium, work / "expanded", sizes, bin)) {
    fprintf(stderr, "install_bench: the compressor failed\n");
    return false;
  }
  if (fs::exists(prepared.tar)) return true;
  Child installer = runInstaller(prepared.medium, work / "prefix", bin);
  if (installer.status != 0) {
    fprintf(stderr, "install_bench: the installer ended with status %d; see %s\n", installer.status,
            (work / "prefix" / "transcript").c_str());
    return false;
  }
  fs::remove_all(prepared.tree);
  fs::rename(work / "prefix" / "drive_c" / "VNDRL", prepared.tree);
  fs::remove_all(work / "prefix");
  if (run({"tar", "-c", "-f", prepared.tar.string(), "-C", prepared.tree.string(), "."}).status != 0) {
    fprintf(stderr, "install_bench: tar could not make %s\n", prepared.tar.c_str());
    return false;
  }
  return true;
}

// Installs from a prepared medium into a prefix used before (see
// runInstaller) and removes what was installed; with `newPrefix`, in a
// prefix made anew. False, with a message and the installation kept, when the installer failed.
bool installAndRemove(const Prepared& prepared, const std::string& bin, Child& installer, bool newPrefix = false) {
  const fs::path prefix = prepared.work / "prefix";
  if (newPrefix) fs::remove_all(prefix);
  installer = runInstaller(prepared.medium, prefix, bin, true);
  if (installer.status != 0) {
    fprintf(stderr, "install_bench: the installer ended with status %d; see %s\n", installer.status,
            (prefix / "transcript").c_str());
    return false;
  }
  fs::remove_all(prefix / "drive_c" / "VNDRL");
  return true;
}

// The share (0 to 1) of the installer's samples spent in painting and
// invalidating windows, from `perf record` with call graphs; -1 when perf is
// missing or may not sample here.
double drawingShare(const fs::path& medium, const fs::path& prefix, const std::string& bin) {
  fs::path data = prefix.string() + ".perf";
  fs::path report = prefix.string() + ".report";
  fs::remove_all(prefix);
  fs::create_directories(prefix / "drive_c");
  write(prefix / "drives", "D: " + medium.string() + "\n");
  write(prefix / "answers", kAnswers);
  Child recorded = run(
      {"perf", "record", "-q", "-F", "1000", "--call-graph", "dwarf", "-o", data.string(), "--",
       bin + "/install"},
      {"OS2_PREFIX=" + prefix.string(), "OS2_DISPLAY=headless", "OS2_SCRIPT=" + (prefix / "answers").string(),
       "OS2_TRANSCRIPT=" + (prefix / "transcript").string()},
      medium, prefix.string() + ".errors");
  fs::remove(prefix.string() + ".errors");
  fs::remove_all(prefix);
  if (recorded.status != 0) {
    fs::remove(data);
    return -1;
  }
  std::string command = "perf report -q -i '" + data.string() + "' --children --sort sym -g none > '" +
                        report.string() + "' 2>/dev/null";
  int status = system(command.c_str());
  fs::remove(data);
  double share = 0;
  bool found = false;
  std::ifstream in(report);
  for (std::string line; std::getline(in, line);) {
    if (line.find("os2::pm::paintDirty") == std::string::npos &&
        line.find("os2::pm::invalidate") == std::string::npos) {
      continue;
    }
    share += atof(line.c_str()) / 100;  // the first column: the share with what it calls
    found = true;
  }
  fs::remove(report);
  return status == 0 && found ? std::min(share, 1.0) : -1;
}

void printRow(const char* what, const std::vector<double>& ratios, const char* goal) {
  Spread spread = spreadOf(ratios);
  printf("%-58s min %5.2f  median %5.2f  (goal %s)\n", what, spread.min, spread.median, goal);
}

void printSeconds(const char* what, const std::vector<double>& seconds) {
  Spread spread = spreadOf(seconds);
  printf("  %-56s min %6.3f s  median %6.3f s\n", what, spread.min, spread.median);
}

}  // namespace

int main(int argc, char** argv) {
  bool quick =
      bench::parseCommandLine(argc, argv,
                              "The whole installation, headless and scripted, against cp -r + lzss -d,\n"
                              "cp -r and tar -x doing the same work, on large and on small files; its peak\n"
                              "memory, its start-up on an empty medium and its share of CPU spent drawing.",
                              bench::OtherArguments::kRefuse)
          .quick;
  Sizes large = quick ? Sizes{40, 400 * 1024} : Sizes{1000, 1024 * 1024};
  Sizes small = quick ? Sizes{100, 8 * 1024} : Sizes{1000, 8 * 1024};
  int rounds = quick ? 2 : 5;
  std::string bin = fs::canonical("/proc/self/exe").parent_path().string();
  fs::path cache = fs::path(bin).parent_path() / "bench-cache";
  Prepared big, many;
  if (!prepare(big, cache / (quick ? "install-quick" : "install"), large, bin) ||
      !prepare(many, cache / (quick ? "install-small-quick" : "install-small"), small, bin)) {
    return 1;
  }
  fs::path empty = cache / "install-empty";
  if (!makeMedium(empty / "medium", empty / "expanded", Sizes{0, 0}, bin)) return 1;
  const int startsPerRound = 10;

  std::vector<double> installs, copyAndExpand, copies, untars, smallInstalls, smallCopies;
  std::vector<double> vsCopyAndExpand, vsCopy, vsUntar, smallVsCopy;
  std::vector<double> starts, firstStarts, drawing;
  long peakKiB = 0;
  // Each medium's first run, in a new prefix; the rounds then find its cache/ filled.
  Child firstSmall, firstLarge;
  if (!installAndRemove(many, bin, firstSmall, true) || !installAndRemove(big, bin, firstLarge, true)) return 1;
  for (int round = 0; round < rounds; round++) {
    // The first run in a new prefix, then runs in a prefix used before, on a
    // quiet disk as a user starts it: the last round's gigabyte is written
    // out first, or the desktop store's flushes would wait behind it.
    settleDisk(cache);
    for (int i = 0; i <= startsPerRound; i++) {
      Child start = runInstaller(empty / "medium", empty / "prefix", bin, i > 0);
      if (start.status != 0) {
        fprintf(stderr, "install_bench: the installer failed on the empty medium; see %s\n",
                (empty / "prefix" / "transcript").c_str());
        return 1;
      }
      (i == 0 ? firstStarts : starts).push_back(start.seconds * 1000);
    }
    // Each installation is removed as soon as it has ended, as the baselines'
    // trees are, and each run starts once the disk has written (and
    // discarded) what the runs before it left, so that no run meets the
    // writeback of an earlier one's files; the small files' pair runs side by
    // side, in turns of which goes first.
    Child smallInstaller, installer;
    for (int turn = 0; turn < 2; turn++) {
      sync();
      if ((turn == 0) != (round % 2 == 0)) {
        smallCopies.push_back(runCopyTree(many.tree, many.work / "baseline"));
      } else if (!installAndRemove(many, bin, smallInstaller)) {
        return 1;
      }
    }
    sync();
    if (!installAndRemove(big, bin, installer)) return 1;
    peakKiB = std::max(peakKiB, installer.peakKiB);
    installs.push_back(installer.seconds);
    smallInstalls.push_back(smallInstaller.seconds);
    sync();
    copyAndExpand.push_back(runCopyAndExpand(big.medium, big.work / "baseline", bin));
    sync();
    copies.push_back(runCopyTree(big.tree, big.work / "baseline"));
    sync();
    untars.push_back(runUntar(big.tar, big.work / "baseline"));
    vsCopyAndExpand.push_back(installs.back() / copyAndExpand.back());
    vsCopy.push_back(installs.back() / copies.back());
    vsUntar.push_back(installs.back() / untars.back());
    smallVsCopy.push_back(smallInstalls.back() / smallCopies.back());
    double share = drawingShare(big.medium, big.work / "perf-prefix", bin);
    if (share >= 0) drawing.push_back(share);
  }

  double mib = large.files * (double)large.fileBytes / (1024 * 1024);
  printf("medium: %d files, %.0f MiB, half compressed; and %d files of %zu KiB, half compressed; %d rounds\n",
         large.files, mib, small.files, small.fileBytes / 1024, rounds);
  printSeconds("installer", installs);
  printSeconds("cp -r of the plain files + lzss -d of each other one", copyAndExpand);
  printSeconds("cp -r of the expanded tree", copies);
  printSeconds("tar -x of an uncompressed tar of the expanded tree", untars);
  printSeconds("installer, small files", smallInstalls);
  printSeconds("cp -r of the expanded tree, small files", smallCopies);
  printRow("ratio installer / (cp -r + lzss -d)", vsCopyAndExpand, "at most 1.3");
  printRow("ratio installer / cp -r of the expanded tree", vsCopy, "at most 1.5");
  printRow("ratio installer / tar -x of the expanded tree", vsUntar, "at most 0.8");
  printRow("ratio installer / cp -r, small files", smallVsCopy, "at most 2.0");
  printf("  first run in a new prefix (its cache to fill): %.3f s, %.2f of the median cp -r; small files: %.3f s, %.2f\n",
         firstLarge.seconds, firstLarge.seconds / spreadOf(copies).median, firstSmall.seconds,
         firstSmall.seconds / spreadOf(smallCopies).median);
  printf("installer peak memory: %.1f MiB (goal at most 32 MiB)\n", peakKiB / 1024.0);
  if (drawing.empty()) {
    printf("share of the installer's CPU spent drawing: not measured (perf cannot sample here)\n");
  } else {
    Spread share = spreadOf(drawing);
    printf("share of the installer's CPU spent drawing (perf): min %.1f %%  median %.1f %% (goal at most 10 %%)\n",
           share.min * 100, share.median * 100);
  }
  Spread start = spreadOf(starts);
  Spread first = spreadOf(firstStarts);
  printf("start-up on an empty medium, scripted to the end: min %.1f ms  median %.1f ms; "
         "ratio to the goal of 12 ms: min %.2f  median %.2f (goal at most 1)\n",
         start.min, start.median, start.min / 12, start.median / 12);
  printf("  the same, first run in a new prefix (no font cache): min %.1f ms  median %.1f ms\n", first.min,
         first.median);
  return 0;
}
