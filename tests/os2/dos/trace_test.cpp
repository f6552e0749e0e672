// The trace channel: which rooms it names, and what one line holds.
#include "os2/dos/trace.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "os2/win.h"

namespace {

// Traced calls of the test's own: a recursive one, so that traced calls run
// inside a traced call, and one without result or arguments.
ULONG countDown(ULONG from) {
  OS2_TRACE(dos, countDown, from);
  return from == 0 ? 7 : countDown(from - 1) + 1;
}

VOID pinged() { OS2_TRACE(dos, pinged); }

TEST(Trace, RoomsNamed) {
  using namespace os2::trace;
  struct Case {
    const char* list;
    unsigned rooms;
  } cases[] = {
      {nullptr, 0},
      {"", 0},
      {"dos", dos},
      {"pm,dos", pm | dos},
      {"gpi,wp,tasklist,driver", gpi | wp | tasklist | driver},
      {"all", ~0u},
      {"nonsense,,dos,", dos},
      {"DOS", 0},  // names are lower case, as documented
  };
  for (const Case& c : cases) EXPECT_EQ(roomsNamed(c.list), c.rooms) << (c.list ? c.list : "(unset)");
}

TEST(Trace, ALineHoldsTheCallItsArgumentsAndItsResult) {
  char buffer[8] = "garbage";
  PCSZ text = "text";
  PSZ output = buffer;
  testing::internal::CaptureStderr();
  int result = os2::trace::Call(os2::trace::pm, "WinSomething")(text, static_cast<PCSZ>(nullptr), WC_BUTTON,
                                                                output, -5, 7u, 0x12345u)
                   .run([] { return 42; });
  os2::trace::Call(os2::trace::dos, "DosNothing")().run([] {});
  std::string lines = testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, 42);
  // The output buffer is shown by its address only; a class atom by its number.
  EXPECT_NE(lines.find(") = 42\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find("WinSomething(\"text\", NULL, #3, 0x"), std::string::npos) << lines;
  EXPECT_NE(lines.find(", -5, 7, 0x12345) = 42\n"), std::string::npos) << lines;
  EXPECT_EQ(lines.find("garbage"), std::string::npos) << lines;
  EXPECT_EQ(lines.rfind("os2 pm [", 0), 0u) << lines;
  EXPECT_NE(lines.find("] DosNothing()\n"), std::string::npos) << lines;
}

// Whether a room is traced is read once per process: each case runs in a
// process of its own, which sets OS2_DEBUG before the first call.
class TracedCall : public testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
  void TearDown() override { GTEST_FLAG_SET(death_test_style, "fast"); }

  [[noreturn]] static void runWith(const char* debug) {
    setenv("OS2_DEBUG", debug, 1);
    ULONG result = countDown(2);
    pinged();
    std::exit(result == 9 ? 0 : 1);
  }
};

TEST_F(TracedCall, WritesOneLineWhenItReturnsWithItsResult) {
  // The inner calls return, and so are written, first; each call once.
  EXPECT_EXIT(runWith("dos"), testing::ExitedWithCode(0),
              "^os2 dos \\[[0-9]+\\] countDown\\(0\\) = 7\n"
              "os2 dos \\[[0-9]+\\] countDown\\(1\\) = 8\n"
              "os2 dos \\[[0-9]+\\] countDown\\(2\\) = 9\n"
              "os2 dos \\[[0-9]+\\] pinged\\(\\)\n$");
}

TEST_F(TracedCall, WritesNothingForARoomNotNamed) {
  EXPECT_EXIT(runWith("pm"), testing::ExitedWithCode(0), "^$");
}

}  // namespace
