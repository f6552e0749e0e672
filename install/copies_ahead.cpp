#include "install/copies_ahead.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <utility>

#include "lzss/decoder/lzss.h"
#include "os2/copies_ahead.h"

namespace {

// Whether the worker expands this source (and the thread may expand it ahead).
bool isExpanded(PCSZ source) { return strchr(source, '_') != nullptr && Compression; }

// The output of an expansion ahead: into the new file, followed by the window's copy.
struct Tee {
  os2::PreparedOutput* file;
  ExpansionWindow* window;
  unsigned long long offset = 0;
};

ssize_t writeTee(void* cookie, const char* bytes, size_t count) {
  Tee* tee = static_cast<Tee*>(cookie);
  APIRET rc = tee->file->write(bytes, count);
  if (rc != NO_ERROR) {
    errno = rc == ERROR_DISK_FULL ? ENOSPC : EIO;
    return -1;
  }
  followExpansion(*tee->window, tee->offset, reinterpret_cast<const UCHAR*>(bytes), count);
  tee->offset += count;
  return ssize_t(count);
}

// Expands `input` (closed here) into `output`: why it stopped.
EXPANDSTOP expandInto(FILE* input, os2::PreparedOutput& output, ExpansionWindow& window) {
  std::unique_ptr<BITFILE, decltype(&CloseInputBitFile)> bits(openInputBitStream(input), CloseInputBitFile);
  if (!bits) return EXPAND_NO_MEMORY;
  Tee tee{&output, &window};
  EXPANDSTOP stop = EXPAND_NO_MEMORY;
  if (FILE* out = fopencookie(&tee, "wb", cookie_io_functions_t{nullptr, writeTee, nullptr, nullptr})) {
    setvbuf(out, nullptr, _IONBF, 0);
    EXPANDRESULT result = expandStream(bits.get(), out);
    stop = result.stop == EXPAND_DONE && result.rc != NO_ERROR ? EXPAND_WRITE_FAILED : result.stop;
    if (std::fclose(out) != 0 && stop == EXPAND_DONE) stop = EXPAND_WRITE_FAILED;
  }
  return stop;
}

}  // namespace

CopiesAhead::CopiesAhead(std::vector<PFILEENTRY> entries, std::string installDirectory)
    : entries_(std::move(entries)), installDirectory_(std::move(installDirectory)) {
  if (Copy && entries_.size() > 1) thread_ = std::thread([this] { run(); });
}

// A kill unwinds through here: the window is then left as it is, for no expansion follows.
CopiesAhead::~CopiesAhead() { end(std::uncaught_exceptions() == 0); }

void CopiesAhead::reached(PFILEENTRY entry) {
  bool wake;
  {
    std::lock_guard guard(lock_);
    size_t from = position_ < 0 ? 0 : size_t(position_);
    for (size_t i = from; i < entries_.size(); ++i) {
      if (entries_[i] != entry) continue;
      position_ = (long long)i;
      break;
    }
    wake = wakeAt_ < 0 || position_ >= wakeAt_;
  }
  if (wake) changed_.notify_all();  // with the lock let go, which the thread takes first thing
}

bool CopiesAhead::takeExpansion(PCSZ source, PCSZ target, ULONG* size) {
  Expansion taken;
  {
    std::unique_lock guard(lock_);
    awaitThreadPast(expanding_, guard);
    if (expansions_.empty() || (long long)expansions_.front().index > position_) {
      windowKnown_ = false;  // the worker expands it
      return false;
    }
    taken = std::move(expansions_.front());
    expansions_.pop_front();
    changed_.notify_all();
  }
  if ((long long)taken.index == position_ && os2::takePreparedOutput(source, target, size)) return true;
  // Not usable: everything after it goes as in a serial run.
  end(false);
  setExpansionWindow(*taken.before);
  return false;
}

void CopiesAhead::awaitCopy() {
  std::unique_lock guard(lock_);
  awaitThreadPast(copying_, guard);
}

void CopiesAhead::awaitThreadPast(const std::atomic<long long>& making, std::unique_lock<std::mutex>& guard) {
  const long long at = position_;
  if (making != at) return;
  caughtUp_ = true;
  // The thread is mostly about to finish it, sooner than a sleeping worker
  // would be woken: a short look first, then the wait.
  guard.unlock();
  const auto until = std::chrono::steady_clock::now() + kSpin;
  while (making.load(std::memory_order_acquire) == at && std::chrono::steady_clock::now() < until) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  guard.lock();
  changed_.wait(guard, [&] { return making != at; });
}

bool CopiesAhead::giveUp() { return end(true); }

void CopiesAhead::stop() { end(false); }

