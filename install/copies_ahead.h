// The worker's copies and expansions made ahead of their turn: while the
// worker installs one entry, a thread of this object copies the next plain
// entries into new files beside their targets (os2/copies_ahead.h) and
// expands the next compressed ones likewise, and the worker at each one's
// turn only puts the file in place. Whatever the worker sees and shows -- its
// messages, prompts, log records and results -- is that of a serial run: the
// thread never reads a source beyond one that is missing (the disc may be
// changed at its prompt), never works on an entry whose target directory is
// yet to be made, keeps at most a few files and MiB ahead, and its files are
// used only when their source is unchanged at the turn.
//
// Expansions carry the decoder's window from one file to the next, so the
// thread makes them strictly in list order, never while the worker expands,
// and keeps the window as it was before each one: when one cannot be used at
// its turn, the thread is stopped, everything ahead is dropped, the window is
// put back to where a serial run has it, and the worker goes on serially.
// Ending the object (the worker's end, or its kill) stops the thread and
// discards what was not used.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "install/expansion_window.h"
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
  // At the turn of the compressed entry the worker is at: true when its
  // expansion, made ahead, is now in place at `target` (its size in *size);
  // false when the worker is to expand it itself, the window being then as a
  // serial run has it.
  bool takeExpansion(PCSZ source, PCSZ target, ULONG* size);
  // At the turn of the plain entry the worker is at: waits while the thread
  // is copying it, so that the copy is made once.
  void awaitCopy();
  // Stops working ahead and discards what is ready: true when something was
  // discarded (a full disk may have been full of it).
  bool giveUp();
  // Stops working ahead for good, before the process ends.
  void stop();

 private:
  struct Expansion {
    size_t index;
    unsigned long long bytes;
    std::unique_ptr<ExpansionWindow> before;  // the window before it
  };

  void run();
  // On the worker, holding the lock: waits until the thread is not making
  // (`making`) the entry the worker is at.
  void awaitThreadPast(const std::atomic<long long>& making, std::unique_lock<std::mutex>& guard);
  // Waits until the worker has reached `index` or the work is given up; false when given up.
  bool awaitWorkerAt(size_t index);
  // Expands entry `index` ahead when it may, else leaves it to the worker;
  // false when the thread is to stop.
  bool expandAhead(size_t index, PCSZ source, PCSZ target);
  // Ends the thread; with `restore`, puts the window back to before the first expansion ahead.
  bool end(bool restore);
  // The index of the k-th earliest entry ready ahead (from 0), -1 when there are fewer.
  long long aheadAt(size_t k) const;

  static constexpr std::chrono::microseconds kSpin{100};
  static constexpr size_t kFilesAhead = 8;
  static constexpr unsigned long long kBytesAhead = 48ull << 20;
  static constexpr unsigned long long kLargestFile = 16ull << 20;      // larger ones are copied at their turn
  static constexpr unsigned long long kLargestExpansion = 1ull << 20;  // larger ones are expanded at their turn

  std::vector<PFILEENTRY> entries_;
  std::string installDirectory_;
  std::mutex lock_;
  std::condition_variable changed_;
  long long position_ = -1;  // the entry the worker is at
  std::vector<std::pair<size_t, unsigned long long>> ready_;  // entries copied ahead, not yet reached
  std::deque<Expansion> expansions_;                          // entries expanded ahead, in order, not yet taken
  std::atomic<long long> expanding_{-1};  // the entry the thread is expanding (set under the lock)
  std::atomic<long long> copying_{-1};    // the entry the thread is copying (set under the lock)
  long long leftToWorker_ = -1;    // the last compressed entry the thread left to the worker
  long long wakeAt_ = -1;          // the thread waits for the worker to reach it (-1: for any change)
  bool caughtUp_ = false;          // the worker waited for the entry this thread was making
  bool windowKnown_ = false;       // whether window_ is the decoder's window
  ExpansionWindow window_ = {};    // the thread's copy of the window
  std::atomic<bool> stopped_{false};
  std::thread thread_;
};
