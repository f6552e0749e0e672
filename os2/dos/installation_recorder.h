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
// ahead and not needed is given up so); a process that ends without exit
// (kill -9) leaves it "running", which the reader tells as "killed".
//
// A file's entry is written before the file takes its name, so that a kill
// at any moment leaves every file in place named by the record (the last one
// named may not be in place yet: a reader finds it missing, or finds there a
// content that is not the one recorded, which is not the installation's).
// Nothing of an entry stays in memory: the journal holds it.
#pragma once

#include <string>

#include "os2/dos/installation_record.h"

namespace os2::dos {

// An installation script was opened for reading: the process may be about
// to install. OS2_INSTALLATION_RECORD=off in the environment leaves every
// installation unrecorded (for measuring what the record costs).
void noteInstallationScript(const std::string& hostPath);
// Whether creations of this process are recorded: one flag test.
bool recordingInstallation();

// The SHA-256 of a new file's first `size` bytes (all of it when -1), read
// from `fd`, for the record; empty when nothing is recorded.
std::string digestForRecord(int fd, long long size);
// A new file, complete at `fd` with a content whose SHA-256 is `sha256`, is
// about to take the name `hostPath`: its entry goes to the journal now. The
// caller then puts it in place, and tells a failure to do so
// (noteInstallationFailure).
void recordFileToPlace(int fd, const std::string& hostPath, const std::string& sha256);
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
