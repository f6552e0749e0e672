// The install worker: puts every entry of FileList on the disk, one of three ways,
// and reports its progress to the status dialog.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "install/main.h"
#include "install/main_progress.h"
#include "install/misc.h"
#include "install/work_ahead.h"
#include "lzss/decoder/comp.h"

namespace {

constexpr ULONG kMinimumWaitMs = 1000;
constexpr ULONG kBytesPerWaitMs = 256;
constexpr char kFailed[] = "Error %u installing Vandrel for OS/2";

// What 100 % stands for: the script's required space or, without one, the listed sizes.
unsigned long long ProgressTotal;

// The work made ahead of the worker while it installs the list.
WorkAhead* Ahead;

LONG addFileSize(PVOID entry, PVOID total) {
  *(unsigned long long*)total += ((PFILEENTRY)entry)->FileSize;
  return 1;
}

// The worker's own message queue, so that its message boxes can be shown;
// undone also when the thread is killed.
class WorkerQueue {
 public:
  WorkerQueue() : hab_(WinInitialize(0)), hmq_(WinCreateMsgQueue(hab_, 0)) {}
  ~WorkerQueue() {
    WinDestroyMsgQueue(hmq_);
    WinTerminate(hab_);
  }
  WorkerQueue(const WorkerQueue&) = delete;
  WorkerQueue& operator=(const WorkerQueue&) = delete;

 private:
  HAB hab_;
  HMQ hmq_;
};

VOID postProgress(LONG percent, PCSZ text) {
  if (!WinPostMsg(StatusDlg, WMU_PROGRESS, MPFROMLONG(percent), MPFROMP(text))) releaseProgressText(text);
}

// Shows the failure of one file; its result ends the enumeration.
LONG failFile(APIRET rc) {
  InsMsg(MainWndFrame, kFailed, rc);
  return 0;
}

LONG collectEntry(PVOID entry, PVOID entries) {
  ((std::vector<PFILEENTRY>*)entries)->push_back((PFILEENTRY)entry);
  return 1;
}

// Whether a failure may be a disk filled by the work made ahead: it is
// dropped, and the step is done again as a serial run does it.
BOOL retryWithoutWorkAhead(APIRET rc) { return rc == ERROR_DISK_FULL && Ahead != nullptr && Ahead->giveUp(); }

// Whether a code says that the file is not there (or the disc it is on).
BOOL sourceMissing(APIRET rc) {
  return rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND || rc == ERROR_NOT_READY;
}

// Waits until the source file is there and can be read. Only a missing file
// brings the prompt: one that is there but cannot be read (a directory, no
// permission, a link out of the medium) would bring it for ever. NO_ERROR, or
// the code why the file cannot be had; ERROR_NOT_READY when the prompt cannot
// be shown. *status gets the status of the file found.
APIRET awaitSource(PCSZ source, struct stat* status) {
  if (os2::fileLength(source, status) >= 0)
    return NO_ERROR;  // there and readable: the usual case, in one look
  FILESTATUS3 info;
  APIRET rc;
  while (sourceMissing(rc = DosQueryPathInfo(source, FIL_STANDARD, &info, sizeof info))) {
    if (InsMsg(MainWndFrame, "Insert disc in CDROM Drive") == MBID_ERROR) return ERROR_NOT_READY;
  }
  if (rc != NO_ERROR) return rc;
  // Whether a stream could be opened on it for reading.
  return os2::fileLength(source, status) >= 0 ? NO_ERROR : os2::apiretFromErrno(errno);
}

}  // namespace

ULONG progressPercent(ULONG bytesInstalled) {
  if (ProgressTotal == 0) return 0;
  return (ULONG)((unsigned long long)bytesInstalled * 100 / ProgressTotal);
}

