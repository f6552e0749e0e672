// Compression, as measured in one run:
//
//   CompressVsGzip       the size of `lzss -c IN OUT`'s output over `gzip -6`'s
//                        on the same corpus, with both speeds
//   CompressThroughput   `lzss -c` (on up to 8 threads) against `gzip -6 -c`,
//                        whole commands in turns; MB_per_s is ours
//   CompressEmpty        `lzss -c` of an empty file against `lz4 -c` of it:
//                        the fixed cost, with the peak memory; each output
//                        removed before its run, as a first run finds none
//   CompressEmptyReplacing  the same, each output replacing the last one's:
//                        what the flush to the disk that a replacement gets costs
//   MkmediaVsLzss        `mkmedia SRC DEST` of a tree of 1,000 files (1 GiB)
//                        against `lzss -c` of the same bytes as one stream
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

void CompareEmpty(benchmark::State& state, bool replacing) {
  auto empty = options.cacheDir / "empty.bin";
  if (!bench::fs::exists(empty)) std::ofstream{empty};
  auto ours = options.cacheDir / "empty-out.lz_";
  auto theirs = options.cacheDir / "empty-out.lz4";
  bench::Command lz4{{"lz4", "-q", "-f", empty.string(), theirs.string()}, {}, {}};
  auto prepare = [&] {
    if (replacing) return;
    std::error_code error;
    bench::fs::remove(ours, error);
    bench::fs::remove(theirs, error);
  };
  for (auto _ : state) {
    if (!bench::CompareCommands(state, Lzss(empty, ours), lz4, options.quick ? 20 : 200, prepare)) return;
    prepare();
    state.counters["ours_peak_KiB"] =
        static_cast<double>(bench::PeakKiB(Lzss(empty, ours), options.cacheDir / "peak"));
    prepare();
    state.counters["theirs_peak_KiB"] = static_cast<double>(bench::PeakKiB(lz4, options.cacheDir / "peak"));
  }
}

void CompressEmpty(benchmark::State& state) { CompareEmpty(state, false); }
void CompressEmptyReplacing(benchmark::State& state) { CompareEmpty(state, true); }

// The corpus cut into `files` files, ten to a directory, made once.
bench::fs::path Tree(const bench::fs::path& corpus, int files) {
  bench::fs::path tree = options.cacheDir / ("tree-" + std::to_string(files));
  if (bench::fs::exists(tree)) return tree;
  bench::fs::path partial = tree;
  partial += ".partial";
  std::error_code error;
  bench::fs::remove_all(partial, error);
  std::ifstream in(corpus, std::ios::binary);
  const uint64_t each = bench::fs::file_size(corpus) / static_cast<uint64_t>(files);
  std::vector<char> buffer(each);
  for (int i = 0; i < files; ++i) {
    bench::fs::path directory = partial / ("DIR" + std::to_string(i / 10));
    bench::fs::create_directories(directory);
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    std::ofstream(directory / ("FILE" + std::to_string(i % 10) + ".BIN"), std::ios::binary)
        .write(buffer.data(), in.gcount());
  }
  bench::fs::rename(partial, tree, error);
  return tree;
}

void MkmediaVsLzss(benchmark::State& state) {
  auto corpus = bench::Corpus(options, options.quick ? 16 * bench::kMiB : 1024 * bench::kMiB);
  auto tree = Tree(corpus, options.quick ? 40 : 1000);
  auto medium = options.cacheDir / "medium";
  auto packed = options.cacheDir / "compressed.lz_";
  bench::Command mkmedia{{(options.binDir / "mkmedia").string(), tree.string(), medium.string()}, {}, {}};
  for (auto _ : state) {
    if (!bench::CompareCommands(state, mkmedia, Lzss(corpus, packed), options.quick ? 2 : 3, [&] {
          std::error_code error;
          bench::fs::remove_all(medium, error);
          bench::fs::remove(packed, error);
        }))
      return;
    state.counters["MiB"] = static_cast<double>(bench::fs::file_size(corpus)) / bench::kMiB;
  }
  std::error_code error;
  bench::fs::remove_all(medium, error);
  bench::fs::remove(packed, error);
}

}  // namespace

BENCHMARK(CompressVsGzip)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(CompressThroughput)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(CompressEmpty)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(CompressEmptyReplacing)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(MkmediaVsLzss)->Iterations(1)->Unit(benchmark::kSecond);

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
