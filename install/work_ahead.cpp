#include "install/work_ahead.h"

#include <sched.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

#include "lzss/decoder/comp.h"
#include "os2/crt.h"

namespace {

// Whether the worker expands this source (and work ahead may expand it).
bool isExpanded(PCSZ source) { return strchr(source, '_') != nullptr && Compression; }

// The cores this process may run on (taskset, cgroups), at least one.
unsigned usableCores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return unsigned(std::max(1, CPU_COUNT(&set)));
  return std::max(1u, std::thread::hardware_concurrency());
}

// Past a few threads the files' making contends in the file system (one
// directory for many new files) and for the platform's locks more than it
// gains; one core is the worker's.
constexpr unsigned kMostThreads = 4;

}  // namespace

WorkAhead::WorkAhead(std::vector<PFILEENTRY> entries, std::string installDirectory)
    : entries_(std::move(entries)), installDirectory_(std::move(installDirectory)) {
  defaultLzssContext().readWindow(turnWindow_);
  if (!Copy || entries_.size() < 2) return;
  const unsigned count = std::clamp(usableCores() - 1, 1u, kMostThreads);
  filesAheadLimit_ = std::max<size_t>(8, kFilesAheadPerThread * count);
  for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { run(); });
}

WorkAhead::~WorkAhead() {
  end();
  // A kill unwinds through here: no expansion follows then.
  if (std::uncaught_exceptions() == 0) defaultLzssContext().setWindow(turnWindow_);
}

bool WorkAhead::isCompressed(size_t index) const {
  CHAR directory[PATH_SIZE], target[PATH_SIZE], source[PATH_SIZE];
  return entryPaths(entries_[index], installDirectory_.c_str(), directory, target, source) &&
         isExpanded(source);
}

size_t WorkAhead::directoryMadeAt(size_t index) const {
  size_t first = index;
  while (first > 0 && (long long)first > position_ &&
         strcmp(entries_[first - 1]->SubDirectory, entries_[index]->SubDirectory) == 0)
    --first;
  return first;
}

void WorkAhead::reached(PFILEENTRY entry) {
  bool wake;
  {
    std::lock_guard guard(lock_);
    for (size_t i = size_t(position_ + 1); i < entries_.size(); ++i) {
      if (entries_[i] != entry) continue;
      position_ = (long long)i;
      turnAt_ = i;
      break;
    }
    // The jobs before the worker's entry are done with, once no thread makes them.
    while (!jobs_.empty() && (long long)first_ < position_ && jobs_.front().state != JobState::kRunning) {
      jobs_.pop_front();
      ++first_;
    }
    if (jobs_.empty() && (long long)first_ < position_) first_ = size_t(position_);
    // Only what waited for the worker to be further may start now.
    wake = blockedAt_ == position_ || std::any_of(jobs_.begin(), jobs_.end(), [&](const Job& waiting) {
             return waiting.state == JobState::kWaiting && waiting.retry == Retry::kDirectory &&
                    waiting.retryPast < position_;
           });
  }
  if (wake) work_.notify_one();
}

bool WorkAhead::windowKnownAt(size_t index) {
  if (chainAt_ < turnAt_) restartChain();
  // Each expansion made since, over the window before it.
  while (chainAt_ < index && chainAt_ >= first_ && chainAt_ < first_ + jobs_.size()) {
    const Job& next = job(chainAt_);
    if (next.compressed) {
      if (next.state != JobState::kReady || !next.made.window) break;
      LzssContext::carryOver(chain_, *next.made.window, next.made.size);
    }
    ++chainAt_;
  }
  return chainAt_ == index;
}

void WorkAhead::restartChain() {
  chain_ = turnWindow_;
  chainAt_ = turnAt_;
}

void WorkAhead::addJob(size_t index, JobState state) {
  Job& added = jobs_.emplace_back();
  added.state = state;
  added.compressed = isCompressed(index);
}

