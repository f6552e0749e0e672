// The worker's work made ahead of its turns: while the worker installs one
// entry, threads of this object (one for each further core the process may
// use, up to a few) copy and expand the next entries into new files beside
// their targets, and the worker at each one's turn only puts the file in
// place. Whatever the worker sees and shows -- its messages, prompts, log
// records and results -- is that of a serial run: nothing is started past a
// source that is missing (the disc may be changed at its prompt) or a stream
// that would end the process, nor for an entry whose target directory is yet
// to be made or (an expansion) whose target is there already; at most a few
// files and MiB are ahead, and a file is used only when its source is
// unchanged and its target still free at its turn.
//
// The state is a table of jobs, one for each entry between the worker and
// the furthest one started, each in one state (JobState). Expansions carry
// the decoder's window from one file to the next: a job starts from the
// window its entry starts from when the jobs before it have made theirs, and
// otherwise from an unknown one (LzssContext::forgetWindow), which almost
// every stream never reads; one that does is made again once the window is
// known, or at its turn. The window at the worker's turn is the one a serial
// run has there: taken from each expansion made ahead as it is put in place,
// and put into the process's context for the worker's own expansions.
// Ending the object (the worker's end, or its kill) stops the threads and
// discards what was not used.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "install/ahead_job.h"
#include "install/main.h"
#include "lzss/decoder/context.h"

class WorkAhead {
 public:
  // Starts working ahead on `entries`, installed into `installDirectory`.
  WorkAhead(std::vector<PFILEENTRY> entries, std::string installDirectory);
  ~WorkAhead();
  WorkAhead(const WorkAhead&) = delete;
  WorkAhead& operator=(const WorkAhead&) = delete;

  // The worker begins `entry`: nothing at or before it is started any more.
  void reached(PFILEENTRY entry);
  // At the turn of the compressed entry the worker is at, whose source has
  // the status `source` now: true when its expansion, made ahead, is now in
  // place at its target (its size in *size); false when the worker is to
  // expand it itself (expandAtTurn).
  bool takeExpansion(const struct stat& source, ULONG* size);
  // The worker's own expansion of the entry it is at (copyExpandResult), from
  // the window a serial run has there.
  ULONG expandAtTurn(PCSZ source, PCSZ target, ULONG* size);
  // At the turn of the plain entry the worker is at, whose source has the
  // status `source` now: true when its copy, made ahead, is now in place;
  // false when the worker is to copy it itself.
  bool takeCopy(const struct stat& source);
  // Stops working ahead and discards what is ready: true when something was
  // discarded (a full disk may have been full of it).
  bool giveUp();
  // Stops working ahead for good, before the process ends.
  void stop();
  // How many files made ahead wait for their turn now.
  size_t filesReady();

 private:
  enum class JobState : uint8_t {
    kWaiting,  // not started, or to be started again (`retry`)
    kRunning,  // a thread makes it
    kReady,    // its file waits for its turn
    kAtTurn,   // the worker makes it at its turn
  };
  enum class Retry : uint8_t { kNone, kWindow, kDirectory };
  struct Job {
    JobState state = JobState::kWaiting;
    Retry retry = Retry::kNone;
    bool compressed = false;       // an expansion, not a copy
    bool fromKnownWindow = false;  // an expansion made from the window of the jobs before it
    long long retryPast = -1;      // kDirectory: again once the worker is past this entry
    unsigned chainEpoch = 0;       // chainEpoch_ when it started
    bool overtaken = false;        // kRunning: the worker makes it itself, what the thread makes is dropped
    AheadFile made;
  };

  void run();
  // Under the lock: the index of a job a thread may start now, -1 when none.
  long long nextJob();
  // Makes job `index` (not under the lock), into `target`'s directory when
  // it is the entry's (the look-up is kept for the thread's next jobs).
  AheadFile make(size_t index, LzssContext& context, AheadTarget& target);
  // Under the lock: whether the window entry `index` starts from is known
  // (chain_), every expansion between the worker and it being made.
  bool windowKnownAt(size_t index);
  // Under the lock: the chain from the worker's entry again, after a change there.
  void restartChain();
  // Under the lock: the job of entry `index`, which the table holds.
  Job& job(size_t index) { return jobs_[index - first_]; }
  // At the worker's turn: waits while its job runs, and takes what it made
  // (no file when there is none to use); *wake when a thread may start
  // another job now (the caller wakes one once the lock is released).
  AheadFile takeTurn(std::unique_lock<std::mutex>& guard, bool* wake);
  // After an expansion made ahead was not used at the turn: the expansions
  // after it that were made from its window are made again.
  void redoAfter(size_t index);
  bool isCompressed(size_t index) const;
  // The first entry of the run of entries before `index` that go into its directory, which the worker makes
  // at that entry's turn.
  size_t directoryMadeAt(size_t index) const;
  // Under the lock: a job for the next entry, which is `index`.
  void addJob(size_t index, JobState state);
  // Ends the threads and discards what is ready; true when something was.
  bool end();

  static constexpr unsigned long long kWaitedSize = 256ull << 10;  // a smaller file's job is not waited for
  static constexpr size_t kFilesAheadPerThread = 4;
  static constexpr unsigned long long kBytesAhead = 64ull << 20;
  static constexpr unsigned long long kLargestFile = 16ull << 20;  // larger ones are made at their turn
  static constexpr size_t kTableSpan =
      1024;  // entries from the table's first to its last (jobs left behind running)

  const std::vector<PFILEENTRY> entries_;
  const std::string installDirectory_;
  std::mutex lock_;
  std::condition_variable work_;       // the threads wait for a job to start
  std::condition_variable done_;       // the worker waits for the job of its entry
  std::deque<Job> jobs_;               // the jobs of entries first_ on
  size_t first_ = 0;                   // the entry of jobs_.front()
  long long position_ = -1;            // the entry the worker is at
  long long blockedAt_ = -1;           // nothing past this entry is started before the worker reaches it
  unsigned long long bytesAhead_ = 0;  // the listed sizes of the running and ready jobs
  size_t filesAhead_ = 0;
  size_t filesAheadLimit_ = 8;
  bool stopped_ = false;
  std::atomic<bool> stopping_{false};  // stops the expansions running
  LzssContext::Window turnWindow_{};   // the window entry turnAt_ starts from
  size_t turnAt_ = 0;                  // the worker's entry, or the one after it once it has expanded it
  LzssContext::Window chain_{};  // the window entry chainAt_ starts from: turnWindow_ and the jobs after it
  size_t chainAt_ = 0;
  unsigned chainEpoch_ = 0;  // counts the times the chain went through a file that was not used
  std::vector<std::thread> threads_;
};
