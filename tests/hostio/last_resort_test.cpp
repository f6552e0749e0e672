// A program's last word on an exception that nothing else caught, on its
// own thread or on any other: one line naming it, and status 1.
#include "hostio/last_resort.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <thread>

namespace {

[[noreturn]] void throwKind(int kind) {
  if (kind == 0) throw std::bad_alloc();
  if (kind == 1) throw std::runtime_error("the index is damaged");
  throw 42;
}

TEST(LastResortDeathTest, AnExceptionOnAnyThreadEndsTheProgramWithOneLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    int kind;
    const char* line;
  } cases[] = {{0, "^tool: out of memory\n$"},
               {1, "^tool: internal error: the index is damaged\n$"},
               {2, "^tool: internal error: an unknown exception\n$"}};
  for (const auto& c : cases) {
    EXPECT_EXIT(std::exit(hostio::guardedMain("tool", [&]() -> int { throwKind(c.kind); })),
                testing::ExitedWithCode(1), c.line)
        << "main thread, kind " << c.kind;
    EXPECT_EXIT(
        {
          hostio::installLastResort("tool");
          std::thread([&] { throwKind(c.kind); }).join();
          std::exit(0);
        },
        testing::ExitedWithCode(1), c.line)
        << "other thread, kind " << c.kind;
  }
}

}  // namespace