long long WorkAhead::nextJob() {
  if (stopped_) return -1;
  const size_t from = size_t(position_ + 1);
  const size_t next = first_ + jobs_.size();
  auto blocked = [&](size_t index) { return blockedAt_ > position_ && (long long)index > blockedAt_; };
  for (size_t i = std::max(from, first_); i < next && !blocked(i); ++i) {
    const Job& waiting = job(i);
    if (waiting.state != JobState::kWaiting) continue;
    if (waiting.retry == Retry::kDirectory && position_ <= waiting.retryPast) continue;
    if (waiting.retry == Retry::kWindow && !windowKnownAt(i)) continue;
    if (filesAhead_ >= filesAheadLimit_ || bytesAhead_ >= kBytesAhead) return -1;
    return (long long)i;
  }
  // A new job, for the next entry.
  const size_t index = std::max(next, from);
  if (index >= entries_.size() || blocked(index) || jobs_.size() >= kTableSpan) return -1;
  if (filesAhead_ >= filesAheadLimit_ || bytesAhead_ >= kBytesAhead) return -1;
  if (jobs_.empty()) first_ = std::min(index, turnAt_);
  while (first_ + jobs_.size() < index) addJob(first_ + jobs_.size(), JobState::kAtTurn);  // the worker's own
  addJob(index, JobState::kWaiting);
  return (long long)index;
}

AheadFile WorkAhead::make(size_t index, LzssContext& context, AheadTarget& target) {
  PFILEENTRY entry = entries_[index];
  CHAR directory[PATH_SIZE], path[PATH_SIZE], source[PATH_SIZE];
  if (!entryPaths(entry, installDirectory_.c_str(), directory, path, source)) return {};
  if (entry->FileSize > kLargestFile) {
    // Made at its turn; only a source that is there lets work go past it.
    AheadFile atTurn;
    struct stat status;
    if (os2::stat(source, &status) != 0) atTurn.outcome = AheadOutcome::kSourceMissing;
    return atTurn;
  }
  // The directory is looked up once for the run of entries that go into it.
  if (!target.directory.mapped || target.path != directory) {
    target.directory = {};
    if (os2::openDirectory(directory, &target.directory) != 0) return noDirectory(source);
    target.path = directory;
  }
  target.name = entry->TargetName;
  AheadFile made = isExpanded(source) ? expandAhead(source, target, context) : copyAhead(source, target);
  if (made.outcome == AheadOutcome::kNoDirectory) target.directory = {};  // gone since: looked up again
  return made;
}

void WorkAhead::run() {
  LzssContext context;
  AheadTarget target;
  context.stopWhen(&stopping_);
  std::unique_lock guard(lock_);
  for (;;) {
    // A thread that has made a job looks for the next one while it holds the lock still.
    long long found = -1;
    work_.wait(guard, [&] { return stopped_ || (found = nextJob()) >= 0; });
    if (stopped_) return;
    const size_t index = size_t(found);
    Job& started = job(index);
    started.state = JobState::kRunning;
    started.chainEpoch = chainEpoch_;
    ++filesAhead_;
    bytesAhead_ += entries_[index]->FileSize;
    bool knownWindow = windowKnownAt(index);
    if (knownWindow) {
      knownWindow = context.setWindow(chain_);
    } else {
      context.forgetWindow();
    }
    // One more thread, while there is room for more: each woken thread wakes the next.
    const bool room = filesAhead_ < filesAheadLimit_ && bytesAhead_ < kBytesAhead;
    guard.unlock();
    if (room) work_.notify_one();
    AheadFile made = make(index, context, target);
    guard.lock();
    Job& done = job(index);
    done.fromKnownWindow = knownWindow;
    done.retry = Retry::kNone;
    if (done.overtaken) made.outcome = AheadOutcome::kAtTurn;
    // Made from a window that went through a file not used since: made again.
    if (made.outcome == AheadOutcome::kMade && knownWindow && done.chainEpoch != chainEpoch_)
      made.outcome = AheadOutcome::kWindowNeeded;
    switch (made.outcome) {
      case AheadOutcome::kMade:
        done.state = JobState::kReady;
        break;
      case AheadOutcome::kNoDirectory:
        done.state = JobState::kWaiting;
        done.retry = Retry::kDirectory;
        done.retryPast = std::max(position_, (long long)directoryMadeAt(index));
        break;
      case AheadOutcome::kWindowNeeded:
        done.state = JobState::kWaiting;
        done.retry = Retry::kWindow;
        break;
      case AheadOutcome::kSourceMissing:
      case AheadOutcome::kStreamBroken:
        if (blockedAt_ <= position_ || blockedAt_ > (long long)index) blockedAt_ = (long long)index;
        done.state = JobState::kAtTurn;
        break;
      case AheadOutcome::kAtTurn:
        done.state = JobState::kAtTurn;
        break;
    }
    if (done.state != JobState::kReady) {
      made.drop();
      --filesAhead_;
      bytesAhead_ -= entries_[index]->FileSize;
    }
    done.made = std::move(made);
    if (position_ == (long long)index) done_.notify_all();  // the worker waits for this one
  }
}

