#include "install/ahead_job.h"

#include <cerrno>
#include <utility>

#include "lzss/decoder/lzss.h"
#include "os2/crt.h"
#include "os2/dos.h"

namespace {

bool sameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         sameTime(a.st_mtim, b.st_mtim) && sameTime(a.st_ctim, b.st_ctim);
}

AheadFile outcome(AheadOutcome why) {
  AheadFile file;
  file.outcome = why;
  return file;
}

// Why a new file for a free target could not be made when its open said ENOENT: no source or no directory.
AheadOutcome failedOpen(PCSZ source) {
  struct stat status;
  return os2::stat(source, &status) != 0 ? AheadOutcome::kSourceMissing : AheadOutcome::kNoDirectory;
}

// Whether the target is one that work ahead may make a file for; otherwise why not.
bool targetFree(const AheadTarget& target, AheadOutcome* why) {
  switch (os2::nameState(target.directory, target.name)) {
    case 0:
      return true;
    case ENOENT:
      *why = AheadOutcome::kNoDirectory;
      return false;
    default:
      *why = AheadOutcome::kAtTurn;
      return false;
  }
}

}  // namespace

AheadFile::AheadFile(AheadFile&& other) noexcept { *this = std::move(other); }

AheadFile& AheadFile::operator=(AheadFile&& other) noexcept {
  if (this == &other) return *this;
  drop();
  outcome = other.outcome;
  file = std::exchange(other.file, nullptr);
  source = other.source;
  size = other.size;
  window = std::move(other.window);
  directory = std::move(other.directory);
  return *this;
}

void AheadFile::drop() {
  if (file) std::fclose(std::exchange(file, nullptr));
}

AheadFile noDirectory(PCSZ source) {
  return outcome(errno == ENOENT ? failedOpen(source) : AheadOutcome::kAtTurn);
}

AheadFile copyAhead(PCSZ source, const AheadTarget& target) {
  // A target that is there already costs only this copy: its turn finds it there and drops the copy.
  AheadFile made;
  made.file = os2::openReplacementCopy(source, target.directory, target.name, &made.source);
  if (!made.file) {
    // No directory or no source, or a target that is not a file, or a failed copy.
    made.outcome = errno == ENOENT ? failedOpen(source) : AheadOutcome::kAtTurn;
    return made;
  }
  made.outcome = AheadOutcome::kMade;
  made.size = uint64_t(made.source.st_size);
  made.directory = target.directory;
  return made;
}

AheadFile expandAhead(PCSZ source, const AheadTarget& target, LzssContext& context) {
  AheadOutcome why;
  if (!targetFree(target, &why)) return outcome(why);
  AheadFile made;
  // The status of what it reads: a source replaced after this is not the one taken at its turn. One
  // that cannot be read ends the installation or brings the prompt at its turn: nothing past it before.
  FILE* input = os2::openForReading(source, &made.source);
  if (!input) return outcome(AheadOutcome::kSourceMissing);
  std::unique_ptr<BITFILE, decltype(&CloseInputBitFile)> bits(openInputBitStream(input), CloseInputBitFile);
  if (!bits) return outcome(AheadOutcome::kAtTurn);
  made.file = os2::openReplacement(target.directory, target.name, "wb");
  if (!made.file) return outcome(errno == ENOENT ? failedOpen(source) : AheadOutcome::kAtTurn);
  EXPANDRESULT result = expandStream(context, bits.get(), made.file);
  switch (result.stop) {
    case EXPAND_DONE:
      made.outcome = result.rc == NO_ERROR ? AheadOutcome::kMade : AheadOutcome::kAtTurn;
      break;
    case EXPAND_TRUNCATED:
    case EXPAND_READ_FAILED:
      made.outcome = AheadOutcome::kStreamBroken;
      break;
    case EXPAND_WINDOW_UNKNOWN:
      made.outcome = AheadOutcome::kWindowNeeded;
      break;
    case EXPAND_WRITE_FAILED:
    case EXPAND_NO_MEMORY:
      made.outcome = AheadOutcome::kAtTurn;
      break;
  }
  made.window = std::make_unique<LzssContext::Window>();
  if (made.outcome != AheadOutcome::kMade || !context.readWindow(*made.window)) {
    made.drop();
    if (made.outcome == AheadOutcome::kMade) made.outcome = AheadOutcome::kAtTurn;
    made.window.reset();
    return made;
  }
  made.size = result.cbOutput;
  made.directory = target.directory;
  return made;
}

bool putInPlace(AheadFile& made, const struct stat& source, PCSZ name) {
  if (!made.file || !sameFile(source, made.source) || os2::nameState(made.directory, name) != 0) {
    made.drop();
    return false;
  }
  return os2::commitReplacement(std::exchange(made.file, nullptr)) == 0;
}
