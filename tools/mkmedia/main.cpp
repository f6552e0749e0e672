// mkmedia [OPTION]... SRC DEST
// Turns the tree SRC into a distribution directory DEST: setup.ini and the
// files, compressed under their underscore names. Refuses, with a message
// and status 1, a tree that the installer could not install as it stands.
#include <getopt.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "hostio/command_line.h"
#include "hostio/last_resort.h"
#include "hostio/standard_descriptors.h"
#include "tools/mkmedia/medium.h"

namespace {

constexpr char kProgram[] = "mkmedia";

using Clock = std::chrono::steady_clock;

void printUsage() {
  std::printf(
      "Usage: mkmedia [OPTION]... SRC DEST\n"
      "Writes the distribution directory DEST, setup.ini and the stored files, from\n"
      "the tree SRC. Files are stored compressed under their underscore names when\n"
      "that makes them smaller. The medium is built beside DEST and takes its place\n"
      "when complete. A tree the installer could not install is refused and\n"
      "nothing is written.\n"
      "\n"
      "      --no-copy          the medium's script says Copy=FALSE\n"
      "      --no-compression   store every file as it is (Compression=FALSE)\n"
      "      --debug            the installer writes its debug log (Debug=TRUE)\n"
      "      --large-sections   allow directories whose names take more than the\n"
      "                         1024 bytes that older installers read\n"
      "      --replace          empty a DEST that is not a medium, which is refused\n"
      "                         otherwise\n"
      "  -h, --help             show this help and exit\n"
      "  -V, --version          show the version and exit\n"
      "\n"
      "On success one line on stdout sums up the medium; on a terminal a progress\n"
      "line is shown while the files are written. Exit status: 0 on success, 1 when\n"
      "the tree is refused or writing fails, 2 for a wrong command line.\n");
}

std::string seconds(Clock::duration elapsed) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", std::chrono::duration<double>(elapsed).count());
  return text;
}

// A "\r"-updated line on a terminal, at most a few times a second.
class ProgressLine {
 public:
  // Tested once, at construction: with stdout sent to a file or a pipe, update draws nothing and
  // the output holds no control characters.
  ProgressLine() : shown_(isatty(STDOUT_FILENO) == 1) {}

  void update(const mkmedia::Summary& sofar) {
    if (!shown_) return;
    auto now = Clock::now();
    // The update for the last file passes whatever the time, so the full count gets drawn. Others
    // need 100 ms since the last drawn one: after a drawing at 0 ms, a call at 40 ms is dropped
    // and leaves last_ alone, and one at 120 ms is drawn.
    if (sofar.files != sofar.totalFiles && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    std::printf("\r%s: %zu of %zu files, %llu bytes", kProgram, sofar.files, sofar.totalFiles,
                static_cast<unsigned long long>(sofar.bytesIn));
    // The line has no newline, so without a flush it could sit in the stdout buffer.
    std::fflush(stdout);
    drawn_ = true;
  }

  // Returns to the first column and erases to the end of the line. Must run before other messages,
  // which would otherwise continue on the progress line. A second call erases nothing, since
  // drawn_ is reset.
  void clear() {
    if (drawn_) std::printf("\r\033[K");
    std::fflush(stdout);
    drawn_ = false;
  }

 private:
  bool shown_;
  // Set while a progress line may stand on the terminal for clear to erase.
  bool drawn_ = false;
  Clock::time_point last_{};
};

int run(int argc, char** argv) {
  // Long options without a letter count from 256, above every character code, so they cannot
  // collide with 'h', 'V' or the '?' that getopt_long returns for a wrong option.
  enum { kNoCopy = 256, kNoCompression, kDebug, kLargeSections, kReplace };
  static const option kOptions[] = {
      {"no-copy", no_argument, nullptr, kNoCopy},  {"no-compression", no_argument, nullptr, kNoCompression},
      {"debug", no_argument, nullptr, kDebug},     {"large-sections", no_argument, nullptr, kLargeSections},
      {"replace", no_argument, nullptr, kReplace}, {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},      {nullptr, 0, nullptr, 0}};
  mkmedia::Settings settings;
  argv[0] = const_cast<char*>(kProgram);  // getopt_long's messages start with it
  for (int option; (option = getopt_long(argc, argv, "hV", kOptions, nullptr)) != -1;) {
    switch (option) {
      case kNoCopy:
        settings.copy = false;
        break;
      case kNoCompression:
        settings.compression = false;
        break;
      case kDebug:
        settings.debug = true;
        break;
      case kLargeSections:
        settings.largeSections = true;
        break;
      case kReplace:
        settings.replaceDestination = true;
        break;
      default:  // --help, --version or a wrong option: the run ends here
        return hostio::endWithCommonOption(option, kProgram, printUsage);
    }
  }
  // After the loop optind is the index of the first operand. For "mkmedia --debug SRC DEST" argc
  // is 4 and optind is 2, which leaves the two required.
  if (argc - optind != 2) return hostio::refuseCommandLine(kProgram, "give SRC and DEST");
  const std::string destination = argv[optind + 1];

  auto start = Clock::now();
  std::vector<std::string> problems;
  std::vector<std::string> warnings;
  mkmedia::Summary summary;
  ProgressLine progress;
  // The callback holds a reference to progress, which therefore has to be declared before this
  // call and outlive it.
  bool ok = mkmedia::makeMedium(argv[optind], destination, settings, problems, warnings, summary,
                                [&](const mkmedia::Summary& sofar) { progress.update(sofar); });
  progress.clear();
  // Warnings and problems are printed whatever the result; ok alone decides the exit status. They
  // go to stderr, which leaves stdout to the summary.
  for (const auto& warning : warnings) std::fprintf(stderr, "%s: warning: %s\n", kProgram, warning.c_str());
  for (const auto& problem : problems) std::fprintf(stderr, "%s: %s\n", kProgram, problem.c_str());
  if (!ok) return 1;
  std::printf("%s: %zu files, %llu bytes in, %llu bytes on the medium, %zu compressed, %s\n",
              destination.c_str(), summary.files, static_cast<unsigned long long>(summary.bytesIn),
              static_cast<unsigned long long>(summary.bytesOut), summary.compressed,
              seconds(Clock::now() - start).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  hostio::ensureStandardDescriptors();
  // The lambda refers to this frame's argc and argv, and the status that guardedMain returns
  // becomes the exit status of the program.
  return hostio::guardedMain(kProgram, [&] { return run(argc, argv); });
}