AheadFile WorkAhead::takeTurn(std::unique_lock<std::mutex>& guard, bool* wake) {
  *wake = false;
  if (position_ < (long long)first_ || position_ >= (long long)(first_ + jobs_.size())) return {};
  Job& running = job(size_t(position_));
  if (running.state == JobState::kRunning && entries_[size_t(position_)]->FileSize < kWaitedSize) {
    // A small file is made sooner by the worker than the worker would be
    // woken for it: the thread's file is dropped, and the threads go on ahead.
    running.overtaken = true;
    return {};
  }
  done_.wait(guard, [&] { return job(size_t(position_)).state != JobState::kRunning; });
  Job& turn = job(size_t(position_));
  const bool ready = turn.state == JobState::kReady;
  turn.state = JobState::kAtTurn;  // no thread starts it now
  if (!ready) return {};
  --filesAhead_;
  bytesAhead_ -= entries_[size_t(position_)]->FileSize;
  *wake = true;  // room for one more file ahead
  return std::move(turn.made);
}

bool WorkAhead::takeExpansion(const struct stat& source, ULONG* size) {
  AheadFile made;
  LzssContext::Window before;
  bool wake;
  {
    std::unique_lock guard(lock_);
    made = takeTurn(guard, &wake);
    if (made.file) {
      // Taken for used, which it almost always is: the chain has it already.
      before = turnWindow_;
      LzssContext::carryOver(turnWindow_, *made.window, made.size);
      turnAt_ = size_t(position_) + 1;
    }
  }
  if (wake) work_.notify_one();
  if (!made.file) return false;
  const uint64_t bytes = made.size;
  if (putInPlace(made, source, entries_[size_t(position_)]->TargetName)) {
    *size = ULONG(bytes);
    return true;
  }
  std::lock_guard guard(lock_);
  turnWindow_ = before;
  turnAt_ = size_t(position_);
  redoAfter(size_t(position_));
  return false;
}

ULONG WorkAhead::expandAtTurn(PCSZ source, PCSZ target, ULONG* size) {
  LzssContext& process = defaultLzssContext();
  LzssContext::Window window;
  {
    std::lock_guard guard(lock_);
    window = turnWindow_;
  }
  process.setWindow(window);
  ULONG rc = copyExpandResult(source, target, size);
  process.readWindow(window);
  std::lock_guard guard(lock_);
  turnWindow_ = window;
  turnAt_ = size_t(position_) + 1;
  restartChain();
  return rc;
}

bool WorkAhead::takeCopy(const struct stat& source) {
  AheadFile made;
  bool wake;
  {
    std::unique_lock guard(lock_);
    made = takeTurn(guard, &wake);
  }
  if (wake) work_.notify_one();
  return made.file && putInPlace(made, source, entries_[size_t(position_)]->TargetName);
}

void WorkAhead::redoAfter(size_t index) {
  ++chainEpoch_;
  restartChain();
  bool redone = false;
  for (size_t i = index + 1; i < first_ + jobs_.size(); ++i) {
    Job& after = job(i);
    if (after.state != JobState::kReady || !after.fromKnownWindow || !after.made.window) continue;
    after.made.drop();
    after.made = {};
    after.state = JobState::kWaiting;
    after.retry = Retry::kWindow;
    --filesAhead_;
    bytesAhead_ -= entries_[i]->FileSize;
    redone = true;
  }
  if (redone) work_.notify_all();
}

size_t WorkAhead::filesReady() {
  std::lock_guard guard(lock_);
  return size_t(
      std::count_if(jobs_.begin(), jobs_.end(), [](const Job& j) { return j.state == JobState::kReady; }));
}

bool WorkAhead::giveUp() { return end(); }

void WorkAhead::stop() { end(); }

bool WorkAhead::end() {
  {
    std::lock_guard guard(lock_);
    stopped_ = true;
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
  std::lock_guard guard(lock_);
  bool discarded = false;
  for (Job& dropped : jobs_) {
    discarded = discarded || dropped.made.file != nullptr;
    dropped.made.drop();
  }
  jobs_.clear();
  first_ = entries_.size();
  filesAhead_ = 0;
  bytesAhead_ = 0;
  return discarded;
}
