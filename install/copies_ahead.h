// The worker's plain copies made ahead of their turn: while the worker
// expands one entry, a thread of this object copies the next plain entries
// into new files beside their targets (os2/dos/copies_ahead.h), and the
// worker's DosCopy at each one's turn only puts the file in place. Whatever
// the worker sees and shows -- its messages, prompts, log records and
// results -- is that of a serial run: the thread never reads a source beyond
// one that is missing (the disc may be changed at its prompt), never works on
// an entry whose target directory is yet to be made, keeps at most a few
// files and MiB ahead, and its files are used only when their source is
// unchanged at the turn. Ending the object (the worker's end, or its kill)
// stops the thread and discards what was not used.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "install/main.h"

class CopiesAhead {
 public:
  // Starts working ahead on `entries`, installed into `installDirectory`.
  CopiesAhead(std::vector<PFILEENTRY> entries, std::string installDirectory);
  ~CopiesAhead();
  CopiesAhead(const CopiesAhead&) = delete;
  CopiesAhead& operator=(const CopiesAhead&) = delete;

  // The worker begins `entry`: nothing at or before it is worked on any more.
  void reached(PFILEENTRY entry);
  // Stops working ahead and discards what is ready: true when something was
  // discarded (a full disk may have been full of it).
  bool giveUp();

 private:
  void run();
  // Waits until the worker has reached `index` or the work is given up; false when given up.
  bool awaitWorkerAt(size_t index);

  static constexpr size_t kFilesAhead = 8;
  static constexpr unsigned long long kBytesAhead = 48ull << 20;
  static constexpr unsigned long long kLargestFile = 16ull << 20;  // larger ones are copied at their turn

  std::vector<PFILEENTRY> entries_;
  std::string installDirectory_;
  std::mutex lock_;
  std::condition_variable changed_;
  long long position_ = -1;  // the entry the worker is at
  std::vector<std::pair<size_t, unsigned long long>> ready_;  // entries copied ahead, not yet reached
  std::atomic<bool> stopped_{false};
  std::thread thread_;
};
