// The transcript: one line for every thing a person would see or hear,
// written to a file or to stdout, flushed line by line.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

#include "os2/drivers/event.h"

namespace os2::drivers {

// The line for an event, without its end of line.
std::string transcriptLine(const Event& event);
// A text in double quotes: a quote doubled, a backslash as \\, control
// characters as \t, \n or \xNN.
std::string quoted(const std::string& text);

// The status of a run whose transcript cannot be written (a full disk, say):
// the write that fails ends the process with it, after one line on stderr.
inline constexpr int kTranscriptFailed = 126;

class Transcript {
 public:
  explicit Transcript(std::FILE* out) : out_(out) {}
  void write(const Event& event);
  void writeLine(const std::string& line);

 private:
  std::mutex lock_;
  std::FILE* out_;
};

}  // namespace os2::drivers
