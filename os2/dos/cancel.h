// Cooperative thread kill.
//
// DosKillThread only requests the end of a thread. The target notices at its
// next cancellation point: the entry of every platform call, DosTestCancel,
// every chunk of a long copy, and any blocking wait of the platform (sleep,
// semaphores, thread waits, and any wait of another subsystem made with
// cancellableWait or currentStopToken()). There the point throws ThreadKilled, which
// unwinds the thread's own frames -- destructors run, so scoped locks are
// released -- up to the thread's start routine, which then closes every
// stream the thread opened with os2::fopen and still held, and ends the
// thread. Nothing is thrown from inside a C library call, so no stream or
// heap lock of the C library can be held at that moment.
//
// Rules for code that may run on a killable thread: let ThreadKilled pass
// (never swallow it with catch (...) without rethrowing), and do not call
// platform functions from noexcept functions other than destructors (a
// destructor running during the unwind never throws: cancellation points
// stay quiet while an exception is in flight). A stream that a killable
// thread opens is that thread's: hand no such stream to another thread that
// may go on using it after a kill.
#pragma once

#include <condition_variable>
#include <cstdio>
#include <stop_token>

#include "os2/os2def.h"

namespace os2::dos {

// Deliberately not a std::exception, so that handlers for those let it pass.
struct ThreadKilled {};

// Throws ThreadKilled when the calling thread has been killed.
void cancelPoint();

// Stopped once the calling thread is killed; never stopped on threads that
// DosCreateThread did not start. Blocking waits use it to wake up at once.
std::stop_token currentStopToken();

// cv.wait(lock, ready) that also ends when the calling thread is killed, and
// then throws ThreadKilled; the caller's scoped lock is released by the unwind.
template <typename Lock, typename Predicate>
void cancellableWait(std::condition_variable_any& cv, Lock& lock, Predicate ready) {
  cv.wait(lock, currentStopToken(), ready);
  cancelPoint();
}

// The platform thread ID of the caller, 1 for any thread the platform did not start.
TID currentThreadId();

// Streams opened on a platform thread, closed by its start routine when it is killed.
void adoptStream(void* cookie, FILE* stream);
void releaseStream(void* cookie);
void closeStreamsOf(TID tid);

}  // namespace os2::dos
