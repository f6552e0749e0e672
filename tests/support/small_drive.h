// Real small or read-only disks for tests, in a private mount namespace.
//
// runOnSmallDrive runs body isolated (support/isolated.h): the child leaves
// the host's mount namespace (unshare(CLONE_NEWNS), needs root), mounts a
// tmpfs of sizeKib KiB at a fresh directory, maps it as drive `letter` of the
// current platform and runs body, which returns "" for success or a
// description of the failure. Where namespaces or mounts are not allowed the
// outcome is kSkipped with the reason.
//
//   OS2_EXPECT_ISOLATED(runOnSmallDrive('T', 64, [](const std::string&) {
//     return DosCopy("C:\\BIG", "T:\\BIG", 0) == ERROR_DISK_FULL ? "" : "not full";
//   }));
//
// Programs can do the same with tests/support/in_small_tmpfs.
#pragma once

#include <functional>
#include <string>

#include "support/isolated.h"

IsolatedResult runOnSmallDrive(char letter, unsigned sizeKib,
                               const std::function<std::string(const std::string& hostDir)>& body,
                               int timeoutSeconds = 120);

// Inside body: makes the mount at dir read-only. False when that fails.
bool remountReadOnly(const std::string& dir);
