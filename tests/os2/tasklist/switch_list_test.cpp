// The task list: entries, switching to a program, and stuck or ended processes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "os2/dos.h"
#include "os2/dos/platform.h"
#include "os2/shl.h"
#include "os2/tasklist/switch_listener.h"
#include "os2/tasklist/switch_store.h"
#include "support/lock_holder.h"
#include "support/temp_prefix.h"

namespace {

// Drives the switch list calls of one process against a task list kept in a temporary prefix.
// Entries built by control() go in through WinAddSwitchEntry and come back as a block that
// titles() unpacks, while switch requests reach a handler that the test registers. Handler and
// listener are state of the whole process, so the fixture clears them after each test. Two tests
// reach under these calls: one holds the store's lock, the other writes records whose owners are
// not running.
SWCNTRL control(const char* title, HWND hwnd) {
  SWCNTRL c{};
  c.hwnd = hwnd;
  c.idProcess = static_cast<PID>(getpid());
  c.uchVisibility = SWL_VISIBLE;
  c.fbJump = SWL_JUMPABLE;
  std::strncpy(c.szSwtitle, title, sizeof c.szSwtitle - 1);
  return c;
}

// The titles in a switch list block, in order.
std::vector<std::string> titles(const std::vector<unsigned char>& block) {
  // The count takes the first 4 bytes and entry i starts at 4 + i * 100, so the second is read
  // from byte 104. memcpy keeps the reads valid whatever the alignment of the bytes.
  ULONG count = 0;
  std::memcpy(&count, block.data(), 4);
  std::vector<std::string> out;
  for (ULONG i = 0; i < count; ++i) {
    SWENTRY entry;
    std::memcpy(&entry, block.data() + 4 + i * 100, sizeof entry);
    out.emplace_back(entry.swctl.szSwtitle);
  }
  return out;
}

class SwitchList : public TempPrefix {
 protected:
  // An ASSERT that fails in expectSwitchArrives() returns before the handler is unregistered
  // there, so it is cleared here too, ahead of the base class's own TearDown.
  void TearDown() override {
    os2::tasklist::setSwitchRequestHandler(nullptr);
    os2::tasklist::stopSwitchListener();
    TempPrefix::TearDown();
  }
};

TEST_F(SwitchList, BlockHoldsACountThenHundredByteEntries) {
  EXPECT_EQ(WinQuerySwitchList(0, nullptr, 0), 0u);
  SWCNTRL first = control("Vandrel For OS/2 Installation", 0x11);
  SWCNTRL second = control("Second", 0x22);
  const HSWITCH a = WinAddSwitchEntry(&first), b = WinAddSwitchEntry(&second);
  ASSERT_NE(a, NULLHANDLE);
  ASSERT_NE(b, NULLHANDLE);
  EXPECT_NE(a, b);
  ASSERT_EQ(WinQuerySwitchList(0, nullptr, 0), 2u);

  // The installer's buffer: count x 196 + 4 bytes, the surplus untouched.
  std::vector<unsigned char> block(2 * 196 + 4, 0xEF);
  ASSERT_EQ(WinQuerySwitchList(0, reinterpret_cast<PSWBLOCK>(block.data()), block.size()), 2u);
  EXPECT_EQ(titles(block), (std::vector<std::string>{"Vandrel For OS/2 Installation", "Second"}));
  SWENTRY entry;
  std::memcpy(&entry, block.data() + 4, sizeof entry);
  EXPECT_EQ(entry.hswitch, a);
  EXPECT_EQ(entry.swctl.hwnd, 0x11u);
  EXPECT_EQ(entry.swctl.uchVisibility, static_cast<ULONG>(SWL_VISIBLE));
  EXPECT_EQ(entry.swctl.idProcess, static_cast<PID>(getpid()));
  // The count and two entries fill bytes 0 to 203, so byte 204 is the first of the surplus.
  EXPECT_EQ(block[4 + 200], 0xEF);

  // A buffer for one entry gets one, and says so.
  std::vector<unsigned char> small(4 + 100 + 99, 0xEF);
  // The 203 bytes are one short of a second entry. Byte 104, just past the first, must keep its
  // fill: an entry is copied whole or not at all.
  EXPECT_EQ(WinQuerySwitchList(0, reinterpret_cast<PSWBLOCK>(small.data()), small.size()), 1u);
  EXPECT_EQ(titles(small), std::vector<std::string>{"Vandrel For OS/2 Installation"});
  EXPECT_EQ(small[104], 0xEF);
  // Three bytes cannot hold even the count.
  EXPECT_EQ(WinQuerySwitchList(0, reinterpret_cast<PSWBLOCK>(small.data()), 3), 0u);

  EXPECT_EQ(WinRemoveSwitchEntry(a), 0u);
  EXPECT_NE(WinRemoveSwitchEntry(a), 0u) << "a removed handle is stale";
  EXPECT_EQ(WinQuerySwitchList(0, nullptr, 0), 1u);
  EXPECT_NE(WinSwitchToProgram(a), 0u);
  EXPECT_EQ(WinAddSwitchEntry(nullptr), NULLHANDLE);
}

TEST_F(SwitchList, LongTitlesAreCutAndHandlesAreNotReused) {
  SWCNTRL c = control("", 1);
  std::memset(c.szSwtitle, 'T', sizeof c.szSwtitle);  // no terminating zero
  const HSWITCH first = WinAddSwitchEntry(&c);
  ASSERT_NE(first, NULLHANDLE);
  std::vector<unsigned char> block(4 + 100);
  ASSERT_EQ(WinQuerySwitchList(0, reinterpret_cast<PSWBLOCK>(block.data()), block.size()), 1u);
  // The source filled its whole title field, so the terminator has to come from the add, at the
  // cost of the last character.
  EXPECT_EQ(titles(block)[0], std::string(63, 'T'));
  ASSERT_EQ(WinRemoveSwitchEntry(first), 0u);
  // The list is empty again here, yet the next handle is higher, so a stale handle cannot come to
  // name a newer entry.
  EXPECT_GT(WinAddSwitchEntry(&c), first);
}

// The handler sees the entry's window when a switch to the entry arrives.
void expectSwitchArrives() {
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<std::pair<HSWITCH, HWND>> requests;
  os2::tasklist::setSwitchRequestHandler([&](HSWITCH h, HWND hwnd) {
    std::lock_guard lock(mutex);
    requests.emplace_back(h, hwnd);
    arrived.notify_all();
  });
  SWCNTRL c = control("Me", 0x1234);
  const HSWITCH h = WinAddSwitchEntry(&c);
  ASSERT_NE(h, NULLHANDLE);
  ASSERT_EQ(WinSwitchToProgram(h), 0u);
  std::unique_lock lock(mutex);
  // The predicate also covers a request that arrived before the wait began, whose notification
  // would otherwise be missed.
  ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(10), [&] { return !requests.empty(); }));
  EXPECT_EQ(requests[0], std::make_pair(h, HWND{0x1234}));
  // The lambda refers to locals of this function, so it must be unregistered before they go out of
  // scope.
  os2::tasklist::setSwitchRequestHandler(nullptr);
}

