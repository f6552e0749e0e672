// The installer, headless and scripted, as a user runs it, against the host's
// tools doing the same work, on media made of the machine's own binaries,
// text and already-compressed files (real_medium.h). Every row runs two whole
// commands side by side, in turns of which goes first, each after `sync`,
// and prints the median of the per-round ratios of their wall times with the
// least and greatest beside it, the median ratio of their CPU times, and the
// peak memory of each (taken in a first run apart, which also checks the
// installed tree byte for byte against the source):
//   - the whole installation vs `cp -r` of the tree it installs, in a prefix
//     used before (what the platform keeps between runs stays), in a new
//     prefix each run, and made durable vs `cp -r` then `sync`;
//   - the same on 10,000 small files, both pinned to 2 cores;
//   - one large compressed file vs `lzss -d` of it;
//   - 1,000 files of 8 KiB and 100,000 files of 1-16 KiB vs `cp -r`;
//   - `lzss -d` vs `lz4 -d` of the same 256 MiB;
// then the start-up on an empty medium in a new prefix, in ms.
//
//   install_bench           1,000 files, 1 GiB and the sizes above; 5 rounds
//   install_bench --quick   the same rows, small; 3 rounds
//
// INSTALL_BENCH_ROWS=KEY,... runs only those rows (and builds only their
// media): used, new, durable, pinned, one, eight, many, lz4, start, and
// record: the installation record's cost, the installer with it vs without
// on the media of used, one, eight and many (not run unless named).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/corpus.h"
#include "bench/real_medium.h"
#include "bench/spread.h"

namespace fs = std::filesystem;
using bench::Spread;
using bench::spreadOf;

