// The installer, headless and scripted, installing a medium of many files, half
// of them compressed, against `cp -r` of the plain half plus `lzss -d` of the
// compressed half; and the installer's peak memory. Both as measured in one run.
//
//   install_bench           1,000 files, 1 GiB
//   install_bench --quick   40 files, 16 MiB
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/command_line.h"

namespace fs = std::filesystem;

namespace {

struct Sizes {
  int files;
  size_t fileBytes;
};

struct Child {
  int status = -1;
  double seconds = 0;
  long peakKiB = 0;
};

// Runs a command line, returning its exit status, wall time and peak resident size.
Child Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
          const fs::path& directory = {}) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
    for (const std::string& pair : env) putenv(strdup(pair.c_str()));
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(strdup(arg.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  Child child;
  int status = 0;
  struct rusage usage = {};
  wait4(pid, &status, 0, &usage);
  child.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  child.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  child.peakKiB = usage.ru_maxrss;
  return child;
}

// Text-like content: words from a small vocabulary, so the compressor has work to do.
std::string Content(size_t bytes, unsigned seed) {
  static const char* words[] = {
      "vandrel ", "note ",  "table ", "map ",  "north ", "south ", "record ", "entry ",
      "0x1f ",    "value=", "\r\n",   "data ", "index ", "12345 ", "link "};
  std::mt19937 random(seed);
  std::string text;
  text.reserve(bytes + 16);
  while (text.size() < bytes) text += words[random() % (sizeof words / sizeof words[0])];
  text.resize(bytes);
  return text;
}

void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The medium: setup.ini, plain files F0000.DAT.., and compressed ones C0000.DA_.
// Compressed contents repeat every few files, so making the medium stays quick.
bool MakeMedium(const fs::path& medium, const fs::path& expanded, const Sizes& sizes,
                const std::string& bin) {
  if (fs::exists(medium / "setup.ini")) return true;
  fs::remove_all(medium);
  fs::remove_all(expanded);
  fs::create_directories(medium);
  fs::create_directories(expanded);
  const int distinct = 8;
  std::string script = "[SETTINGS]\nRequiredSpace=0\n[BASE]\n";
  for (int i = 0; i < sizes.files; i++) {
    char name[32];
    if (i % 2 == 0) {
      snprintf(name, sizeof name, "F%04d.DAT", i);
      Write(medium / name, Content(sizes.fileBytes, i));
      script += std::string(name) + "=\n";
      continue;
    }
    char source[32];
    snprintf(name, sizeof name, "C%04d.DAT", i);
    snprintf(source, sizeof source, "C%04d.DA_", i);
    if (i / 2 < distinct) {
      Write(expanded / name, Content(sizes.fileBytes, 1000 + i));
      if (Run({bin + "/lzss", "-c", (expanded / name).string(), (medium / source).string()}).status != 0) {
        return false;
      }
    } else {
      char first[32];
      snprintf(first, sizeof first, "C%04d.DA_", (i / 2) % distinct * 2 + 1);
      fs::copy_file(medium / first, medium / source);
    }
    script += std::string(name) + "=" + source + "\n";
  }
  Write(medium / "setup.ini", script);
  return true;
}

const char kAnswers[] =
    "timeout 600\n"
    "wait window \"Select Installation Directory\"\n"
    "press id 1\n"
    "wait msgbox \"would you like to create it?\"\n"
    "reply yes\n"
    "wait msgbox \"Installation of Vandrel for OS/2 completed successfully!\"\n"
    "reply ok\n";

Child RunInstaller(const fs::path& medium, const fs::path& prefix, const std::string& bin) {
  fs::remove_all(prefix);
  fs::create_directories(prefix / "drive_c");
  Write(prefix / "drives", "D: " + medium.string() + "\n");
  Write(prefix / "answers", kAnswers);
  return Run(
      {bin + "/install"},
      {"OS2_PREFIX=" + prefix.string(), "OS2_DISPLAY=headless", "OS2_SCRIPT=" + (prefix / "answers").string(),
       "OS2_TRANSCRIPT=" + (prefix / "transcript").string()},
      medium);
}

// The same work by the host's tools: cp -r of the plain files, lzss -d of the others.
double RunBaseline(const fs::path& medium, const fs::path& target, const std::string& bin) {
  fs::remove_all(target);
  fs::create_directories(target);
  fs::path plain = target.string() + "-plain";
  fs::remove_all(plain);
  fs::create_directories(plain);
  for (const auto& item : fs::directory_iterator(medium)) {
    if (item.path().extension() == ".DAT") fs::create_hard_link(item.path(), plain / item.path().filename());
  }
  double seconds = Run({"cp", "-r", plain.string(), (target / "plain").string()}).seconds;
  for (const auto& item : fs::directory_iterator(medium)) {
    if (item.path().extension() != ".DA_") continue;
    fs::path out = target / item.path().filename().replace_extension(".DAT");
    seconds += Run({bin + "/lzss", "-d", item.path().string(), out.string()}).seconds;
  }
  fs::remove_all(plain);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  bool quick =
      bench::ParseCommandLine(argc, argv,
                              "The installer, headless and scripted, installing a medium of many files\n"
                              "against cp -r plus lzss -d of the same files, and its peak memory.",
                              bench::OtherArguments::kRefuse)
          .quick;
  Sizes sizes = quick ? Sizes{40, 400 * 1024} : Sizes{1000, 1024 * 1024};
  std::string bin = fs::canonical("/proc/self/exe").parent_path().string();
  fs::path work = fs::path(bin).parent_path() / "bench-cache" / (quick ? "install-quick" : "install");
  fs::path medium = work / "medium";
  if (!MakeMedium(medium, work / "expanded", sizes, bin)) {
    fprintf(stderr, "install_bench: the compressor failed\n");
    return 1;
  }

  Child installer = RunInstaller(medium, work / "prefix", bin);
  if (installer.status != 0) {
    fprintf(stderr, "install_bench: the installer ended with status %d; see %s\n", installer.status,
            (work / "prefix" / "transcript").c_str());
    return 1;
  }
  double baseline = RunBaseline(medium, work / "baseline", bin);
  fs::remove_all(work / "prefix");
  fs::remove_all(work / "baseline");

  double mib = sizes.files * (double)sizes.fileBytes / (1024 * 1024);
  printf("medium: %d files, %.0f MiB, half compressed\n", sizes.files, mib);
  printf("installer: %.2f s; cp -r + lzss -d: %.2f s\n", installer.seconds, baseline);
  printf("ratio installer / (cp -r + lzss -d): %.2f (goal at most 1.3)\n", installer.seconds / baseline);
  printf("installer peak memory: %.1f MiB (goal at most 32 MiB)\n", installer.peakKiB / 1024.0);
  return 0;
}
