#include "tools/mkmedia/medium_writer.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "lzss/encoder/compressor.h"
#include "tools/common/failure.h"
#include "tools/common/output_file.h"
#include "tools/mkmedia/tree.h"

namespace mkmedia {

namespace fs = std::filesystem;

namespace {

using File = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

File openSource(const fs::path& path, std::string* error) {
  File file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) tools::fail(error, "cannot open " + path.string() + ": " + std::strerror(errno));
  return file;
}

bool copyAsIs(std::FILE* in, const fs::path& source, const fs::path& target, std::string* error) {
  tools::OutputFile out;
  if (!out.open(target, error)) return false;
  std::vector<char> buffer(1 << 16);
  size_t got;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) {
    if (std::fwrite(buffer.data(), 1, got, out.stream()) != got) break;
  }
  if (std::ferror(in))
    return tools::fail(error, "cannot read " + source.string() + ": " + std::strerror(errno));
  return out.commit(error);
}

// Files this large are compressed one at a time, each on every thread;
// smaller ones are compressed side by side, one thread each.
constexpr uint64_t kLargeFile = 8 << 20;

// Compresses `in` into `target` unless the result cannot be smaller than the
// source (and need not be compressed), which is seen as soon as the output
// written reaches the source's size. Sets *stored to whether it was stored.
bool compress(std::FILE* in, const PlannedFile& file, const fs::path& target, int threads, bool* stored,
              std::string* error) {
  const SourceFile& source = *file.source;
  tools::OutputFile out;
  if (!out.open(target, error)) return false;
  uint64_t written = 0;
  bool givenUp = false;
  lzss::ReadFunction read = [in](uint8_t* buffer, size_t size) -> long {
    size_t got = std::fread(buffer, 1, size, in);
    return got == 0 && std::ferror(in) ? -1 : static_cast<long>(got);
  };
  lzss::WriteFunction write = [&](const uint8_t* data, size_t size) {
    written += size;
    if (!file.mustCompress && written >= source.size) {
      givenUp = true;
      return false;
    }
    return std::fwrite(data, 1, size, out.stream()) == size;
  };
  lzss::CompressOptions options;
  options.threads = threads;
  std::string reason;
  if (!lzss::compress(read, write, &reason, options) && !givenUp) {
    if (std::ferror(in) || std::ferror(out.stream())) reason = std::strerror(errno);
    return tools::fail(error, "cannot compress " + source.host.string() + ": " + reason);
  }
  *stored = !givenUp;
  return givenUp || out.commit(error);
}

// Stores one file; sets the name it is stored under.
bool storeFile(const PlannedFile& file, const Settings& settings, const fs::path& directory, int threads,
               std::string& storedName, std::string* error) {
  const SourceFile& source = *file.source;
  File in = openSource(source.host, error);
  if (!in) return false;
  if (settings.compression) {
    bool stored = false;
    if (!compress(in.get(), file, directory / file.compressedName, threads, &stored, error)) return false;
    if (stored) {
      storedName = file.compressedName;
      return true;
    }
    std::rewind(in.get());
  }
  storedName = source.name;
  return copyAsIs(in.get(), source.host, directory / source.name, error);
}

struct Job {
  const PlannedFile* file;
  fs::path directory;
  std::string storedName;
  std::string error;
  bool done = false;
};

// Stores the jobs: the small ones on up to 8 threads side by side, then the
// large ones one after another. Stops taking new jobs after a failure. Tells
// `stored` of each file, one call at a time.
void storeAll(std::vector<Job>& jobs, const Settings& settings, const StoredCallback& stored) {
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex telling;
  // Runs on the threads too, so no exception may leave it.
  auto store = [&](Job& job, int threads) {
    try {
      job.done = storeFile(*job.file, settings, job.directory, threads, job.storedName, &job.error);
      if (job.done && stored) {
        std::lock_guard guard(telling);
        stored(*job.file, job.directory / job.storedName);
      }
    } catch (const std::exception& exception) {
      job.error = "cannot store " + job.file->source->host.string() + ": " + exception.what();
    }
    if (!job.done) failed = true;
  };
  auto work = [&] {
    for (size_t k; !failed && (k = next++) < jobs.size();) {
      if (jobs[k].file->source->size < kLargeFile) store(jobs[k], 1);
    }
  };
  std::vector<std::thread> threads;
  const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  for (unsigned i = 1; i < count; ++i) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // fewer threads: the others take their share
    }
  }
  work();
  for (auto& thread : threads) thread.join();
  for (auto& job : jobs) {
    if (failed) return;
    if (job.file->source->size >= kLargeFile) store(job, 0);
  }
}

}  // namespace

bool writeFiles(const Layout& layout, const Settings& settings, const fs::path& destination,
                std::vector<StoredSection>& sections, std::string* error, const StoredCallback& stored) {
  std::vector<Job> jobs;
  for (const auto& directory : layout.directories) {
    fs::path here = destination / directory.source->relative;
    std::error_code code;
    fs::create_directories(here, code);
    if (code) {
      if (error != nullptr) *error = "cannot create " + here.string() + ": " + code.message();
      return false;
    }
    for (const auto& file : directory.files) jobs.push_back({&file, here, "", "", false});
  }
  storeAll(jobs, settings, stored);
  // The first failure in the medium's order, whichever thread met it first.
  for (const auto& job : jobs) {
    if (!job.done && !job.error.empty()) {
      if (error != nullptr) *error = job.error;
      return false;
    }
  }
  size_t k = 0;
  for (const auto& directory : layout.directories) {
    const SourceDirectory& source = *directory.source;
    StoredSection section{source.section.empty() ? "BASE" : source.section, {}};
    for (const auto& file : directory.files) {
      StoredFile entry{file.source->name, ""};
      std::string path = joinSection(source.section, jobs[k++].storedName);
      if (path != entry.target) entry.source = path;
      section.files.push_back(entry);
    }
    sections.push_back(std::move(section));
  }
  return true;
}

}  // namespace mkmedia
