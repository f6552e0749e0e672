// Permission cases as a user whom permissions stop. Root reads and writes
// any file, so when the tests run as root these cases run as the user and
// group 65534 instead; otherwise as the user who runs the tests.
#pragma once

#include <functional>
#include <string>

#include "support/isolated.h"

// Gives a test's own file or temporary directory, with everything in it, to
// that user when running as root; does nothing otherwise. False on failure.
bool handOverToUnprivileged(const std::string& path);

// In a forked child: becomes that user when running as root, by raw system
// calls, which are safe between fork and exec. False when it cannot.
bool becomeUnprivileged();

// Runs body isolated (support/isolated.h) as that user: "" for success or a
// description of the failure. Hand the test's directories over first.
IsolatedResult runUnprivileged(const std::function<std::string()>& body, int timeoutSeconds = 60);