namespace {

struct Command {
  std::vector<std::string> args;
  std::vector<std::string> env;  // NAME=value, added to this process's environment
  fs::path directory;            // where it runs, if not here
  fs::path errors;               // its standard error, if not ours
};

struct Outcome {
  int status = -1;
  double seconds = 0;
  double cpuSeconds = 0;  // user and system, with the children it waited for
};

Outcome run(const Command& command) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (!command.directory.empty() && chdir(command.directory.c_str()) != 0) _exit(126);
    if (!command.errors.empty()) {
      int fd = open(command.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd < 0 || dup2(fd, 2) < 0) _exit(126);
    }
    for (const std::string& pair : command.env) putenv(strdup(pair.c_str()));
    std::vector<char*> argv;
    for (const std::string& arg : command.args) argv.push_back(strdup(arg.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  Outcome outcome;
  int status = 0;
  struct rusage usage = {};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return outcome;
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.cpuSeconds =
      usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return outcome;
}

// The command's peak resident memory in MiB, or -1. A child of this process
// would count this process's own peak as its own (it survives fork and exec),
// so a small process in between, GNU time, starts the command.
double peakMiB(Command command, const fs::path& scratch, int& status) {
  command.args.insert(command.args.begin(), {"/usr/bin/time", "-f", "%M", "-o", scratch.string()});
  status = run(command).status;
  std::ifstream in(scratch);
  long kib = -1;
  for (std::string line; std::getline(in, line);) kib = atol(line.c_str());  // the last line
  fs::remove(scratch);
  return kib < 0 ? -1 : kib / 1024.0;
}

void write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

const char kAnswers[] =
    "timeout 600\n"
    "wait window \"Select Installation Directory\"\n"
    "press id 1\n"
    "wait msgbox \"would you like to create it?\"\n"
    "reply yes\n"
    "wait msgbox \"Installation of Vandrel for OS/2 completed successfully!\"\n"
    "reply ok\n";

// One side of a row: `setUp` makes its place and gives the command, which
// leaves its result at `result` (checked against `expected` in the first
// run, when given); `tearDown` removes what it made.
struct Side {
  std::function<Command()> setUp;
  std::function<void()> tearDown;
  fs::path result;
  fs::path expected;
};

// The installer on `medium` with `prefix` as its OS/2 prefix. In a prefix
// used before, what the platform keeps there between a user's runs
// (desktop/: the objects an earlier run made) stays, and only the
// installation (C:\VNDRL) and the run's own files go; otherwise the prefix is
// made anew for every run. Either way the user's own cache (the fonts found)
// is kept from run to run, in the benchmark's directory.
Side installer(const fs::path& medium, const fs::path& prefix, const fs::path& bin, bool usedBefore,
               const fs::path& tree, const std::vector<std::string>& launcher = {}, bool recorded = true) {
  Side side;
  side.setUp = [=] {
    if (usedBefore) {
      for (const char* item : {"drive_c/VNDRL", "transcript", "errors"}) fs::remove_all(prefix / item);
    } else {
      fs::remove_all(prefix);
    }
    fs::create_directories(prefix / "drive_c");
    write(prefix / "drives", "D: " + medium.string() + "\n");
    write(prefix / "answers", kAnswers);
    Command command{
        launcher,
        {"OS2_PREFIX=" + prefix.string(), "OS2_DISPLAY=headless",
         "OS2_SCRIPT=" + (prefix / "answers").string(), "OS2_TRANSCRIPT=" + (prefix / "transcript").string(),
         "XDG_CACHE_HOME=" + (prefix.parent_path() / "user-cache").string()},
        medium,
        prefix / "errors"};
    if (!recorded) command.env.push_back("OS2_INSTALLATION_RECORD=off");
    command.args.push_back((bin / "install").string());
    return command;
  };
  side.tearDown = [=] { fs::remove_all(prefix / "drive_c" / "VNDRL"); };
  side.result = prefix / "drive_c" / "VNDRL";
  side.expected = tree;
  return side;
}

// A host command that makes `target`, removed after each run.
Side host(const std::vector<std::string>& args, const fs::path& target) {
  Side side;
  side.setUp = [=] {
    fs::remove_all(target);
    return Command{args, {}, {}, {}};
  };
  side.tearDown = [=] { fs::remove_all(target); };
  side.result = target;
  return side;
}

struct Row {
  std::string what;
  std::string goal;
  std::vector<double> ratios, cpuRatios, ours, theirs;
  double oursPeakMiB = -1, theirsPeakMiB = -1;
};

bool failed(const char* who, const Command& command, const Outcome& outcome) {
  if (outcome.status == 0) return false;
  std::fprintf(stderr, "install_bench: %s (%s) ended with status %d\n", who, command.args.back().c_str(),
               outcome.status);
  if (!command.errors.empty()) std::fprintf(stderr, "%s", readAll(command.errors).c_str());
  return true;
}

// Runs the two sides `rounds` times in turns, each after `sync`, and their
// first runs apart for their peak memory and the check of what was installed.
bool compare(Row& row, const Side& ours, const Side& theirs, int rounds, const fs::path& scratch) {
  for (const Side* side : {&ours, &theirs}) {
    Command command = side->setUp();
    sync();
    int status = -1;
    double peak = peakMiB(command, scratch, status);
    if (failed(side == &ours ? "the installer" : "the host's command", command, Outcome{status}))
      return false;
    (side == &ours ? row.oursPeakMiB : row.theirsPeakMiB) = peak;
    std::string why;
    if (!side->expected.empty() && !bench::sameTree(side->expected, side->result, why)) {
      std::fprintf(stderr, "install_bench: %s: %s\n", row.what.c_str(), why.c_str());
      return false;
    }
    side->tearDown();
  }
  for (int round = 0; round < rounds; round++) {
    Outcome a, b;
    for (int turn = 0; turn < 2; turn++) {
      const bool oursNow = (turn == 0) == (round % 2 == 0);
      const Side& side = oursNow ? ours : theirs;
      Command command = side.setUp();
      sync();
      Outcome outcome = run(command);
      if (failed(oursNow ? "the installer" : "the host's command", command, outcome)) return false;
      side.tearDown();
      (oursNow ? a : b) = outcome;
    }
    row.ours.push_back(a.seconds);
    row.theirs.push_back(b.seconds);
    row.ratios.push_back(a.seconds / b.seconds);
    row.cpuRatios.push_back(a.cpuSeconds / std::max(b.cpuSeconds, 1e-6));
  }
  return true;
}

void printRow(const Row& row) {
  Spread ratio = spreadOf(row.ratios), cpu = spreadOf(row.cpuRatios);
  std::printf("%-62s %5.2f  (min %5.2f, max %5.2f)  goal %s\n", row.what.c_str(), ratio.median, ratio.min,
              ratio.max, row.goal.c_str());
  std::printf("    %.3f s vs %.3f s (medians); CPU time ratio %.2f; peak memory %.1f MiB vs %.1f MiB\n",
              spreadOf(row.ours).median, spreadOf(row.theirs).median, cpu.median, row.oursPeakMiB,
              row.theirsPeakMiB);
  std::fflush(stdout);
}

std::string loadAverage() {
  std::string line = readAll("/proc/loadavg");
  return line.substr(0, line.find(' ', line.find(' ', line.find(' ') + 1) + 1));
}

void describe(const char* what, const bench::RealMedium& medium) {
  std::printf("medium %s: %d files, %.1f MiB; the compressible %.1f MiB stored in %.1f MiB (%.2f:1)\n", what,
              medium.files, medium.bytes / double(bench::kMiB),
              medium.compressibleBytes / double(bench::kMiB),
              medium.storedCompressedBytes / double(bench::kMiB),
              medium.compressibleBytes / std::max(1.0, double(medium.storedCompressedBytes)));
}

}  // namespace

int main(int argc, char** argv) {
  bench::Options options = bench::parseOptions(
      argc, argv,
      "The whole installation, headless and scripted, against cp -r, lzss -d and lz4 -d doing the same work\n"
      "on media of the machine's own files: median paired ratios of wall and CPU time, peak memory, and\n"
      "the start-up on an empty medium in a new prefix.",
      bench::OtherArguments::kRefuse);
  const bool quick = options.quick;
  const char* chosen = std::getenv("INSTALL_BENCH_ROWS");
  auto runs = [&](const std::string& key) {
    return !chosen || *chosen == '\0' ||
           ("," + std::string(chosen) + ",").find("," + key + ",") != std::string::npos;
  };
  const bool recordRows = chosen && runs("record");
  const uint64_t KiB = 1024, MiB = bench::kMiB;
  const int rounds = quick ? 3 : 5;
  const fs::path bin = options.binDir;
  const fs::path work = bin.parent_path() / "bench-cache" / "real";
  fs::create_directories(work);
  const fs::path prefix = work / "prefix", baseline = work / "baseline", scratch = work / "peak";
  // Each medium installs in a prefix of its own: the record of an earlier
  // row's installation (10,000 files, say) is not what a later row continues.
  auto prefixOf = [&](const bench::RealMedium& made) {
    return work / "prefixes" / made.medium.parent_path().filename();
  };
  std::printf("install_bench%s: %d rounds; load average at start %s\n", quick ? " --quick" : "", rounds,
              loadAverage().c_str());

  const fs::path text = bench::corpus(options, (quick ? 64 : 512) * MiB);
  const fs::path packed = bench::compressedPool(options, (quick ? 64 : 256) * MiB);
  auto medium = [&](const bench::MediumPlan& plan, bench::RealMedium& made) {
    return bench::makeRealMedium(plan, work / plan.name, options, text, packed, made);
  };
  bench::RealMedium large, pinned, big, eight, many;
  if (((runs("used") || runs("new") || runs("durable") || recordRows) &&
       !medium(quick ? bench::MediumPlan{"large-quick", 100, 16 * KiB, 304 * KiB}
                     : bench::MediumPlan{"large", 1000, 64 * KiB, 2048 * KiB - 64 * KiB},
               large)) ||
      (runs("pinned") &&
       !medium({quick ? "small-quick" : "small", quick ? 1000 : 10000, 1 * KiB, 16 * KiB}, pinned)) ||
      ((runs("one") || recordRows) &&
       !medium({quick ? "one-quick" : "one", 1, (quick ? 32 : 256) * MiB, (quick ? 32 : 256) * MiB}, big)) ||
      ((runs("eight") || recordRows) &&
       !medium({quick ? "eight-quick" : "eight", quick ? 200 : 1000, 8 * KiB, 8 * KiB}, eight)) ||
      ((runs("many") || recordRows) &&
       !medium({quick ? "many-quick" : "many", quick ? 5000 : 100000, 1 * KiB, 16 * KiB}, many))) {
    return 1;
  }
  if (large.files) describe("large", large);
  if (pinned.files) describe("small", pinned);
  if (big.files) describe("one file", big);
  if (eight.files) describe("8 KiB", eight);
  if (many.files) describe("many", many);
  std::fflush(stdout);

  auto copy = [&](const bench::RealMedium& from, const std::vector<std::string>& launcher = {}) {
    std::vector<std::string> args = launcher;
    args.insert(args.end(), {"cp", "-r", from.tree.string(), baseline.string()});
    return host(args, baseline);
  };
  std::vector<Row> rows;
  auto row = [&](const std::string& what, const char* goal, const Side& ours, const Side& theirs,
                 int times = 0) {
    rows.push_back({what, goal});
    if (!compare(rows.back(), ours, theirs, times ? times : rounds, scratch)) std::exit(1);
    printRow(rows.back());
  };
  const std::string largeSize = quick ? "16 MiB / 100 files" : "1 GiB / 1,000 files";
  Row usedPrefix;
  if (runs("used")) {
    row("whole installation vs cp -r, prefix used before (" + largeSize + ")", "at most 1.0",
        installer(large.medium, prefixOf(large), bin, true, large.tree), copy(large));
    usedPrefix = rows.back();
  }
  if (runs("new")) {
    row("the same, a new prefix each run", "at most 1.05",
        installer(large.medium, prefixOf(large), bin, false, large.tree), copy(large));
  }
  if (runs("durable")) {
    row("the same, durable: vs cp -r then sync", "at most 1.1",
        installer(large.medium, prefixOf(large), bin, true, large.tree),
        host({"sh", "-c", "cp -r \"$0\" \"$1\" && sync", large.tree.string(), baseline.string()}, baseline));
  }
  const std::vector<std::string> twoCores = {"taskset", "-c", "0,1"};
  if (runs("pinned")) {
    row(std::to_string(pinned.files) + " files of 1-16 KiB pinned to 2 cores vs cp -r pinned", "at most 1.3",
        installer(pinned.medium, prefixOf(pinned), bin, true, pinned.tree, twoCores), copy(pinned, twoCores));
  }
  if (runs("one")) {
    const fs::path bigStored = big.medium / "F000000.BI_";
    row("one compressed file of " + std::to_string(big.bytes / MiB) + " MiB vs lzss -d of it", "at most 1.05",
        installer(big.medium, prefixOf(big), bin, true, big.tree),
        host({(bin / "lzss").string(), "-d", bigStored.string(), baseline.string()}, baseline));
  }
  if (runs("eight")) {
    row(std::to_string(eight.files) + " files of 8 KiB vs cp -r", "at most 1.2",
        installer(eight.medium, prefixOf(eight), bin, true, eight.tree), copy(eight));
  }
  if (runs("many")) {
    row(std::to_string(many.files) + " files of 1-16 KiB vs cp -r", "at most 1.1",
        installer(many.medium, prefixOf(many), bin, true, many.tree), copy(many));
  }

  if (recordRows) {
    // What the installation record costs: the same installation with it and
    // without, in three times the rounds (the difference is small).
    const std::pair<const char*, const bench::RealMedium*> media[] = {
        {"prefix used before", &large}, {"one file", &big}, {"8 KiB files", &eight}, {"many files", &many}};
    for (const auto& [what, made] : media) {
      row(std::string("the installation record: with vs without, ") + what, "at most 1.05",
          installer(made->medium, prefixOf(*made), bin, true, made->tree),
          installer(made->medium, prefixOf(*made), bin, true, made->tree, {}, false), 3 * rounds);
    }
  }

  if (runs("lz4")) {
    // lzss -d against lz4 -d of the same bytes, the corpus alone.
    const fs::path corpus = bench::corpus(options, (quick ? 32 : 256) * MiB);
    const fs::path lzs = bench::derived(corpus, ".lzs", [&](const std::string& in, const std::string& out) {
      return bench::quote(bin / "lzss") + " -c " + in + " " + out;
    });
    const fs::path lz4 = bench::derived(corpus, ".lz4", [](const std::string& in, const std::string& out) {
      return "lz4 -1 -q -c < " + in + " > " + out;
    });
    row("lzss -d vs lz4 -d, " + std::to_string(fs::file_size(corpus) / MiB) + " MiB", "at most 0.8",
        host({(bin / "lzss").string(), "-d", lzs.string(), baseline.string()}, baseline),
        host({"lz4", "-d", "-q", "-f", lz4.string(), baseline.string()}, baseline));
  }

  if (runs("start")) {
    // The start-up: the installer on an empty medium, from the command to its end.
    const fs::path empty = work / "empty";
    fs::create_directories(empty);
    write(empty / "setup.ini", "[SETTINGS]\r\nRequiredSpace=0\r\n[BASE]\r\n");
    std::vector<double> fresh, used;
    double startPeak = -1;
    for (int i = 0; i < (quick ? 6 : 21) * 2; i++) {
      const bool usedBefore = i % 2 == 1;
      Side side = installer(empty, prefix, bin, usedBefore, {});
      Command command = side.setUp();
      sync();
      Outcome outcome = run(command);
      if (failed("the installer", command, outcome)) return 1;
      (usedBefore ? used : fresh).push_back(outcome.seconds * 1000);
    }
    {
      Command command = installer(empty, prefix, bin, false, {}).setUp();
      int status = -1;
      startPeak = peakMiB(command, scratch, status);
    }
    fs::remove_all(prefix);
    Spread start = spreadOf(fresh), again = spreadOf(used);
    std::printf("%-62s %5.1f ms (min %5.1f, max %5.1f)  goal at most 9 ms\n",
                "start-up on an empty medium in a new prefix", start.median, start.min, start.max);
    std::printf("    in a prefix used before %.1f ms (min %.1f, max %.1f); peak memory %.1f MiB\n",
                again.median, again.min, again.max, startPeak);
  }
  if (runs("used")) {
    Spread cpu = spreadOf(usedPrefix.cpuRatios);
    std::printf("%-62s %5.2f  (min %5.2f, max %5.2f)  goal at most 1.5\n",
                "CPU time of the whole installation vs cp -r's (first row)", cpu.median, cpu.min, cpu.max);
  }
  std::printf("load average at the end %s\n", loadAverage().c_str());
  return 0;
}
