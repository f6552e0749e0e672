// Expansion, as ratios measured in one run:
//
//   LzssVsLz4, LzssVsGzip   `lzss -d IN OUT` against `lz4 -d -f IN OUT` (of
//                           `lz4 -1` output) and `gzip -d -c IN > OUT` (of
//                           `gzip -6` output), whole commands side by side
//   LzssEmptyVsLz4Empty     the same commands on empty files: the fixed cost
//   CopyExpandVs*           the installer's CopyExpand in this process against
//                           `lz4 -d`, `cp` and `gzip -d`
//   ExpandPeakMemory        the peak memory of an expansion, which must not
//                           grow with the size of the file
//
// Each ratio is ours over theirs; the command rows give the median and the
// minimum of several runs in turns. --quick uses a small corpus and fewer runs.
#include <benchmark/benchmark.h>
#include <spawn.h>

#include "bench/commands.h"
#include "bench/corpus.h"
#include "lzss/decoder/comp.h"

namespace {

bench::Options options;

std::string os2Path(const bench::fs::path& host) {
  std::string path = "Z:" + host.string();
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

uint64_t corpusSize() { return options.quick ? 8 * bench::kMiB : 256 * bench::kMiB; }

bench::fs::path packedCorpus(const bench::fs::path& corpus) {
  return bench::derived(corpus, ".lz_", [](const std::string& in, const std::string& out) {
    return bench::quote(options.binDir / "lzss") + " -c " + in + " " + out;
  });
}

bench::fs::path output() { return options.cacheDir / "expanded.out"; }

// Best of a few runs, as other work on the machine only ever adds time.
template <typename Run>
double best(Run run) {
  double best = 1e30;
  for (int i = 0; i < (options.quick ? 1 : 3); ++i) {
    std::error_code error;
    bench::fs::remove(output(), error);
    double seconds = run();
    if (seconds < 0) return -1;
    best = std::min(best, seconds);
  }
  return best;
}

double timeCopyExpand(const bench::fs::path& packed) {
  return best([&] {
    auto start = std::chrono::steady_clock::now();
    ULONG size = CopyExpand(os2Path(packed).c_str(), os2Path(output()).c_str());
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return size > 0 ? seconds : -1.0;
  });
}

void compare(benchmark::State& state, const std::string& suffix, const char* make, const char* undo) {
  auto corpus = bench::corpus(options, corpusSize());
  auto packed = packedCorpus(corpus);
  bench::fs::path other = corpus;
  if (make != nullptr) {
    other = bench::derived(corpus, suffix, [make](const std::string& in, const std::string& out) {
      return std::string(make) + " < " + in + " > " + out;
    });
  }
  for (auto _ : state) {
    double ours = timeCopyExpand(packed);
    double theirs = best([&] {
      return bench::timeCommand(std::string(undo) + " " + bench::quote(other) + " " + bench::quote(output()));
    });
    if (ours <= 0 || theirs <= 0) {
      state.SkipWithError("a run failed");
      return;
    }
    state.counters["ratio"] = ours / theirs;
    state.counters["ours_s"] = ours;
    state.counters["theirs_s"] = theirs;
    state.counters["MiB"] = static_cast<double>(bench::fs::file_size(corpus)) / bench::kMiB;
  }
}

void CopyExpandVsLz4(benchmark::State& state) { compare(state, ".lz4", "lz4 -1 -q -c", "lz4 -d -q -f"); }
void CopyExpandVsCp(benchmark::State& state) { compare(state, "", nullptr, "cp"); }
void CopyExpandVsGzip(benchmark::State& state) {
  compare(state, ".gz", "gzip -6 -c", "sh -c 'gzip -d -c < \"$0\" > \"$1\"'");
}

// `lzss -d` against another expander's command on the same bytes; its output
// is removed before every run, as the first run of each would find none.
void commandVs(benchmark::State& state, const bench::fs::path& corpus, const std::string& suffix,
               const char* make, const bench::Command& theirs, int repetitions) {
  auto packed = packedCorpus(corpus);
  bench::fs::path other =
      bench::derived(corpus, suffix, [make](const std::string& in, const std::string& out) {
        return std::string(make) + " < " + in + " > " + out;
      });
  bench::Command ours{{(options.binDir / "lzss").string(), "-d", packed.string(), output().string()}, {}, {}};
  bench::Command command = theirs;
  for (auto& arg : command.argv) {
    if (arg == "IN") arg = other.string();
    if (arg == "OUT") arg = output().string();
  }
  if (command.input == "IN") command.input = other;
  if (command.output == "OUT") command.output = output();
  for (auto _ : state) {
    if (!bench::compareCommands(state, ours, command, repetitions, [] {
          std::error_code error;
          bench::fs::remove(output(), error);
        }))
      return;
    state.counters["MiB"] = static_cast<double>(bench::fs::file_size(corpus)) / bench::kMiB;
  }
}

int largeRuns() { return options.quick ? 3 : 7; }

void LzssVsLz4(benchmark::State& state) {
  commandVs(state, bench::corpus(options, corpusSize()), ".lz4", "lz4 -1 -q -c",
            {{"lz4", "-d", "-q", "-f", "IN", "OUT"}, {}, {}}, largeRuns());
}

void LzssVsGzip(benchmark::State& state) {
  commandVs(state, bench::corpus(options, corpusSize()), ".gz", "gzip -6 -c",
            {{"gzip", "-d", "-c"}, "IN", "OUT"}, largeRuns());
}

void LzssEmptyVsLz4Empty(benchmark::State& state) {
  bench::fs::path empty = options.cacheDir / "empty.bin";
  if (!bench::fs::exists(empty)) std::ofstream{empty};
  commandVs(state, empty, ".lz4", "lz4 -1 -q -c", {{"lz4", "-d", "-q", "-f", "IN", "OUT"}, {}, {}},
            options.quick ? 20 : 200);
}

// ru_maxrss of a fresh process that expands one file.
long peakKiB(const bench::fs::path& packed) {
  std::string self = (options.binDir / "expand_bench").string();
  std::string in = packed.string(), out = output().string();
  char* argv[] = {self.data(), const_cast<char*>("--expand-child"), in.data(), out.data(), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

void ExpandPeakMemory(benchmark::State& state) {
  auto small = packedCorpus(bench::corpus(options, bench::kMiB));
  auto large = packedCorpus(bench::corpus(options, corpusSize()));
  for (auto _ : state) {
    long smallKiB = peakKiB(small), largeKiB = peakKiB(large);
    if (smallKiB <= 0 || largeKiB <= 0) {
      state.SkipWithError("an expansion failed");
      return;
    }
    state.counters["ratio"] = static_cast<double>(largeKiB) / static_cast<double>(smallKiB);
    state.counters["small_KiB"] = static_cast<double>(smallKiB);
    state.counters["large_KiB"] = static_cast<double>(largeKiB);
  }
}

}  // namespace

BENCHMARK(LzssVsLz4)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(LzssVsGzip)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(LzssEmptyVsLz4Empty)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(CopyExpandVsLz4)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(CopyExpandVsCp)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(CopyExpandVsGzip)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(ExpandPeakMemory)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
  options =
      bench::parseOptions(argc, argv,
                          "Expansion with the installer's CopyExpand as a ratio to lz4 -d, cp and gzip -d\n"
                          "on the same corpus, and the peak memory of an expansion.");
  setenv("OS2_PREFIX", (options.cacheDir / "prefix").c_str(), 1);
  if (argc == 4 && std::strcmp(argv[1], "--expand-child") == 0)
    return CopyExpand(os2Path(argv[2]).c_str(), os2Path(argv[3]).c_str()) > 0 ? 0 : 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;  // a wrong command line
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