bool CopiesAhead::end(bool restore) {
  {
    std::lock_guard guard(lock_);
    stopped_ = true;
    changed_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
  std::deque<Expansion> dropped;
  {
    std::lock_guard guard(lock_);
    dropped.swap(expansions_);
  }
  if (restore && !dropped.empty()) setExpansionWindow(*dropped.front().before);
  bool discarded = os2::discardPreparedCopies();
  return discarded || !dropped.empty();
}

bool CopiesAhead::awaitWorkerAt(size_t index) {
  std::unique_lock guard(lock_);
  changed_.wait(guard, [&] { return stopped_ || position_ >= (long long)index; });
  return !stopped_;
}

bool CopiesAhead::expandAhead(size_t index, PCSZ source, PCSZ target) {
  {
    std::unique_lock guard(lock_);
    // In list order with the worker's own expansions: after the last one left to it.
    changed_.wait(guard, [&] { return stopped_ || leftToWorker_ < 0 || position_ > leftToWorker_; });
    if (stopped_) return false;
    if (position_ >= (long long)index || entries_[index]->FileSize > kLargestExpansion) {
      leftToWorker_ = (long long)index;
      return true;
    }
    expanding_ = (long long)index;
    if (!windowKnown_) windowKnown_ = readExpansionWindow(window_);
    if (!windowKnown_) {  // no memory for the decoder: the worker's turn will tell
      expanding_ = -1;
      leftToWorker_ = (long long)index;
      return true;
    }
  }
  auto before = std::make_unique<ExpansionWindow>(window_);
  os2::PreparedOutput output;
  const bool opened = output.open(source, target) == NO_ERROR;
  EXPANDSTOP ended = EXPAND_WRITE_FAILED;
  bool windowKept = true;
  if (opened) {
    ended = expandInto(output.takeInput(), output, window_);
    if (ended == EXPAND_DONE && output.keep() != NO_ERROR) ended = EXPAND_WRITE_FAILED;
    if (ended != EXPAND_DONE) {  // back to where the worker starts this entry
      window_ = *before;
      windowKept = setExpansionWindow(window_);
    }
  }
  {
    std::lock_guard guard(lock_);
    windowKnown_ = windowKnown_ && windowKept;
    expanding_ = -1;
    changed_.notify_all();
    if (ended == EXPAND_DONE) {
      expansions_.push_back({index, entries_[index]->FileSize, std::move(before)});
      return true;
    }
    leftToWorker_ = (long long)index;
  }
  // A stream that ends the process at its turn: nothing may be left ahead of it.
  if (ended == EXPAND_TRUNCATED || ended == EXPAND_READ_FAILED) return false;
  // Not to be opened now (gone since, its directory made at its turn): nothing past it before its turn.
  return opened || awaitWorkerAt(index);
}

long long CopiesAhead::aheadAt(size_t k) const {
  std::vector<long long> indices;
  for (const auto& item : ready_) indices.push_back((long long)item.first);
  for (const auto& item : expansions_) indices.push_back((long long)item.index);
  if (k >= indices.size()) return -1;
  std::nth_element(indices.begin(), indices.begin() + (long)k, indices.end());
  return indices[k];
}

void CopiesAhead::run() {
  size_t next = 0;
  bool full = false;  // waiting for half the files ahead to be taken
  for (;;) {
    {
      std::unique_lock guard(lock_);
      changed_.wait(guard, [&] {
        std::erase_if(ready_, [&](const auto& item) { return (long long)item.first <= position_; });
        if ((long long)next <= position_) {  // the worker is there first: those entries are its own
          next = size_t(position_ + 1);
          leftToWorker_ = position_;
        }
        unsigned long long bytes = 0;
        for (const auto& item : ready_) bytes += item.second;
        for (const auto& item : expansions_) bytes += item.bytes;
        const size_t count = ready_.size() + expansions_.size();
        if (count >= kFilesAhead || bytes >= kBytesAhead) full = true;
        if (full && (count > kFilesAhead / 2 || bytes >= kBytesAhead) && !stopped_ && next < entries_.size()) {
          // Woken only once the worker has taken enough of them to make room
          // for half as many again: one wakeup for several files.
          wakeAt_ = bytes < kBytesAhead ? aheadAt(count - kFilesAhead / 2 - 1) : -1;
          return false;
        }
        full = false;
        wakeAt_ = -1;
        return true;
      });
      if (stopped_ || next >= entries_.size()) return;
    }
    PFILEENTRY entry = entries_[next];
    CHAR directory[PATH_SIZE], target[PATH_SIZE], source[PATH_SIZE];
    // Never past a source that is not there: the disc may be changed at its
    // prompt. A copy or expansion ahead finds that out by itself; a file left
    // to its turn is looked at here.
    const bool named = entryPaths(entry, installDirectory_.c_str(), directory, target, source);
    const bool expanded = named && isExpanded(source);
    bool leftToTurn = entry->FileSize > (expanded ? kLargestExpansion : kLargestFile);
    if (!expanded && !leftToTurn) {
      // A worker that had to wait for this thread copies the next plain file
      // itself, and this thread gets ahead of it again meanwhile.
      std::lock_guard guard(lock_);
      leftToTurn = std::exchange(caughtUp_, false);
    }
    if (!named || (leftToTurn && !os2::filePresent(source))) {
      if (!awaitWorkerAt(next)) return;
      continue;
    }
    if (expanded) {
      if (!expandAhead(next, source, target)) return;
      ++next;
      continue;
    }
    if (leftToTurn) {
      ++next;  // copied at its turn
      continue;
    }
    {
      std::lock_guard guard(lock_);
      if ((long long)next <= position_) continue;  // the worker is there first
      copying_ = (long long)next;
    }
    APIRET rc = os2::prepareCopy(source, target, stopped_);
    {
      std::lock_guard guard(lock_);
      copying_ = -1;
      if (rc == NO_ERROR) ready_.emplace_back(next, entry->FileSize);
    }
    changed_.notify_all();  // the worker may wait for this copy
    // Its directory is made at its turn, or its source is not there.
    if (rc == ERROR_PATH_NOT_FOUND || (rc != NO_ERROR && !os2::filePresent(source))) {
      if (!awaitWorkerAt(next)) return;
      continue;
    }
    ++next;
  }
}
