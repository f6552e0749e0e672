/*
 * Builds a distribution medium from a source tree, touching an existing destination only by
 * renames at the very end. makeMedium lets checkPlaces, then the tree scan and the layout
 * planning, collect problems, and goes on only if there are none. A Staging object then owns a
 * temporary directory beside the destination, which receives the files and after them setup.ini.
 * Its putInPlace must come last; its destructor removes whatever path_ still names, be it a failed
 * build or the replaced directory.
 */
#include "tools/mkmedia/medium.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "hostio/temporary_names.h"
#include "tools/common/failure.h"
#include "tools/common/output_file.h"
#include "tools/mkmedia/medium_writer.h"
#include "tools/mkmedia/old_medium.h"
#include "tools/mkmedia/setup_script.h"
#include "tools/mkmedia/tree.h"

namespace mkmedia {

namespace fs = std::filesystem;

namespace {

// True when outer is a leading run of inner's path components, equal paths included. Whole
// components are compared, not text, so /a/b/c is inside /a/b while /a/bc is not.
bool inside(const fs::path& inner, const fs::path& outer) {
  auto [end, rest] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  return end == outer.end();
}

// The places themselves: SRC a directory, DEST apart from it.
void checkPlaces(const fs::path& source, const fs::path& destination, const Settings& settings,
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
  // Both directions are refused: a destination above the source would take the source with it when
  // the older directory is swapped out and removed.
  if (inside(to, from) || inside(from, to))
    problems.push_back(destination.string() + " and " + source.string() + " must not lie inside each other");
  // Looks at the whole resolved path, so an underscore in a parent directory counts even for a
  // short relative destination.
  if (settings.compression && to.string().find('_') != std::string::npos)
    problems.push_back(to.string() +
                       ": the installer would expand every file of a medium whose path holds an '_'");
  // Asks about the entry itself without following a link, as the later renames would also act on
  // the link and not on its target.
  fs::file_status status = fs::symlink_status(destination, error);
  if (fs::is_symlink(status)) {
    problems.push_back(destination.string() + " is a symbolic link; name the directory itself");
  } else if (fs::exists(status) && !fs::is_directory(status)) {
    problems.push_back(destination.string() + " exists and is not a directory");
  } else if (fs::is_directory(status) && !fs::is_empty(destination, error) && !settings.replaceDestination) {
    const std::string stranger = strangerInMedium(destination);
    if (stranger == "setup.ini") {
      problems.push_back(destination.string() +
                         " is not empty and holds no setup.ini, so it is no medium: name another directory, "
                         "or give --replace to empty it");
    } else if (!stranger.empty()) {
      problems.push_back(destination.string() + " holds " + stranger +
                         ", which its setup.ini does not name, so it is no medium: name another directory, "
                         "or give --replace to empty it");
    }
  }
}

// A directory beside DEST that the medium is built in; removed again unless it took DEST's place.
class Staging {
 public:
  // The build directory shares DEST's parent because rename cannot move a directory between file
  // systems. A bare name such as medium has no parent path, so the current directory stands in.
  explicit Staging(const fs::path& destination) {
    fs::path parent = destination.has_parent_path() ? destination.parent_path() : ".";
    hostio::sweepDeadTemporaries(parent.string());
    hostio::noteTemporaryDirectory(parent.string());
    path_ = hostio::temporaryName(parent.string());
  }
  ~Staging() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;

  const fs::path& path() const { return path_; }

  bool create(std::string* error) {
    std::error_code code;
    fs::create_directories(path_.parent_path(), code);  // DEST's parents, as for any output path
    if (!code && fs::create_directory(path_, code)) return true;
    tools::fail(error,
                "cannot create a directory beside the medium, " + path_.string() + ": " + code.message());
    // Forgets the name so that the destructor does not remove something this object did not
    // create.
    path_.clear();
    return false;
  }

  // Puts the built medium in DEST's place; an older DEST is swapped out and removed.
  bool putInPlace(const fs::path& destination, std::string* error) {
    std::error_code code;
    if (!fs::exists(fs::symlink_status(destination, code))) {
      if (std::rename(path_.c_str(), destination.c_str()) == 0) {
        // The directory now lives under DEST's name; with path_ empty the destructor has nothing
        // to delete.
        path_.clear();
        return true;
      }
    } else if (renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, destination.c_str(), RENAME_EXCHANGE) == 0) {
      return true;  // path_ now holds the older DEST, which the destructor removes
    } else if (errno == EINVAL || errno == ENOSYS) {
      // No exchange on this file system: the older DEST steps aside first.
      fs::path older = hostio::temporaryName(path_.parent_path().string());
      // DEST is briefly missing between these two renames. If the second fails, the older
      // directory is renamed back; if it succeeds, path_ takes over the older one for the
      // destructor to remove.
      if (std::rename(destination.c_str(), older.c_str()) == 0) {
        if (std::rename(path_.c_str(), destination.c_str()) == 0) {
          path_ = older;
          return true;
        }
        std::rename(older.c_str(), destination.c_str());
      }
    }
    return tools::fail(
        error, "cannot put the medium in place of " + destination.string() + ": " + std::strerror(errno));
  }

 private:
  fs::path path_;
};

bool writeScript(const fs::path& path, const std::string& text, std::string* error) {
  tools::OutputFile out;
  if (!out.open(path, error)) return false;
  if (std::fwrite(text.data(), 1, text.size(), out.stream()) != text.size())
    return tools::fail(error, "cannot write " + path.string());
  // Reached only once the whole text was accepted; a short write returns without committing.
  return out.commit(error);
}

}  // namespace

bool makeMedium(const fs::path& source, const fs::path& destination, const Settings& settings,
                std::vector<std::string>& problems, std::vector<std::string>& warnings, Summary& summary,
                const ProgressCallback& progress) {
  checkPlaces(source, destination, settings, problems);
  // The caller must pass an empty list: an entry left from before would stop the work here too.
  if (!problems.empty()) return false;
  std::vector<SourceDirectory> tree = scanTree(source, problems);
  Layout layout = planLayout(tree, settings, problems, warnings);
  if (!problems.empty()) return false;

  summary = Summary{};
  for (const auto& directory : layout.directories) summary.totalFiles += directory.files.size();
  // Calls come one at a time but from different threads, so the summary needs no lock of its own;
  // the progress callback runs on those threads too.
  auto count = [&](const PlannedFile& file, const fs::path& stored) {
    std::error_code sizeError;
    summary.files++;
    summary.bytesIn += file.source->size;
    uint64_t size = fs::file_size(stored, sizeError);
    summary.bytesOut += sizeError ? 0 : size;
    if (stored.filename() != file.source->name) summary.compressed++;
    if (progress) progress(summary);
  };
  // Built beside DEST and put in its place only when whole: a failure leaves DEST as it was.
  Staging staging(destination);
  std::vector<StoredSection> sections;
  std::string error;
  // The order matters: writeFiles fills sections, which setupScript reads, and the chain of ||
  // builds the script only after every file is stored.
  if (!staging.create(&error) || !writeFiles(layout, settings, staging.path(), sections, &error, count) ||
      !writeScript(staging.path() / "setup.ini", setupScript(settings, layout.requiredSpace, sections),
                   &error) ||
      !staging.putInPlace(destination, &error)) {
    problems.push_back(error);
    return false;
  }
  return true;
}

}  // namespace mkmedia