LONG InstallFile(PVOID data, PVOID installDirectory) {
  PFILEENTRY entry = (PFILEENTRY)data;
  if (Ahead) Ahead->reached(entry);
  CHAR directory[PATH_SIZE], target[PATH_SIZE], source[PATH_SIZE];
  if (!entryPaths(entry, (PCSZ)installDirectory, directory, target, source)) {
    DebugMsg("Error %u: the paths of '%s' are too long\n", ERROR_FILENAME_EXCED_RANGE, entry->TargetName);
    return failFile(ERROR_FILENAME_EXCED_RANGE);
  }

  if (!DirExists(directory)) {
    postProgress(-1, newProgressText("Creating Directory %s", directory));
    APIRET rc = DosCreateDir(directory, nullptr);
    if (rc != NO_ERROR) {
      DebugMsg("Error %u during CreateDir(%s, NULL)\n", rc, directory);
      return failFile(rc);
    }
  }
  struct stat sourceStatus;
  if (APIRET rc = awaitSource(source, &sourceStatus); rc != NO_ERROR) {
    DebugMsg("Error %u reading '%s'\n", rc, source);
    return failFile(rc);
  }

  const ULONG percentBefore = progressPercent(BytesInstalled);
  postProgress((LONG)percentBefore, newProgressText("Installing %s", entry->TargetName));
  DebugMsg("Copy '%s' to '%s'\n", source, target);

  if (!Copy) {
    ULONG wait = entry->FileSize / kBytesPerWaitMs;
    DosSleep(wait < kMinimumWaitMs ? kMinimumWaitMs : wait);
    BytesInstalled += entry->FileSize;
  } else if (strchr(source, '_') != nullptr && Compression) {
    ULONG size = 0;
    // 0, or the OS/2 code when the target is not the whole expansion.
    APIRET rc = NO_ERROR;
    if (!Ahead) {
      rc = copyExpandResult(source, target, &size);
    } else if (!Ahead->takeExpansion(sourceStatus, &size)) {
      rc = Ahead->expandAtTurn(source, target, &size);
      if (retryWithoutWorkAhead(rc)) rc = Ahead->expandAtTurn(source, target, &size);
    }
    if (rc != NO_ERROR) {
      DebugMsg("Error %u during CopyExpand(%s, %s)\n", rc, source, target);
      return failFile(rc);
    }
    BytesInstalled += size;
  } else {
    APIRET rc = NO_ERROR;
    if (!Ahead || !Ahead->takeCopy(sourceStatus)) {
      rc = DosCopy(source, target, DCPY_EXISTING);
      if (retryWithoutWorkAhead(rc)) rc = DosCopy(source, target, DCPY_EXISTING);
    }
    if (rc != NO_ERROR) {
      DebugMsg("Error %u during DosCopy(%s, %s, %u)\n", rc, source, target, DCPY_EXISTING);
      return failFile(rc);
    }
    BytesInstalled += entry->FileSize;
  }

  // The same text again: only a new percentage changes what the dialog shows
  // (small files mostly leave it as it was, and then cost it no message).
  if (const ULONG percent = progressPercent(BytesInstalled); percent != percentBefore)
    postProgress((LONG)percent, newProgressText("Installing %s", entry->TargetName));
  return 1;
}

BOOL flushInstallation() {
  const APIRET rc = DosResetBuffer(FLUSH_ALL_FILES);
  if (rc == NO_ERROR) return TRUE;
  DebugMsg("Error %u during DosResetBuffer\n", rc);
  failFile(rc);
  return FALSE;
}

VOID stopWorkingAhead() {
  if (Ahead) Ahead->stop();
}

VOID InstallFilesTo(PVOID installDirectory) {
  WorkerQueue queue;
  DosWaitEventSem(StatusSem, SEM_INDEFINITE_WAIT);
  ProgressTotal = RequiredDiskSpace;
  if (ProgressTotal == 0) LstEnumerate(FileList, addFileSize, &ProgressTotal);
  PVOID stoppedAt;
  {
    std::vector<PFILEENTRY> entries;
    LstEnumerate(FileList, collectEntry, &entries);
    WorkAhead ahead(std::move(entries), (PCSZ)installDirectory);
    struct Using {  // also when the worker is killed
      explicit Using(WorkAhead* work) { Ahead = work; }
      ~Using() { Ahead = nullptr; }
    } using_(&ahead);
    stoppedAt = LstEnumerate(FileList, InstallFile, installDirectory);
  }
  // Installed means on the disk: the status dialog stays while the files get there.
  Success = stoppedAt == nullptr && flushInstallation();
  WinDismissDlg(StatusDlg, TRUE);
}
