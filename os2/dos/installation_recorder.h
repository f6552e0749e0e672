// The platform's recorder of installations: what a process that runs an
// installation creates, kept as its record in the prefix
// (installation_record.h).
//
// A process runs an installation once it has read an installation script (a
// file named setup.ini, opened for reading through the C runtime) and then
// creates something: the first file put in place (DosCopy, an expansion's or
// any other replacement stream's output), directory made (DosCreateDir) or
// desktop object created or updated (WinCreateObject) opens its record.
// Everything before the script is read, and every process that reads none,
// records nothing and pays one flag test a call. The record closes when the
// process ends (exit): "aborted" when a thread of it was killed meanwhile
// (the installer's abort), "failed" when a creating call failed (a copy's or
// a stream's commit, a directory, an object) or the exit status is not 0,
// "completed" otherwise (an output given up is not a failure: work made
// ahead and not needed is given up so); a process that ends without exit (kill -9) leaves it "running",
// which the reader tells as "killed".
#pragma once

#include <string>

#include "os2/dos/installation_record.h"

namespace os2::dos {

// An installation script was opened for reading: the process may be about to install.
void noteInstallationScript(const std::string& hostPath);
// Whether creations of this process are recorded: one flag test.
bool recordingInstallation();

// A file that is now in place at `hostPath` with the content it was given.
// Its SHA-256 is taken on a thread of the recorder's, beside the
// installation; its entry is written once it has it (at most 64 files or 64
// MiB wait, the most a kill can leave unrecorded).
void recordInstalledFile(const std::string& hostPath);
// Waits until every file recorded so far has its entry.
void awaitInstalledFiles();
// The end of putting a file in place: recorded when `placed`, else a failure.
void recordPlacement(const std::string& hostPath, bool placed);
// A directory this process has just made.
void recordCreatedDirectory(const std::string& hostPath);
// A desktop object created or updated.
void recordDesktopObject(const RecordedObject& object);
// A creating call of an installation failed.
void noteInstallationFailure();
// A thread of this process was killed (the installer's abort).
void noteThreadKilled();

// For tests: close the record as the process's end does, and forget it.
void closeInstallationRecord();

}  // namespace os2::dos
