// Compression, as measured in one run:
//
//   CompressVsGzip       the size of `lzss -c IN OUT`'s output over `gzip -6`'s
//                        on the same corpus, with both speeds
//   CompressThroughput   `lzss -c` (on up to 8 threads) against `gzip -6 -c`,
//                        whole commands in turns; MB_per_s is ours
//   CompressEmpty        `lzss -c` of an empty file against `lz4 -c` of it:
//                        the fixed cost, with the peak memory
//
// Ratios are ours over theirs, the median of several runs (and the minimum).
// --quick uses a small corpus and fewer runs.
#include <benchmark/benchmark.h>

#include <thread>

#include "bench/commands.h"
#include "bench/corpus.h"

namespace {

bench::Options options;

uint64_t CorpusSize() { return options.quick ? 8 * bench::kMiB : 256 * bench::kMiB; }

bench::Command Lzss(const bench::fs::path& in, const bench::fs::path& out) {
  return {{(options.binDir / "lzss").string(), "-c", in.string(), out.string()}, {}, {}};
}

void CompressVsGzip(benchmark::State& state) {
  auto corpus = bench::Corpus(options, CorpusSize());
  auto ours = options.cacheDir / "compressed.lz_";
  auto theirs = options.cacheDir / "compressed.gz";
  for (auto _ : state) {
    bench::CommandRun a = bench::Run(Lzss(corpus, ours));
    bench::CommandRun b = bench::Run({{"gzip", "-6", "-c"}, corpus, theirs});
    if (!a.ok || !b.ok) {
      state.SkipWithError("a run failed");
      return;
    }
    double size = static_cast<double>(bench::fs::file_size(corpus));
    double oursSize = static_cast<double>(bench::fs::file_size(ours));
    double theirsSize = static_cast<double>(bench::fs::file_size(theirs));
    state.counters["ratio"] = oursSize / theirsSize;
    state.counters["MB_per_s"] = size / a.seconds / 1e6;
    state.counters["gzip_MB_per_s"] = size / b.seconds / 1e6;
    state.counters["of_input"] = oursSize / size;
    state.counters["gzip_of_input"] = theirsSize / size;
  }
  std::error_code error;
  bench::fs::remove(ours, error);
  bench::fs::remove(theirs, error);
}

void CompressThroughput(benchmark::State& state) {
  auto corpus = bench::Corpus(options, CorpusSize());
  auto ours = options.cacheDir / "compressed.lz_";
  auto theirs = options.cacheDir / "compressed.gz";
  for (auto _ : state) {
    if (!bench::CompareCommands(state, Lzss(corpus, ours), {{"gzip", "-6", "-c"}, corpus, theirs},
                                options.quick ? 2 : 3))
      return;
    double bytes = static_cast<double>(bench::fs::file_size(corpus));
    state.counters["MB_per_s"] = bytes / (state.counters["ours_ms"] / 1e3) / 1e6;
    state.counters["MB_per_s_best"] = bytes / (state.counters["ours_min_ms"] / 1e3) / 1e6;
    state.counters["threads"] = std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 8);
    state.counters["ours_peak_KiB"] =
        static_cast<double>(bench::PeakKiB(Lzss(corpus, ours), options.cacheDir / "peak"));
  }
  std::error_code error;
  bench::fs::remove(ours, error);
  bench::fs::remove(theirs, error);
}

void CompressEmpty(benchmark::State& state) {
  auto empty = options.cacheDir / "empty.bin";
  if (!bench::fs::exists(empty)) std::ofstream{empty};
  auto ours = options.cacheDir / "empty-out.lz_";
  auto theirs = options.cacheDir / "empty-out.lz4";
  bench::Command lz4{{"lz4", "-q", "-f", empty.string(), theirs.string()}, {}, {}};
  for (auto _ : state) {
    if (!bench::CompareCommands(state, Lzss(empty, ours), lz4, options.quick ? 20 : 200)) return;
    state.counters["ours_peak_KiB"] =
        static_cast<double>(bench::PeakKiB(Lzss(empty, ours), options.cacheDir / "peak"));
    state.counters["theirs_peak_KiB"] = static_cast<double>(bench::PeakKiB(lz4, options.cacheDir / "peak"));
  }
}

}  // namespace

BENCHMARK(CompressVsGzip)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(CompressThroughput)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(CompressEmpty)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
  options = bench::ParseOptions(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
