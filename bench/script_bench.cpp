// Reading the installation script, against a plain fgets loop over the same
// file: scripts of 10,000 and 100,000 entries, once as keys of one section and
// once as one-key sections. For each: OpenProfile alone ("read"), and
// OpenProfile with the building of the file list the way the installer does
// it ("list": the settings, every section's keys and values, and the size of
// every source file, which exists on the medium under its own name). Prints
// the minimum and the median of several runs, the ratio of "read" to fgets
// (goal: at most 5) and of the 100,000 case to the 10,000 case (goal: at most
// 12). fgets, read and list take turns, run by run. --quick runs each once.
// A third shape, "alike", is one-key sections named only with "@" and "`",
// characters that differ as "A" and "a" do but are not letters: names a hash
// that folded case loosely would take as one.
//
// Every timed run is a process of its own, forked before anything is read,
// as the installer reads its script once in a new process: its memory is
// new to it, whatever the size of the script. Runs in one process would find
// the heap of a small script already mapped by the run before, and that of
// a large one given back to the system and mapped anew, and so compare the
// two unevenly.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/corpus.h"
#include "bench/spread.h"
#include "install/main.h"
#include "install/profile.h"
#include "os2/crt.h"
#include "os2/dos/platform.h"

namespace {

bench::Options options;

using Figures = bench::Spread;

// Times `run` in a child process; `after` checks its work there, untimed,
// and ends the benchmark when it finds the work incomplete.
double timeInChild(
    const std::function<void()>& run, const std::function<void()>& after = [] {}) {
  int channel[2];
  if (pipe(channel) != 0) {
    std::perror("pipe");
    std::exit(1);
  }
  std::fflush(nullptr);
  pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    std::exit(1);
  }
  if (child == 0) {
    close(channel[0]);
    auto start = std::chrono::steady_clock::now();
    run();
    double taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    after();
    _exit(write(channel[1], &taken, sizeof taken) == sizeof taken ? 0 : 1);
  }
  close(channel[1]);
  double taken = 0;
  bool read = ::read(channel[0], &taken, sizeof taken) == sizeof taken;
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "a timed run failed\n");
    std::exit(1);
  }
  return taken;
}

std::string name(const char* stem, int i) {
  char name[16];
  std::snprintf(name, sizeof name, "%s%07d", stem, i);
  return name;
}

// The number's 17 bits as "@" for 0 and "`" for 1.
std::string alikeName(int i) {
  std::string name;
  for (int bit = 16; bit >= 0; --bit) name += (i >> bit) & 1 ? '`' : '@';
  return name;
}

enum class Shape { kKeys, kSections, kAlike };
const char* shapeName(Shape shape) {
  return shape == Shape::kKeys ? "keys" : shape == Shape::kSections ? "sections" : "alike";
}

// The medium of one shape and size: setup.ini and an empty file per source.
bench::fs::path medium(Shape shape, int entries) {
  bench::fs::path dir =
      options.cacheDir / ("script-" + std::string(shapeName(shape)) + "-" + std::to_string(entries));
  if (bench::fs::exists(dir / "setup.ini")) return dir;
  bench::fs::create_directories(dir);
  std::string text = "[SETTINGS]\nRequiredSpace=0\n";
  if (shape == Shape::kKeys) text += "[BASE]\n";
  for (int i = 0; i < entries; ++i) {
    std::string source = name("S", i) + ".DA_";
    if (shape == Shape::kSections) text += "[" + name("D", i) + "]\n";
    if (shape == Shape::kAlike) text += "[" + alikeName(i) + "]\n";
    text += name("K", i) + ".DAT=" + source + "\n";
    std::FILE* file = std::fopen((dir / source).c_str(), "w");
    if (file) std::fclose(file);
  }
  std::FILE* script = std::fopen((dir / "setup.ini.partial").c_str(), "w");
  std::fputs(text.c_str(), script);
  std::fclose(script);
  bench::fs::rename(dir / "setup.ini.partial", dir / "setup.ini");
  return dir;
}

