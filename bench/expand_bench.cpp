// Expansion of a compressed file to a file with the installer's CopyExpand,
// as a ratio to other tools doing the same work on the same corpus: `lz4 -d`
// (of `lz4 -1` output), `cp` of the expanded file and `gzip -d` (of `gzip -6`
// output); and the peak memory of an expansion, which must not grow with the
// size of the file. --quick uses a small corpus.
#include <benchmark/benchmark.h>
#include <spawn.h>

#include "bench/corpus.h"
#include "lzss/decoder/comp.h"

extern char** environ;

namespace {

bench::Options options;

std::string Os2Path(const bench::fs::path& host) {
  std::string path = "Z:" + host.string();
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

uint64_t CorpusSize() { return options.quick ? 8 * bench::kMiB : 256 * bench::kMiB; }

bench::fs::path Packed(const bench::fs::path& corpus) {
  return bench::Derived(corpus, ".lz_", [](const std::string& in, const std::string& out) {
    return bench::Quote(options.binDir / "lzss") + " -c " + in + " " + out;
  });
}

bench::fs::path Output() { return options.cacheDir / "expanded.out"; }

// Best of a few runs, as other work on the machine only ever adds time.
template <typename Run>
double Best(Run run) {
  double best = 1e30;
  for (int i = 0; i < (options.quick ? 1 : 3); ++i) {
    std::error_code error;
    bench::fs::remove(Output(), error);
    double seconds = run();
    if (seconds < 0) return -1;
    best = std::min(best, seconds);
  }
  return best;
}

double TimeCopyExpand(const bench::fs::path& packed) {
  return Best([&] {
    auto start = std::chrono::steady_clock::now();
    ULONG size = CopyExpand(Os2Path(packed).c_str(), Os2Path(Output()).c_str());
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return size > 0 ? seconds : -1.0;
  });
}

void Compare(benchmark::State& state, const std::string& suffix, const char* make, const char* undo) {
  auto corpus = bench::Corpus(options, CorpusSize());
  auto packed = Packed(corpus);
  bench::fs::path other = corpus;
  if (make != nullptr) {
    other = bench::Derived(corpus, suffix, [make](const std::string& in, const std::string& out) {
      return std::string(make) + " < " + in + " > " + out;
    });
  }
  for (auto _ : state) {
    double ours = TimeCopyExpand(packed);
    double theirs = Best([&] {
      return bench::TimeCommand(std::string(undo) + " " + bench::Quote(other) + " " + bench::Quote(Output()));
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

void ExpandVsLz4(benchmark::State& state) { Compare(state, ".lz4", "lz4 -1 -q -c", "lz4 -d -q -f"); }
void ExpandVsCp(benchmark::State& state) { Compare(state, "", nullptr, "cp"); }
void ExpandVsGzip(benchmark::State& state) {
  Compare(state, ".gz", "gzip -6 -c", "sh -c 'gzip -d -c < \"$0\" > \"$1\"'");
}

// ru_maxrss of a fresh process that expands one file.
long PeakKiB(const bench::fs::path& packed) {
  std::string self = (options.binDir / "expand_bench").string();
  std::string in = packed.string(), out = Output().string();
  char* argv[] = {self.data(), const_cast<char*>("--expand-child"), in.data(), out.data(), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

void ExpandPeakMemory(benchmark::State& state) {
  auto small = Packed(bench::Corpus(options, bench::kMiB));
  auto large = Packed(bench::Corpus(options, CorpusSize()));
  for (auto _ : state) {
    long smallKiB = PeakKiB(small), largeKiB = PeakKiB(large);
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

BENCHMARK(ExpandVsLz4)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(ExpandVsCp)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(ExpandVsGzip)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(ExpandPeakMemory)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
  options = bench::ParseOptions(argc, argv);
  setenv("OS2_PREFIX", (options.cacheDir / "prefix").c_str(), 1);
  if (argc == 4 && std::strcmp(argv[1], "--expand-child") == 0)
    return CopyExpand(Os2Path(argv[2]).c_str(), Os2Path(argv[3]).c_str()) > 0 ? 0 : 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
