// Test bodies that run in a forked child, so that what they change in the
// process (a mount namespace, the user it runs as) stays there.
//
// runIsolated forks and runs body in the child, which is killed after
// timeoutSeconds, so nothing hangs; the outcome and its message come back
// through a pipe. Use the platform's calls and plain checks in body:
// GoogleTest macros do not report from the child.
#pragma once

#include <functional>
#include <string>

struct IsolatedResult {
  enum Outcome { kPassed, kFailed, kSkipped } outcome = kFailed;
  std::string message;
};

IsolatedResult runIsolated(const std::function<IsolatedResult()>& body, int timeoutSeconds);

#define OS2_EXPECT_ISOLATED(expression)                                                                    \
  do {                                                                                                     \
    IsolatedResult os2Result_ = (expression);                                                              \
    if (os2Result_.outcome == IsolatedResult::kSkipped) GTEST_SKIP() << "skipped: " << os2Result_.message; \
    EXPECT_EQ(os2Result_.outcome, IsolatedResult::kPassed) << os2Result_.message;                          \
  } while (0)
