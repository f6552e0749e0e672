// The compressor's output size as a ratio to `gzip -6`'s on the same corpus,
// and its speed in MB/s, compressing file to file with the `lzss` program.
// --quick uses a small corpus.
#include <benchmark/benchmark.h>

#include "bench/corpus.h"

namespace {

bench::Options options;

void CompressVsGzip(benchmark::State& state) {
  auto corpus = bench::Corpus(options, options.quick ? 8 * bench::kMiB : 256 * bench::kMiB);
  auto ours = options.cacheDir / "compressed.lz_";
  auto theirs = options.cacheDir / "compressed.gz";
  for (auto _ : state) {
    double oursSeconds = bench::TimeCommand(bench::Quote(options.binDir / "lzss") + " -c " +
                                            bench::Quote(corpus) + " " + bench::Quote(ours));
    double theirsSeconds =
        bench::TimeCommand("gzip -6 -c < " + bench::Quote(corpus) + " > " + bench::Quote(theirs));
    if (oursSeconds <= 0 || theirsSeconds <= 0) {
      state.SkipWithError("a run failed");
      return;
    }
    double size = static_cast<double>(bench::fs::file_size(corpus));
    double oursSize = static_cast<double>(bench::fs::file_size(ours));
    double theirsSize = static_cast<double>(bench::fs::file_size(theirs));
    state.counters["ratio"] = oursSize / theirsSize;
    state.counters["MB_per_s"] = size / oursSeconds / 1e6;
    state.counters["gzip_MB_per_s"] = size / theirsSeconds / 1e6;
    state.counters["of_input"] = oursSize / size;
    state.counters["gzip_of_input"] = theirsSize / size;
  }
  std::error_code error;
  bench::fs::remove(ours, error);
  bench::fs::remove(theirs, error);
}

}  // namespace

BENCHMARK(CompressVsGzip)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
  options = bench::ParseOptions(argc, argv,
                                "The compressor's output size as a ratio to gzip -6's on the same corpus, and\n"
                                "its speed, compressing file to file with the lzss program.");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;  // a wrong command line
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
