// Threads: starting, waiting, and killing a thread wherever it is.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "os2/crt.h"
#include "os2/dos.h"
#include "os2/dos/cancel.h"
#include "support/temp_prefix.h"

namespace {

using namespace std::chrono_literals;

// Lists the descriptor numbers open in this process, so that two snapshots can be compared for
// leaks. The descriptor that reads the directory is itself listed there and is left out.
std::set<std::string> openDescriptors() {
  std::set<std::string> fds;
  if (DIR* dir = opendir("/proc/self/fd")) {
    int own = dirfd(dir);
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != ".." && name != std::to_string(own)) fds.insert(name);
    }
    closedir(dir);
  }
  return fds;
}

// Waits for tid with DCWW_WAIT; a wait that never returns ends the test
// program instead of hanging it.
APIRET waitBounded(TID tid) {
  std::mutex lock;
  std::condition_variable done;
  bool returned = false;
  APIRET rc = 0;
  // The waiter refers to this function's locals, so the function may return only after join. That
  // is why a time-out aborts instead of returning an error.
  std::thread waiter([&] {
    TID waited = tid;
    APIRET result = DosWaitThread(&waited, DCWW_WAIT);
    std::lock_guard guard(lock);
    rc = result;
    returned = true;
    done.notify_all();
  });
  std::unique_lock guard(lock);
  // The predicate covers a result that arrives before this wait begins, as well as spurious
  // wake-ups.
  if (!done.wait_for(guard, 60s, [&] { return returned; })) {
    fprintf(stderr, "DosWaitThread(%u) did not return within 60 s\n", tid);
    std::abort();
  }
  guard.unlock();
  waiter.join();
  return rc;
}

// Polls until pred holds, at most 60 s.
template <typename Pred>
bool eventually(Pred pred) {
  for (auto deadline = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < deadline;) {
    if (pred()) return true;
    std::this_thread::sleep_for(1ms);
  }
  return false;
}

// What a test and its thread both see. It lives on the test's stack, so the thread must have ended
// before the test returns. A body sets finished after the call under test returns; if it is still
// false after a kill, that call was cut short.
struct Shared {
  std::atomic<int> progress{0};
  std::atomic<bool> finished{false};
  std::mutex held;
  std::string path;
  // Not atomic: read it only after the thread has been waited for.
  size_t stackSize = 0;
};

// Holds a lock and two open streams while it spins, so that a kill has something to release and
// something to close.
void testCancelLoop(PVOID raw) {
  auto* shared = static_cast<Shared*>(raw);
  std::lock_guard guard(shared->held);
  FILE* log = os2::fopen("C:\\WORKER.LOG", "w");
  FILE* data = os2::fopen("C:\\WORKER.BIN", "wb");
  fputs("started\n", log);
  for (;;) {
    // The loop blocks nowhere and makes no other platform call, so this is where the kill takes
    // effect.
    DosTestCancel();
    shared->progress++;
  }
  fclose(data);  // never reached: the kill unwinds out of the loop
  fclose(log);
}

void copyLoop(PVOID raw) {
  auto* shared = static_cast<Shared*>(raw);
  shared->progress++;
  DosCopy("C:\\HUGE.DAT", "C:\\OUT\\HUGE.DAT", DCPY_EXISTING);
  shared->finished = true;
}

void waitForever(PVOID raw) {
  auto* shared = static_cast<Shared*>(raw);
  HEV never;
  DosCreateEventSem(nullptr, &never, 0, FALSE);
  shared->progress++;
  // Nothing posts the semaphore, which is created unposted, so only a kill ends this wait.
  DosWaitEventSem(never, SEM_INDEFINITE_WAIT);
  shared->finished = true;
}

void sleepLong(PVOID raw) {
  auto* shared = static_cast<Shared*>(raw);
  shared->progress++;
  // Ten minutes, well beyond the 60 s of waitBounded: a kill that fails to wake the sleeper shows
  // as a time-out.
  DosSleep(600000);
  shared->finished = true;
}

