/*
 * Carries requests to come forward over Unix datagram sockets, one handle to a datagram. Sender
 * and receiver derive the same address from the owner's identity, so neither has to look it up. In
 * the owning process a thread polls the socket and an eventfd: a datagram leads through the stored
 * record to the handler, and a write to the eventfd ends the thread. Starting and stopping work on
 * one shared Listener under its mutex.
 */
#include "os2/tasklist/switch_listener.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <thread>

#include "hostio/unique_fd.h"
#include "os2/tasklist/switch_store.h"

namespace os2::tasklist {

namespace {

// The socket's address: its path in the store, or, where that path is too
// long for a socket address, an abstract name derived from it.
socklen_t addressFor(const ProcessIdentity& owner, sockaddr_un* address) {
  const std::string path = socketPath(owner);
  *address = sockaddr_un{};
  address->sun_family = AF_UNIX;
  // The terminator needs a byte too: where sun_path holds 108 bytes, a path of 107 characters
  // still fits and one of 108 gets the abstract name.
  if (path.size() < sizeof address->sun_path) {
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
  }
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (unsigned char ch : path) hash = (hash ^ ch) * 1099511628211ull;
  const std::string name = "os2-tasklist-" + std::to_string(hash);
  // The byte left zero at the front marks an abstract address. Such a name has no terminator and
  // its length is part of it, so the length returned must count exactly the bytes used.
  std::memcpy(address->sun_path + 1, name.data(), name.size());
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

// The mutex guards the handler and the starting and stopping. The thread gets its two descriptors
// as arguments and so does not read those fields.
struct Listener {
  std::mutex mutex;
  SwitchRequestHandler handler;
  std::thread thread;
  int socket = -1;
  int wakeup = -1;
  ProcessIdentity self;
  std::string path;
};

Listener& listener() {
  static auto* instance = new Listener;  // lives until the process ends, like its thread
  return *instance;
}

void deliver(Listener& state, HSWITCH hswitch) {
  SwitchRecord record;
  // The entry may have been removed since the request was sent, or belong to another process; the
  // request is then dropped.
  if (!readRecord(hswitch, &record) || !(record.owner == state.self)) return;
  SwitchRequestHandler handler;
  {
    std::lock_guard lock(state.mutex);
    // The handler is copied so that it runs without the lock and may itself call
    // setSwitchRequestHandler.
    handler = state.handler;
  }
  if (handler) handler(hswitch, record.control.hwnd);
}

void listen(Listener& state, int socket, int wakeup) {
  pollfd fds[2] = {{socket, POLLIN, 0}, {wakeup, POLLIN, 0}};
  while (true) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // The wakeup is looked at first, so a stop wins over requests still queued.
    if (fds[1].revents) return;
    if (fds[0].revents & (POLLERR | POLLNVAL)) return;
    if (!(fds[0].revents & POLLIN)) continue;
    HSWITCH hswitch = NULLHANDLE;
    // MSG_TRUNC makes recv report the datagram's full length, so one that is too long fails the
    // size test instead of passing as a handle. MSG_DONTWAIT keeps the thread from blocking here,
    // where the wakeup could not reach it.
    const ssize_t got = recv(socket, &hswitch, sizeof hswitch, MSG_DONTWAIT | MSG_TRUNC);
    if (got == static_cast<ssize_t>(sizeof hswitch)) deliver(state, hswitch);
  }
}

}  // namespace

void setSwitchRequestHandler(SwitchRequestHandler handler) {
  Listener& state = listener();
  std::lock_guard lock(state.mutex);
  state.handler = std::move(handler);
}

bool startSwitchListener() {
  Listener& state = listener();
  std::lock_guard lock(state.mutex);
  if (state.thread.joinable()) return true;
  if (storeDirectory().empty()) return false;
  // Set before the thread starts, because deliver reads it without the lock.
  state.self = selfIdentity();
  sockaddr_un address;
  const socklen_t length = addressFor(state.self, &address);
  // An abstract address starts with a zero byte. The path then stays empty, and there is no file
  // to unlink here or when stopping.
  state.path = address.sun_path[0] ? address.sun_path : "";
  if (!state.path.empty()) unlink(state.path.c_str());  // left by an earlier listener of this process
  hostio::UniqueFd fd(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  hostio::UniqueFd wakeup(eventfd(0, EFD_CLOEXEC));
  if (!fd || !wakeup || bind(fd.get(), reinterpret_cast<sockaddr*>(&address), length) != 0) return false;
  state.thread = std::thread(listen, std::ref(state), fd.get(), wakeup.get());
  // The descriptors are released after the thread exists, so an earlier failure still closes them.
  state.socket = fd.release();
  state.wakeup = wakeup.release();
  return true;
}

void stopSwitchListener() {
  Listener& state = listener();
  std::thread thread;
  {
    std::lock_guard lock(state.mutex);
    if (!state.thread.joinable()) return;
    const uint64_t one = 1;
    if (write(state.wakeup, &one, sizeof one) < 0) return;
    // The thread is moved out and joined without the lock: deliver takes the same mutex, and
    // joining under it could wait forever.
    thread = std::move(state.thread);
  }
  thread.join();
  std::lock_guard lock(state.mutex);
  // The descriptors may be closed only after the join, since the thread polls them until it ends.
  close(state.socket);
  close(state.wakeup);
  state.socket = state.wakeup = -1;
  if (!state.path.empty()) unlink(state.path.c_str());
}

bool sendSwitchRequest(const ProcessIdentity& owner, HSWITCH hswitch) {
  sockaddr_un address;
  const socklen_t length = addressFor(owner, &address);
  const hostio::UniqueFd fd(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!fd) return false;
  // Success means that the request was queued at the owner's socket, not that a handler has run.
  // With no socket bound to the address, sendto fails.
  return sendto(fd.get(), &hswitch, sizeof hswitch, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&address),
                length) == static_cast<ssize_t>(sizeof hswitch);
}

}  // namespace os2::tasklist