TEST_F(SwitchList, SwitchToOwnEntryReachesTheRegisteredHandler) { expectSwitchArrives(); }

TEST_F(SwitchList, SwitchWorksUnderAPrefixTooLongForASocketPath) {
  // The two directories add 122 characters to the prefix, more than the 108 bytes Linux gives a
  // socket address for its path.
  const std::string deep = prefix() + "/" + std::string(60, 'd') + "/" + std::string(60, 'e');
  std::filesystem::create_directories(deep);
  setenv("OS2_PREFIX", deep.c_str(), 1);
  os2::dos::resetPlatform();
  expectSwitchArrives();
  // The listener used under the deep prefix is stopped while OS2_PREFIX still names that prefix.
  os2::tasklist::stopSwitchListener();
  setenv("OS2_PREFIX", prefix().c_str(), 1);
  os2::dos::resetPlatform();
}

TEST_F(SwitchList, ATaskListLockedByAStuckProcessFailsTheAddInBoundedTime) {
  ASSERT_FALSE(os2::tasklist::storeDirectory().empty());
  LockHolder stuck(prefix() + "/run/tasklist/.lock");
  ASSERT_TRUE(stuck.held());
  StderrCapture errors;
  SWCNTRL c{};
  std::strcpy(c.szSwtitle, "Blocked");
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WinAddSwitchEntry(&c), NULLHANDLE);
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_LT(waited, std::chrono::seconds(15));
  std::string said = errors.text();
  // One newline means one line of message for the whole wait, not one for each attempt.
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("run/tasklist/.lock"), std::string::npos) << said;
}

TEST_F(SwitchList, EntriesOfDeadProcessesAreIgnoredAndRemoved) {
  SWCNTRL live = control("Live", 1);
  ASSERT_NE(WinAddSwitchEntry(&live), NULLHANDLE);

  // A process that has ended, and one whose pid is ours but whose start time is not: a reused pid.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  // Until it is reaped, the ended child would keep its pid as a zombie.
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  const os2::tasklist::ProcessIdentity self = os2::tasklist::selfIdentity();
  const os2::tasklist::ProcessIdentity owners[] = {{child, 1}, {self.pid, self.startTime + 1}};
  std::vector<HSWITCH> stale;
  // control() puts this live process into idProcess, so only the record's owner can mark these
  // entries as dead.
  for (const auto& owner : owners) {
    os2::tasklist::SwitchRecord record;
    record.handle = os2::tasklist::allocateHandle();
    record.owner = owner;
    record.control = control("Vandrel For OS/2 Installation", 2);
    ASSERT_TRUE(os2::tasklist::writeRecord(record));
    stale.push_back(record.handle);
  }
  // Three records are stored and one is counted. The files are looked for right after, as this
  // query is what has to delete them.
  EXPECT_EQ(WinQuerySwitchList(0, nullptr, 0), 1u);
  for (HSWITCH h : stale) {
    EXPECT_FALSE(
        std::filesystem::exists(os2::tasklist::storeDirectory() + "/" + std::to_string(h) + ".entry"));
    EXPECT_NE(WinSwitchToProgram(h), 0u);
  }
}

}  // namespace
