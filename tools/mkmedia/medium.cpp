#include "tools/mkmedia/medium.h"

#include <algorithm>
#include <cstdio>

#include "tools/common/output_file.h"
#include "tools/mkmedia/medium_writer.h"
#include "tools/mkmedia/setup_script.h"
#include "tools/mkmedia/tree.h"

namespace mkmedia {

namespace fs = std::filesystem;

namespace {

bool Inside(const fs::path& inner, const fs::path& outer) {
  auto [end, rest] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  return end == outer.end();
}

// The places themselves: SRC a directory, DEST apart from it.
void CheckPlaces(const fs::path& source, const fs::path& destination, const Settings& settings,
                 std::vector<std::string>& problems) {
  std::error_code error;
  if (!fs::is_directory(source, error)) {
    problems.push_back(source.string() + " is not a directory");
    return;
  }
  fs::path from = fs::weakly_canonical(source, error);
  fs::path to = fs::weakly_canonical(destination, error);
  if (error) {
    problems.push_back("cannot resolve " + destination.string() + ": " + error.message());
    return;
  }
  if (Inside(to, from) || Inside(from, to))
    problems.push_back(destination.string() + " and " + source.string() + " must not lie inside each other");
  if (settings.compression && to.string().find('_') != std::string::npos)
    problems.push_back(to.string() +
                       ": the installer would expand every file of a medium whose path holds an '_'");
  if (fs::exists(to, error) && !fs::is_directory(to, error))
    problems.push_back(destination.string() + " exists and is not a directory");
}

bool WriteScript(const fs::path& path, const std::string& text, std::string& error) {
  tools::OutputFile out;
  if (!out.Open(path, error)) return false;
  if (std::fwrite(text.data(), 1, text.size(), out.stream()) != text.size()) {
    error = "cannot write " + path.string();
    return false;
  }
  return out.Commit(error);
}

}  // namespace

bool MakeMedium(const fs::path& source, const fs::path& destination, const Settings& settings,
                std::vector<std::string>& problems, std::vector<std::string>& warnings) {
  CheckPlaces(source, destination, settings, problems);
  if (!problems.empty()) return false;
  std::vector<SourceDirectory> tree = ScanTree(source, problems);
  Layout layout = PlanLayout(tree, settings, problems, warnings);
  if (!problems.empty()) return false;

  std::error_code code;
  fs::create_directories(destination, code);
  fs::path script = destination / "setup.ini";
  fs::remove(script, code);  // an older medium's script would list files of this one
  if (code) {
    problems.push_back("cannot remove " + script.string() + ": " + code.message());
    return false;
  }
  std::vector<StoredSection> sections;
  std::string error;
  if (!WriteFiles(layout, settings, destination, sections, error) ||
      !WriteScript(script, SetupScript(settings, layout.requiredSpace, sections), error)) {
    problems.push_back(error);
    return false;
  }
  return true;
}

}  // namespace mkmedia
