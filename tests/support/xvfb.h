// An X server of the test's own: Xvfb on a display number it picks itself,
// stopped by its pid. Tests never use the host's display.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class Xvfb {
 public:
  Xvfb() = default;
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  ~Xvfb() { stop(); }

  // Starts a server with one screen of WIDTHxHEIGHTxDEPTH; false with the
  // reason in *why when Xvfb cannot start (not installed, say).
  // `extra` are further arguments of Xvfb ("-extension", "MIT-SHM", say).
  bool start(const std::string& screen, std::string* why, const std::vector<std::string>& extra = {});
  // Ends the server (SIGKILL when `hard`, as a crash would) and waits for it.
  void stop(bool hard = false);

  const std::string& display() const { return display_; }  // ":N"
  pid_t pid() const { return pid_; }

 private:
  std::string display_;
  pid_t pid_ = -1;
};
