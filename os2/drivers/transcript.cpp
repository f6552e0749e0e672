/*
 * Turns each event into one line of text and appends it to the transcript stream. An event's kind
 * picks the line's first word, and titles and texts pass through the quoting so that a line never
 * breaks in two. Events and ready-made lines both end in the same locked write, which ends the
 * process if it fails.
 */
#include "os2/drivers/transcript.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "os2/win_messages.h"

namespace os2::drivers {
namespace {

std::string replyName(ULONG reply) {
  switch (reply) {
    case MBID_OK:
      return "ok";
    case MBID_CANCEL:
      return "cancel";
    case MBID_ABORT:
      return "abort";
    case MBID_RETRY:
      return "retry";
    case MBID_IGNORE:
      return "ignore";
    case MBID_YES:
      return "yes";
    case MBID_NO:
      return "no";
    case MBID_HELP:
      return "help";
    case MBID_ENTER:
      return "enter";
    default:
      return "error";
  }
}

std::string alarmName(ULONG type) {
  switch (type) {
    case WA_WARNING:
      return "warning";
    case WA_NOTE:
      return "note";
    default:
      return "error";
  }
}

// Pads to at least four digits: 0x30 gives 0x0030, while 0x12345 keeps all five.
std::string hex4(ULONG value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%04X", unsigned(value));
  return buffer;
}

}  // namespace

std::string quoted(const std::string& text) {
  std::string out = "\"";
  // Unsigned, so that bytes from 0x80 up fail the control test below and go out unchanged.
  for (unsigned char c : text) {
    if (c == '\\') {
      out += "\\\\";  // so that a path holding \n never reads as a line end
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c == 0x7F) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
      out += buffer;
    } else if (c == '"') {
      out += "\"\"";
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

std::string transcriptLine(const Event& e) {
  switch (e.kind) {
    case Event::Kind::windowShown:
      return "shown " + quoted(e.title);
    case Event::Kind::windowDestroyed:
      return "destroyed " + quoted(e.title);
    case Event::Kind::messageBox:
      return "msgbox " + quoted(e.title) + " " + quoted(e.text) + " " + hex4(e.value);
    case Event::Kind::messageBoxReply:
      return "reply " + quoted(e.title) + " " + replyName(e.value);
    case Event::Kind::textChanged:
      return "text " + quoted(e.title) + " " + std::to_string(e.value) + " " + quoted(e.text);
    case Event::Kind::pointer:
      return "pointer " + e.text;
    case Event::Kind::alarm:
      return "alarm " + alarmName(e.value);
    case Event::Kind::foreground:
      return "foreground " + quoted(e.title);
    case Event::Kind::systemMenu:
      return "sysmenu " + quoted(e.title);
  }
  // Reached only by a kind that has no case above.
  return "?";
}

void Transcript::write(const Event& event) { writeLine(transcriptLine(event)); }

void Transcript::writeLine(const std::string& line) {
  // Held through the flush, so that lines from two threads cannot mix.
  std::lock_guard guard(lock_);
  bool written = std::fputs(line.c_str(), out_) >= 0 && std::fputc('\n', out_) != EOF;
  // A buffered stream may accept the text and fail only when flushed, so both results count.
  if (std::fflush(out_) == 0 && written) return;
  // A run whose record is lost must not look like one that went well.
  std::fprintf(stderr, "PM: cannot write the transcript: %s\n", std::strerror(errno));
  std::fflush(stderr);
  // Skips exit handlers and static destructors, which other threads may still depend on.
  _exit(kTranscriptFailed);
}

}  // namespace os2::drivers