// A wait of the kind the window manager's message queues do.
void waitOnCondition(PVOID raw) {
  auto* shared = static_cast<Shared*>(raw);
  std::condition_variable_any never;
  std::unique_lock lock(shared->held);
  shared->progress++;
  // The predicate never holds. The unwind has to leave shared->held unlocked, which the test
  // checks with try_lock.
  os2::dos::cancellableWait(never, lock, [] { return false; });
  shared->finished = true;
}

// Asks pthreads for the stack the running thread really has, which may be larger than the size
// passed to DosCreateThread.
void measureStack(PVOID raw) {
  auto* shared = static_cast<Shared*>(raw);
  pthread_attr_t attributes;
  pthread_getattr_np(pthread_self(), &attributes);
  pthread_attr_getstacksize(&attributes, &shared->stackSize);
  pthread_attr_destroy(&attributes);
  shared->finished = true;
}

// The before snapshot must be taken before the thread is created, or descriptors the thread opens
// would count as having been there.
class ThreadsTest : public TempPrefix {
 protected:
  // After a kill: the thread has ended, no descriptor is left open and the platform still works.
  void expectCleanAfterKill(TID tid, const std::set<std::string>& before) {
    EXPECT_EQ(DosKillThread(tid), NO_ERROR);
    // The wait comes before the count of descriptors, because the thread may still be unwinding
    // and closing its streams when DosKillThread returns.
    EXPECT_EQ(waitBounded(tid), NO_ERROR);
    EXPECT_EQ(openDescriptors(), before);
    writeHostFile(hostC("after.txt"), "after");
    // A copy and an open after the kill would fail or hang if the dead thread had left the
    // platform's file calls unusable.
    EXPECT_EQ(DosCopy("C:\\AFTER.TXT", "C:\\AFTER2.TXT", DCPY_EXISTING), NO_ERROR);
    FILE* stream = os2::fopen("C:\\AFTER2.TXT", "r");
    ASSERT_NE(stream, nullptr);
    fclose(stream);
  }
};

TEST_F(ThreadsTest, RunsAndWaits) {
  Shared shared;
  TID tid = 0;
  ASSERT_EQ(DosCreateThread(&tid, measureStack, &shared, CREATE_READY, 8192), NO_ERROR);
  EXPECT_GT(tid, 1u);
  EXPECT_EQ(waitBounded(tid), NO_ERROR);
  EXPECT_TRUE(shared.finished);
  // 8192 bytes were asked for, yet at least 256 KiB must be there.
  EXPECT_GE(shared.stackSize, 256u * 1024);
  // Once waited for, the id is used up: killing it or waiting again finds no such thread.
  EXPECT_EQ(DosKillThread(tid), ERROR_INVALID_THREADID);
  TID again = tid;
  EXPECT_EQ(DosWaitThread(&again, DCWW_WAIT), ERROR_INVALID_THREADID);

  Shared any;
  ASSERT_EQ(DosCreateThread(&tid, measureStack, &any, CREATE_READY, 0), NO_ERROR);
  TID anyTid = 0;
  ASSERT_TRUE(eventually([&] { return any.finished.load(); }));
  // An id of 0 asks for any ended thread and receives its id. The thread sets finished shortly
  // before it really ends, so the call is retried, with the id set back to 0 each time.
  ASSERT_TRUE(eventually([&] {
    anyTid = 0;
    return DosWaitThread(&anyTid, DCWW_NOWAIT) == NO_ERROR;
  }));
  EXPECT_EQ(anyTid, tid);
}

TEST_F(ThreadsTest, Codes) {
  TID tid = 0;
  EXPECT_EQ(DosCreateThread(nullptr, sleepLong, nullptr, 0, 0), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosCreateThread(&tid, nullptr, nullptr, 0, 0), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosKillThread(0x7777), ERROR_INVALID_THREADID);
  TID unknown = 0x7777;
  EXPECT_EQ(DosWaitThread(&unknown, DCWW_WAIT), ERROR_INVALID_THREADID);

  Shared shared;
  ASSERT_EQ(DosCreateThread(&tid, sleepLong, &shared, CREATE_READY, 0), NO_ERROR);
  TID running = tid;
  EXPECT_EQ(DosWaitThread(&running, DCWW_NOWAIT), ERROR_THREAD_NOT_TERMINATED);
  // The thread exists and is running, so the error can only come from the option, which is neither
  // DCWW_WAIT nor DCWW_NOWAIT.
  EXPECT_EQ(DosWaitThread(&running, 7), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosKillThread(tid), NO_ERROR);
  EXPECT_EQ(waitBounded(tid), NO_ERROR);
}

