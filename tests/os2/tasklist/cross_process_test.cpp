// Two processes in one prefix: this test program starts itself again as the
// other process (see runAsChild), which adds an entry and waits.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "os2/shl.h"
#include "os2/tasklist/switch_listener.h"
#include "os2/tasklist/switch_store.h"
#include "support/temp_prefix.h"

namespace {

constexpr const char* kChildTitle = "OS2_TASKLIST_CHILD_TITLE";

// In the started copy, before any test runs: add an entry with the title the
// parent chose, say "switched <handle>" on stdout when a switch request
// arrives, and end then, or after 20 seconds at the latest.
const bool childRan = [] {
  const char* title = std::getenv(kChildTitle);
  if (!title) return false;
  os2::tasklist::setSwitchRequestHandler([](HSWITCH h, HWND) {
    const std::string line = "switched " + std::to_string(h) + "\n";
    if (write(STDOUT_FILENO, line.data(), line.size()) < 0) _exit(3);
    _exit(0);
  });
  SWCNTRL c{};
  c.hwnd = 0x77;
  std::strncpy(c.szSwtitle, title, sizeof c.szSwtitle - 1);
  if (WinAddSwitchEntry(&c) == NULLHANDLE) _exit(2);
  std::this_thread::sleep_for(std::chrono::seconds(20));
  _exit(1);
}();

struct Child {
  pid_t pid = -1;
  int output = -1;  // read end of the child's stdout
};

Child startChild(const std::string& title) {
  Child child;
  int fds[2];
  if (pipe(fds) != 0) return child;
  child.pid = fork();
  if (child.pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    setenv(kChildTitle, title.c_str(), 1);
    execl("/proc/self/exe", "tasklist-child", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  child.output = fds[0];
  return child;
}

// The entry with that title, waiting up to 10 seconds for it to appear.
bool findEntry(const std::string& title, SWENTRY* found) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    const ULONG count = WinQuerySwitchList(0, nullptr, 0);
    std::vector<unsigned char> block(4 + (count + 1) * sizeof(SWENTRY));
    const ULONG got = WinQuerySwitchList(0, reinterpret_cast<PSWBLOCK>(block.data()), block.size());
    for (ULONG i = 0; i < got; ++i) {
      std::memcpy(found, block.data() + 4 + i * sizeof(SWENTRY), sizeof *found);
      if (title == found->swctl.szSwtitle) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::string readWithin(int fd, std::chrono::milliseconds timeout) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return {};
  char buffer[64] = {};
  const ssize_t n = read(fd, buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

void finish(const Child& child) {
  kill(child.pid, SIGKILL);
  waitpid(child.pid, nullptr, 0);
  close(child.output);
}

using TaskListAcrossProcesses = TempPrefix;

TEST_F(TaskListAcrossProcesses, SecondProcessSeesTheEntryAndItsSwitchReachesTheFirst) {
  ASSERT_FALSE(childRan);
  const Child child = startChild("Vandrel For OS/2 Installation");
  ASSERT_GT(child.pid, 0);
  SWENTRY entry;
  ASSERT_TRUE(findEntry("Vandrel For OS/2 Installation", &entry));
  EXPECT_EQ(entry.swctl.hwnd, 0x77u);
  ASSERT_EQ(WinSwitchToProgram(entry.hswitch), 0u);
  EXPECT_EQ(readWithin(child.output, std::chrono::seconds(10)),
            "switched " + std::to_string(entry.hswitch) + "\n");
  int status = 0;
  ASSERT_EQ(waitpid(child.pid, &status, 0), child.pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  close(child.output);
}

TEST_F(TaskListAcrossProcesses, EntryOfAKilledProcessIsIgnored) {
  const Child child = startChild("Doomed");
  ASSERT_GT(child.pid, 0);
  SWENTRY entry;
  ASSERT_TRUE(findEntry("Doomed", &entry));
  SWCNTRL mine{};
  std::strcpy(mine.szSwtitle, "Mine");
  const HSWITCH own = WinAddSwitchEntry(&mine);
  EXPECT_NE(own, entry.hswitch) << "handles are unique across processes";
  finish(child);
  EXPECT_EQ(WinQuerySwitchList(0, nullptr, 0), 1u);
  EXPECT_NE(WinSwitchToProgram(entry.hswitch), 0u);
  // Its socket went with its entry; ours stays.
  std::vector<std::string> sockets;
  for (const auto& item : std::filesystem::directory_iterator(os2::tasklist::storeDirectory()))
    if (item.path().extension() == ".sock") sockets.push_back(item.path().filename());
  EXPECT_EQ(sockets,
            std::vector<std::string>{std::to_string(getpid()) + "-" +
                                     std::to_string(os2::tasklist::selfIdentity().startTime) + ".sock"});
  os2::tasklist::stopSwitchListener();
}

}  // namespace
