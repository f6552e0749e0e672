// Transcript lines: one per event, texts quoted so that lines stay lines.
#include "os2/drivers/transcript.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "os2/win.h"

namespace {

using os2::drivers::Event;
using Kind = os2::drivers::Event::Kind;

TEST(TranscriptTest, EachEventHasItsLine) {
  struct Case {
    Event event;
    const char* line;
  };
  const Case cases[] = {
      {{Kind::windowShown, "Select Source Directory", "", 0}, "shown \"Select Source Directory\""},
      {{Kind::windowDestroyed, "Installation Status", "", 0}, "destroyed \"Installation Status\""},
      {{Kind::messageBox, "Bad Path", "Yes \"or\" no?", 0x24},
       "msgbox \"Bad Path\" \"Yes \"\"or\"\" no?\" 0x0024"},
      {{Kind::messageBoxReply, "Bad Path", "", MBID_NO}, "reply \"Bad Path\" no"},
      {{Kind::messageBoxReply, "Gone", "", MBID_ERROR}, "reply \"Gone\" error"},
      {{Kind::textChanged, "Vandrel Install\t\t", "Line\nC:\\VNDRL\x01", 1540},
       "text \"Vandrel Install\\t\\t\" 1540 \"Line\\nC:\\\\VNDRL\\x01\""},
      {{Kind::pointer, "", "wait", 0}, "pointer wait"},
      {{Kind::alarm, "", "", WA_ERROR}, "alarm error"},
      {{Kind::foreground, "Vandrel For OS/2 Installation", "", 0},
       "foreground \"Vandrel For OS/2 Installation\""},
  };
  for (const Case& c : cases) EXPECT_EQ(os2::drivers::transcriptLine(c.event), c.line);
}

TEST(TranscriptTest, LinesFromTwoThreadsDoNotMix) {
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  {
    os2::drivers::Transcript transcript(out);
    auto writer = [&](const char* title) {
      for (int i = 0; i < 200; ++i) transcript.write({Kind::windowShown, title, "", 0});
    };
    std::thread a(writer, "AAAAAAAAAAAAAAAAAAAAAAAA"), b(writer, "BBBBBBBBBBBBBBBBBBBBBBBB");
    a.join();
    b.join();
  }
  std::fclose(out);
  std::string all(buffer, size);
  free(buffer);
  size_t lines = 0, start = 0;
  for (size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1, ++lines) {
    std::string line = all.substr(start, end - start);
    EXPECT_TRUE(line == "shown \"AAAAAAAAAAAAAAAAAAAAAAAA\"" || line == "shown \"BBBBBBBBBBBBBBBBBBBBBBBB\"")
        << line;
  }
  EXPECT_EQ(lines, 400u);
}

}  // namespace
