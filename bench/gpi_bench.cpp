// Graphics: decoding the installer's logo, filling and drawing text on the screen.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/command_line.h"
#include "os2/gpi/bitmap_file.h"
#include "os2/gpi/font.h"
#include "os2/gpi/screen.h"

namespace {

// Measures three separate graphics operations: decoding a bitmap already in memory, filling a
// whole desktop, and drawing one line of text. Each benchmark prepares its file, screen or font
// before the timed loop, and skips itself with an error if the logo or font can't be had. A logo
// that can't be opened comes back as an empty vector, which DecodeLogo tests for.
std::vector<uint8_t> logo() {
  const char* source = std::getenv("OS2_SOURCE_DIR");
  std::ifstream in(std::string(source ? source : ".") + "/install/resources/logo.bmp", std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void DecodeLogo(benchmark::State& state) {
  const std::vector<uint8_t> file = logo();
  if (file.empty()) {
    state.SkipWithError("logo.bmp not found: run from the source tree or set OS2_SOURCE_DIR");
    return;
  }
  for (auto _ : state) {
    // A fresh bitmap each time, so no pass decodes into the result of the one before.
    os2::gpi::Bitmap bitmap;
    std::string error;
    benchmark::DoNotOptimize(os2::gpi::decodeBitmap(file, &bitmap, &error));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}
BENCHMARK(DecodeLogo);

void FillDesktop(benchmark::State& state) {
  os2::gpi::Screen screen(os2::gpi::kDesktopWidth, os2::gpi::kDesktopHeight);
  uint32_t rgb = 0;
  // The colour changes with every pass, so each fill writes a new value.
  for (auto _ : state) screen.fill(screen.bounds(), rgb++, screen.bounds());
  state.SetItemsProcessed(state.iterations() * os2::gpi::kDesktopWidth * os2::gpi::kDesktopHeight);
}
BENCHMARK(FillDesktop);

void DrawStatusLine(benchmark::State& state) {
  std::string error;
  auto font = os2::gpi::Font::open("8.Helv", &error);
  if (!font) {
    state.SkipWithError(error.c_str());
    return;
  }
  os2::gpi::Screen screen(400, 50, 0xCCCCCC);
  const std::string text = "Copying VANDREL.EXE to C:\\VNDRL\\VANDREL.EXE";
  for (auto _ : state) screen.drawText(*font, POINTL{2, 20}, text, 0, screen.bounds());
  // Items are bytes of text: 43 per pass, so 1,000 passes count as 43,000.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(DrawStatusLine);

}  // namespace

int main(int argc, char** argv) {
  bool quick =
      bench::parseCommandLine(
          argc, argv, "Graphics: decoding the installer's logo, filling and drawing text on the screen.",
          bench::OtherArguments::kLeaveForGoogleBenchmark)
          .quick;
  // Copied because argv has no room for an extra flag.
  std::vector<char*> args(argv, argv + argc);
  char shortRuns[] = "--benchmark_min_time=0.01";
  if (quick) args.push_back(shortRuns);
  // Taken before the terminating null is added, so it counts real arguments only: with --quick
  // alone, the program name and the added flag make 2.
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;  // a wrong command line
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
