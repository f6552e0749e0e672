#include "install/copies_ahead.h"

#include <cstring>

#include "os2/copies_ahead.h"

CopiesAhead::CopiesAhead(std::vector<PFILEENTRY> entries, std::string installDirectory)
    : entries_(std::move(entries)), installDirectory_(std::move(installDirectory)) {
  if (Copy && entries_.size() > 1) thread_ = std::thread([this] { run(); });
}

CopiesAhead::~CopiesAhead() { giveUp(); }

void CopiesAhead::reached(PFILEENTRY entry) {
  std::lock_guard guard(lock_);
  size_t from = position_ < 0 ? 0 : size_t(position_);
  for (size_t i = from; i < entries_.size(); ++i) {
    if (entries_[i] != entry) continue;
    position_ = (long long)i;
    break;
  }
  changed_.notify_all();
}

bool CopiesAhead::giveUp() {
  {
    std::lock_guard guard(lock_);
    stopped_ = true;
    changed_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
  return os2::discardPreparedCopies();
}

bool CopiesAhead::awaitWorkerAt(size_t index) {
  std::unique_lock guard(lock_);
  changed_.wait(guard, [&] { return stopped_ || position_ >= (long long)index; });
  return !stopped_;
}

void CopiesAhead::run() {
  size_t next = 0;
  for (;;) {
    {
      std::unique_lock guard(lock_);
      changed_.wait(guard, [&] {
        std::erase_if(ready_, [&](const auto& item) { return (long long)item.first <= position_; });
        if ((long long)next <= position_) next = size_t(position_ + 1);
        unsigned long long bytes = 0;
        for (const auto& item : ready_) bytes += item.second;
        return stopped_ || next >= entries_.size() || (ready_.size() < kFilesAhead && bytes < kBytesAhead);
      });
      if (stopped_ || next >= entries_.size()) return;
    }
    PFILEENTRY entry = entries_[next];
    CHAR directory[PATH_SIZE], target[PATH_SIZE], source[PATH_SIZE];
    // Never past a source that is not there: the disc may be changed at its prompt.
    if (!entryPaths(entry, installDirectory_.c_str(), directory, target, source) ||
        !os2::filePresent(source)) {
      if (!awaitWorkerAt(next)) return;
      continue;
    }
    if ((strchr(source, '_') != nullptr && Compression) || entry->FileSize > kLargestFile) {
      ++next;  // expanded, or copied, at its turn
      continue;
    }
    APIRET rc = os2::prepareCopy(source, target, stopped_);
    if (rc == ERROR_PATH_NOT_FOUND) {  // its directory is made at its turn
      if (!awaitWorkerAt(next)) return;
      continue;
    }
    if (rc == NO_ERROR) {
      std::lock_guard guard(lock_);
      ready_.emplace_back(next, entry->FileSize);
    }
    ++next;
  }
}
