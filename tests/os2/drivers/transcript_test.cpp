// Transcript lines: one per event, texts quoted so that lines stay lines.
#include "os2/drivers/transcript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "os2/win.h"

namespace {

using os2::drivers::Event;
using Kind = os2::drivers::Event::Kind;

// These tests pin down the transcript's format and its writing. The first compares the line made
// from each kind of event, and the second turns quoted texts back with unquote(), a reader written
// here apart from the code under test, to show that no text is lost or confused with another. The
// last lets two threads write to one Transcript in memory and checks that each line arrives whole.
TEST(TranscriptTest, EachEventHasItsLine) {
  struct Case {
    Event event;
    const char* line;
  };
  // The number at the end of an event is written according to its kind: a box style as four hex
  // digits (0x24 gives 0x0024), a control ID in decimal, a reply or an alarm as a word.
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

// Reads a quoted text of the transcript back; false when it is not one.
bool unquote(const std::string& quotedText, std::string* text) {
  if (quotedText.size() < 2 || quotedText.front() != '"' || quotedText.back() != '"') return false;
  text->clear();
  for (size_t i = 1; i + 1 < quotedText.size(); ++i) {
    char c = quotedText[i];
    if (c == '"') {
      // A quote inside the text is valid only as the first of a pair; the index moves over both
      // and one is kept.
      if (quotedText[++i] != '"') return false;
      *text += '"';
    } else if (c != '\\') {
      *text += c;
    } else if (quotedText[i + 1] == 'x') {
      *text += char(std::stoi(quotedText.substr(i + 2, 2), nullptr, 16));
      // Skips the x and both digits; the loop's own step then passes the last one. In "a\x01b" the
      // backslash is at 2, i becomes 5, and reading goes on with b at 6.
      i += 3;
    } else {
      char escaped = quotedText[++i];
      if (escaped != '\\' && escaped != 'n' && escaped != 't') return false;
      *text += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : '\\';
    }
  }
  return true;
}

TEST(TranscriptTest, QuotedTextsReadBackAsTheyWere) {
  // The texts are chosen to be easily confused, such as a backslash followed by n and a real
  // newline. Each must read back unchanged and have a line no other text has.
  const std::vector<std::string> texts = {
      "C:\\new\\tools",     "C:\\n",         "C:\n", "C:\\\\n", "ends with \\", "\\x41 is not A",
      "say \"\\\"\" there", "tab\there\x01", "",     "\\",      "\\\\",
  };
  std::vector<std::string> lines;
  for (const std::string& text : texts) {
    std::string line = os2::drivers::quoted(text), back;
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    ASSERT_TRUE(unquote(line, &back)) << line;
    EXPECT_EQ(back, text) << line;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 0) << "two texts, one line: " << line;
    lines.push_back(line);
  }
}

TEST(TranscriptTest, LinesFromTwoThreadsDoNotMix) {
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  {
    // The inner scope ends the transcript's life before the stream below it is closed.
    os2::drivers::Transcript transcript(out);
    auto writer = [&](const char* title) {
      for (int i = 0; i < 200; ++i) transcript.write({Kind::windowShown, title, "", 0});
    };
    std::thread a(writer, "AAAAAAAAAAAAAAAAAAAAAAAA"), b(writer, "BBBBBBBBBBBBBBBBBBBBBBBB");
    a.join();
    b.join();
  }
  // For a memory stream, buffer and size are dependable only after a flush or close, so this must
  // come before they are read. The buffer then belongs to the caller, who frees it.
  std::fclose(out);
  std::string all(buffer, size);
  free(buffer);
  size_t lines = 0, start = 0;
  for (size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1, ++lines) {
    std::string line = all.substr(start, end - start);
    EXPECT_TRUE(line == "shown \"AAAAAAAAAAAAAAAAAAAAAAAA\"" || line == "shown \"BBBBBBBBBBBBBBBBBBBBBBBB\"")
        << line;
  }
  // Two threads write 200 lines each, so 400 shows that none was lost.
  EXPECT_EQ(lines, 400u);
}

}  // namespace