size_t fgetsLines(const bench::fs::path& script) {
  std::FILE* file = std::fopen(script.c_str(), "r");
  char line[256];
  size_t lines = 0;
  while (std::fgets(line, sizeof line, file)) lines++;
  std::fclose(file);
  return lines;
}

void readAndList(const char* script) {
  OpenProfile(script);
  LstOpen(&FileList);
  ScriptError[0] = '\0';
  readScript();
}

void checkAndRelease(size_t expected) {
  if (ScriptError[0] != '\0' || LstQueryCount(FileList) != expected) {
    std::fprintf(stderr, "the script was not read whole: %s\n", ScriptError);
    std::exit(1);
  }
  LstClose(FileList);
  FileList = nullptr;
  CloseProfile("setup.ini");
}

struct Result {
  Figures fgets, read, list;
};

Result run(Shape shape, int entries) {
  bench::fs::path dir = medium(shape, entries);
  std::string script = "D:\\setup.ini";
  std::FILE* drives = std::fopen((options.cacheDir / "prefix" / "drives").c_str(), "w");
  std::fprintf(drives, "D: %s\n", dir.c_str());
  std::fclose(drives);
  os2::dos::resetPlatform();
  std::strcpy(SourcePath, "D:\\");
  // The platform's drives are known before the installer reads its script.
  os2::fileLength(script.c_str());
  // The three take turns, so that a change in the machine's load between
  // runs weighs on each of them alike.
  std::vector<double> fgets, read, list;
  for (int i = 0; i < (options.quick ? 1 : 7); ++i) {
    fgets.push_back(timeInChild([&] { fgetsLines(dir / "setup.ini"); }));
    read.push_back(timeInChild([&] { OpenProfile(script.c_str()); }, [] { CloseProfile("setup.ini"); }));
    list.push_back(
        timeInChild([&] { readAndList(script.c_str()); }, [&] { checkAndRelease(size_t(entries)); }));
  }
  Result result{bench::spreadOf(fgets), bench::spreadOf(read), bench::spreadOf(list)};
  return result;
}

void print(const char* shape, int entries, const Result& r) {
  std::printf("%-9s %7d  fgets %8.4f %8.4f  read %8.4f %8.4f  list %8.4f %8.4f  read/fgets %5.2f %5.2f\n",
              shape, entries, r.fgets.min, r.fgets.median, r.read.min, r.read.median, r.list.min,
              r.list.median, r.read.min / r.fgets.min, r.read.median / r.fgets.median);
}

}  // namespace

int main(int argc, char** argv) {
  options =
      bench::parseOptions(argc, argv,
                          "Reading setup.ini and building the file list for 10,000 and 100,000 sections\n"
                          "and keys, against a plain fgets loop over the same file.",
                          bench::OtherArguments::kRefuse);
  bench::fs::create_directories(options.cacheDir / "prefix" / "drive_c");
  setenv("OS2_PREFIX", (options.cacheDir / "prefix").c_str(), 1);
  // Other work on the machine shows in every figure: the load says how much.
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("seconds, min and median of %d runs (ratios likewise); load average %.2f %.2f %.2f\n",
              options.quick ? 1 : 7, load[0], load[1], load[2]);
  for (Shape kind : {Shape::kKeys, Shape::kSections, Shape::kAlike}) {
    const char* shape = shapeName(kind);
    Result small = run(kind, 10000), large = run(kind, 100000);
    print(shape, 10000, small);
    print(shape, 100000, large);
    std::printf("%-9s 100,000 / 10,000: read %5.2f %5.2f  list %5.2f %5.2f\n", shape,
                large.read.min / small.read.min, large.read.median / small.read.median,
                large.list.min / small.list.min, large.list.median / small.list.median);
  }
  return 0;
}