TEST_F(ThreadsTest, KillStopsALoopOfCancelChecksAndClosesItsStreams) {
  auto before = openDescriptors();
  Shared shared;
  TID tid = 0;
  ASSERT_EQ(DosCreateThread(&tid, testCancelLoop, &shared, CREATE_READY, 8192), NO_ERROR);
  // Past 1000 rounds the lock is held, both streams are open and "started" has been written.
  ASSERT_TRUE(eventually([&] { return shared.progress > 1000; }));
  expectCleanAfterKill(tid, before);
  // The scoped lock was released by the unwind, and the log's buffer reached the file.
  EXPECT_TRUE(shared.held.try_lock());
  shared.held.unlock();
  // The stream was opened in text mode, so the \n written comes out as \r\n.
  EXPECT_EQ(readHostFile(hostC("WORKER.LOG")), "started\r\n");
}

TEST_F(ThreadsTest, KillStopsACopyInTheMiddleOfALargeFile) {
  int fd = creat(hostC("HUGE.DAT").c_str(), 0644);
  ASSERT_GE(fd, 0);
  // Extends the empty file to 1 GiB without writing data, which gives the copy enough to do to be
  // caught midway.
  ASSERT_EQ(ftruncate(fd, 1LL << 30), 0);
  close(fd);
  mkdir(hostC("OUT").c_str(), 0755);
  auto before = openDescriptors();
  Shared shared;
  TID tid = 0;
  ASSERT_EQ(DosCreateThread(&tid, copyLoop, &shared, CREATE_READY, 8192), NO_ERROR);
  // Kill once the copy has visibly begun writing its new file, open here under no name yet.
  bool started = eventually([&] {
    bool writing = false;
    std::error_code error;
    // Descriptors may close between the listing and the look at them, so errors go into a code and
    // do not throw.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
      std::string file = std::filesystem::read_symlink(entry.path(), error).string();
      writing |=
          !error && file.rfind(hostC("OUT/"), 0) == 0 && std::filesystem::file_size(entry.path(), error) > 0;
    }
    return writing || shared.finished;
  });
  ASSERT_TRUE(started);
  // A copy that is already complete leaves nothing to interrupt; the thread is still waited for,
  // because it uses shared.
  if (shared.finished) {
    waitBounded(tid);
    GTEST_SKIP() << "the copy ended before it could be killed on this file system";
  }
  expectCleanAfterKill(tid, before);
  EXPECT_FALSE(shared.finished);
  // Neither HUGE.DAT nor a file under a temporary name may remain in the target directory.
  DIR* dir = opendir(hostC("OUT").c_str());
  int entries = 0;
  while (dirent* entry = readdir(dir))
    entries += std::string(entry->d_name) != "." && std::string(entry->d_name) != "..";
  closedir(dir);
  EXPECT_EQ(entries, 0) << "a partial copy was left behind";
}

// Covers an event semaphore, a sleep and a condition variable, each with a fresh Shared and a
// fresh snapshot of descriptors.
TEST_F(ThreadsTest, KillWakesBlockingWaits) {
  for (PFNTHREAD body : {waitForever, sleepLong, waitOnCondition}) {
    auto before = openDescriptors();
    Shared shared;
    TID tid = 0;
    ASSERT_EQ(DosCreateThread(&tid, body, &shared, CREATE_READY, 0), NO_ERROR);
    ASSERT_TRUE(eventually([&] { return shared.progress > 0; }));
    // Each body counts progress just before its blocking call, so progress alone does not show
    // that it has blocked.
    std::this_thread::sleep_for(10ms);  // let it block
    expectCleanAfterKill(tid, before);
    EXPECT_FALSE(shared.finished);
    EXPECT_TRUE(shared.held.try_lock());
    shared.held.unlock();
  }
}

}  // namespace
