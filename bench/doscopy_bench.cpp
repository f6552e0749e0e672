// DosCopy against cp on the same file, as a ratio measured in one run, and
// how long DosKillThread takes to stop a thread in the middle of a copy.
// Usage: doscopy_bench [--quick]   (--quick: a small file, for smoke runs)
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/command_line.h"
#include "bench/spread.h"
#include "os2/dos.h"

// Times DosCopy and the host's cp on one generated file inside a throwaway directory, then
// measures how quickly a running copy can be killed. main points OS2_PREFIX at that directory, so
// the DOS paths under C: and the host paths under drive_c must name the same files. The timing
// helpers return milliseconds, or -1 on failure, and main checks the copies for that before taking
// medians. The goals are only printed; missing one does not change the exit status.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool writeFile(const std::string& path, size_t bytes) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  std::vector<unsigned char> block(1 << 20);
  unsigned state = 12345;
  // The top byte of each generator step is used, and the fixed seed gives the same file on every
  // run.
  for (auto& b : block) b = static_cast<unsigned char>((state = state * 1103515245u + 12345u) >> 24);
  bool ok = true;
  for (size_t done = 0; done < bytes && ok; done += block.size()) {
    block[0] = static_cast<unsigned char>(done >> 20);  // no two blocks alike
    ok = std::fwrite(block.data(), 1, std::min(block.size(), bytes - done), out) > 0;
  }
  // fclose flushes what stdio still buffers, so a full disk may show only here.
  return std::fclose(out) == 0 && ok;
}

double timeCp(const std::string& from, const std::string& to) {
  // Removed before the clock starts, so cp creates a new file and the deletion is not timed.
  unlink(to.c_str());
  const char* argv[] = {"cp", from.c_str(), to.c_str(), nullptr};
  auto start = Clock::now();
  pid_t child;
  if (posix_spawnp(&child, "cp", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
  double elapsed = millisecondsSince(start);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1;
}

// hostTarget must be the host's name for C:\TARGET.BIN, otherwise the unlink misses the file
// DosCopy writes.
double timeDosCopy(const std::string& hostTarget) {
  unlink(hostTarget.c_str());
  auto start = Clock::now();
  APIRET rc = DosCopy("C:\\SOURCE.BIN", "C:\\TARGET.BIN", DCPY_EXISTING);
  double elapsed = millisecondsSince(start);
  return rc == NO_ERROR ? elapsed : -1;
}

void copyBody(PVOID) { DosCopy("C:\\SOURCE.BIN", "C:\\ABORTED.BIN", DCPY_EXISTING); }

// From the kill to the end of DosWaitThread, with the copy well under way.
double abortLatency(const std::string& driveC) {
  TID tid = 0;
  if (DosCreateThread(&tid, copyBody, nullptr, CREATE_READY, 8192) != NO_ERROR) return -1;
  // Bounds the wait: 10,000 polls with 100 us sleeps, a little over a second at least.
  for (int i = 0; i < 10000; ++i) {
    // The copy's new file is open in this process under no name yet, or a temporary one.
    bool writing = false;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
      // /proc/self/fd holds links to open files, and an unlinked one reads as its old path plus "
      // (deleted)". SOURCE.BIN is open too but carries neither mark.
      std::string file = std::filesystem::read_symlink(entry.path(), error).string();
      bool isNew = file.rfind(driveC, 0) == 0 && (file.find(" (deleted)") != std::string::npos ||
                                                  file.find("/.~tmp-") != std::string::npos);
      // More than 8 MiB must be written, which is half of the 16 MiB --quick file, so the kill
      // lands mid-copy.
      writing |= !error && isNew && std::filesystem::file_size(entry.path(), error) > (8u << 20);
    }
    if (writing) break;
    usleep(100);
  }
  auto start = Clock::now();
  DosKillThread(tid);
  DosWaitThread(&tid, DCWW_WAIT);
  return millisecondsSince(start);
}

}  // namespace

int main(int argc, char** argv) {
  bool quick =
      bench::parseCommandLine(argc, argv,
                              "DosCopy against cp on the same file, and how long DosKillThread takes to\n"
                              "stop a thread in the middle of a copy.",
                              bench::OtherArguments::kRefuse)
          .quick;
  size_t bytes = (quick ? 16u : 256u) << 20;
  int rounds = quick ? 1 : 5;

  char pattern[] = "/tmp/doscopy-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  std::string prefix = pattern;
  // Set before the first Dos call and before any thread starts.
  setenv("OS2_PREFIX", prefix.c_str(), 1);
  std::string driveC = prefix + "/drive_c";
  mkdir(driveC.c_str(), 0755);
  if (!writeFile(driveC + "/SOURCE.BIN", bytes)) {
    std::fprintf(stderr, "cannot write the test file\n");
    return 1;
  }

  std::vector<double> ours, theirs;
  timeDosCopy(driveC + "/TARGET.BIN");  // warm the cache for both
  // Taking turns spreads any drift in the machine's load over both sides.
  for (int i = 0; i < rounds; ++i) {
    theirs.push_back(timeCp(driveC + "/SOURCE.BIN", driveC + "/CP.BIN"));
    ours.push_back(timeDosCopy(driveC + "/TARGET.BIN"));
  }
  double latency = abortLatency(driveC);
  std::error_code ignored;
  // Cleans up before the results are checked, so a failed copy leaves no large files behind.
  std::filesystem::remove_all(prefix, ignored);

  if (*std::min_element(ours.begin(), ours.end()) < 0 ||
      *std::min_element(theirs.begin(), theirs.end()) < 0) {
    std::fprintf(stderr, "a copy failed\n");
    return 1;
  }
  double oursMedian = bench::spreadOf(ours).median, theirsMedian = bench::spreadOf(theirs).median;
  std::printf("DosCopy of %zu MiB: %.1f ms; cp: %.1f ms; ratio %.3f (goal: at most 1.1)\n", bytes >> 20,
              oursMedian, theirsMedian, oursMedian / theirsMedian);
  std::printf("abort in the middle of the copy: %.2f ms (goal: under 100)\n", latency);
  return 0;
}
