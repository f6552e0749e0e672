/*
 * Builds and writes the text of the trace lines. roomsNamed turns the OS2_DEBUG list into the bit
 * mask that on() tests; for a traced call, Call starts the line, the appendValue overloads add the
 * arguments and any result, and write sends it to stderr.
 */
#include "os2/dos/trace.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace os2::trace {
namespace {

struct Named {
  const char* name;
  Room room;
};
constexpr Named kRooms[] = {{"pm", pm}, {"dos", dos},           {"gpi", gpi},
                            {"wp", wp}, {"tasklist", tasklist}, {"driver", driver}};

const char* nameOf(Room room) {
  for (const Named& named : kRooms) {
    if (named.room == room) return named.name;
  }
  return "?";
}

}  // namespace

// "dos,pm" gives 2 | 1 = 3. Words must match exactly, so a space after a comma makes a name
// unknown; a null list gives no rooms.
unsigned roomsNamed(const char* list) {
  unsigned rooms = 0;
  std::string_view rest = list ? list : "";
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    std::string_view word = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    if (word == "all") rooms = ~0u;
    for (const Named& named : kRooms) {
      if (word == named.name) rooms |= named.room;
    }
  }
  return rooms;
}

// Leaves the bracket open; operator() adds the arguments and closes it.
Call::Call(Room room, const char* name) {
  line_ = "os2 ";
  line_ += nameOf(room);
  line_ += " [" + std::to_string(long(syscall(SYS_gettid))) + "] ";
  line_ += name;
  line_ += '(';
}

// A value of 0xFFFF0005 prints as #5; text is quoted without escaping.
void appendValue(std::string& out, const char* text) {
  if (!text) {
    out += "NULL";
  } else if ((uintptr_t(text) >> 16) == 0xFFFF || uintptr_t(text) < 0x10000) {
    out += "#" + std::to_string(uintptr_t(text) & 0xFFFF);  // a class atom or a small ID, no text
  } else {
    out += '"';
    out += text;
    out += '"';
  }
}

void appendValue(std::string& out, const void* pointer) {
  if (!pointer) {
    out += "NULL";
    return;
  }
  char text[24];
  std::snprintf(text, sizeof text, "%p", pointer);
  out += text;
}

void appendValue(std::string& out, long long number) { out += std::to_string(number); }

void appendValue(std::string& out, unsigned long long number) {
  if (number < 65536) {
    out += std::to_string(number);
    return;
  }
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", number);
  out += text;
}

// Goes on after a partial write, and drops the rest of the line on an error.
void write(const std::string& line) {
  std::string whole = line + "\n";
  for (size_t done = 0; done < whole.size();) {
    ssize_t n = ::write(STDERR_FILENO, whole.data() + done, whole.size() - done);
    if (n <= 0) return;
    done += size_t(n);
  }
}

}  // namespace os2::trace
