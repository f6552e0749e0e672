// Event semaphores: posting, resetting, waiting, names and closing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "os2/dos.h"

namespace {

TEST(EventSemTest, PostResetAndWait) {
  HEV hev = 0;
  ASSERT_EQ(DosCreateEventSem(nullptr, &hev, 0, FALSE), NO_ERROR);
  EXPECT_EQ(DosWaitEventSem(hev, SEM_IMMEDIATE_RETURN), ERROR_TIMEOUT);
  EXPECT_EQ(DosWaitEventSem(hev, 20), ERROR_TIMEOUT);
  ULONG count = 99;
  // Resetting a semaphore that is not posted still stores a count, so the 99 is overwritten with
  // 0.
  EXPECT_EQ(DosResetEventSem(hev, &count), ERROR_ALREADY_RESET);
  EXPECT_EQ(count, 0u);

  // The post may come before or during the wait; the wait succeeds in both cases. Joining first
  // makes sure the thread's post is done before the next one is expected to find the semaphore
  // posted.
  std::thread poster([hev] { DosPostEventSem(hev); });
  EXPECT_EQ(DosWaitEventSem(hev, SEM_INDEFINITE_WAIT), NO_ERROR);
  poster.join();
  EXPECT_EQ(DosPostEventSem(hev), ERROR_ALREADY_POSTED);
  EXPECT_EQ(DosWaitEventSem(hev, SEM_IMMEDIATE_RETURN), NO_ERROR);  // stays posted
  EXPECT_EQ(DosResetEventSem(hev, &count), NO_ERROR);
  // The thread's post and the refused second one both count; the waits do not lower the count.
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(DosCloseEventSem(hev), NO_ERROR);
  EXPECT_EQ(DosPostEventSem(hev), ERROR_INVALID_HANDLE);
  EXPECT_EQ(DosWaitEventSem(hev, 0), ERROR_INVALID_HANDLE);
  EXPECT_EQ(DosCloseEventSem(hev), ERROR_INVALID_HANDLE);
}

TEST(EventSemTest, NamesAndOpens) {
  HEV first = 0, second = 0;
  // TRUE creates the semaphore already posted, which is why the wait below returns at once and the
  // later post finds it posted.
  ASSERT_EQ(DosCreateEventSem("\\SEM32\\VANDREL\\READY", &first, DC_SEM_SHARED, TRUE), NO_ERROR);
  EXPECT_EQ(DosCreateEventSem("\\sem32\\vandrel\\ready", &second, 0, FALSE), ERROR_DUPLICATE_NAME);
  EXPECT_EQ(DosCreateEventSem("NOPREFIX", &second, 0, FALSE), ERROR_INVALID_NAME);
  EXPECT_EQ(DosCreateEventSem(nullptr, &second, 0x80, FALSE), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosOpenEventSem("\\SEM32\\OTHER", &second), ERROR_SEM_NOT_FOUND);
  ASSERT_EQ(DosOpenEventSem("\\SEM32\\VANDREL\\READY", &second), NO_ERROR);
  // Opening by name gives the same handle and adds one open, so it takes two closes before the
  // handle becomes invalid.
  EXPECT_EQ(second, first);
  EXPECT_EQ(DosWaitEventSem(second, 0), NO_ERROR);
  EXPECT_EQ(DosCloseEventSem(first), NO_ERROR);
  EXPECT_EQ(DosPostEventSem(first), ERROR_ALREADY_POSTED);  // still open once
  EXPECT_EQ(DosCloseEventSem(first), NO_ERROR);
  EXPECT_EQ(DosPostEventSem(first), ERROR_INVALID_HANDLE);
}

TEST(EventSemTest, CloseRefusedWhileAThreadWaits) {
  HEV hev = 0;
  ASSERT_EQ(DosCreateEventSem(nullptr, &hev, 0, FALSE), NO_ERROR);
  // The starting value differs from NO_ERROR, so the final check proves that the wait stored its
  // result.
  std::atomic<APIRET> waited{0xFFFF};
  std::thread waiter([&waited, hev] { waited = DosWaitEventSem(hev, SEM_INDEFINITE_WAIT); });
  // A second open keeps the semaphore alive while the close is tried until the waiter blocks.
  APIRET rc = NO_ERROR;
  // There is no direct sign that the other thread has blocked, so the close is repeated until it
  // is refused. A round that succeeds undoes its own open; the limit of 60000 rounds with a 1 ms
  // pause gives up after a minute or more.
  for (int i = 0; i < 60000 && rc == NO_ERROR; ++i) {
    ASSERT_EQ(DosOpenEventSem(nullptr, &hev), NO_ERROR);
    rc = DosCloseEventSem(hev);
    if (rc == NO_ERROR) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(rc, ERROR_SEM_BUSY);
  EXPECT_EQ(DosPostEventSem(hev), NO_ERROR);
  waiter.join();
  EXPECT_EQ(waited, NO_ERROR);
  EXPECT_EQ(DosCloseEventSem(hev), NO_ERROR);
  // The refused close left its open in place, so with the one from creation there are two to
  // close.
  EXPECT_EQ(DosCloseEventSem(hev), NO_ERROR);
  EXPECT_EQ(DosCloseEventSem(hev), ERROR_INVALID_HANDLE);
}

}  // namespace
