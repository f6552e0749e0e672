#include "install/misc.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "os2/crt.h"
#include "os2/dos.h"
#include "os2/gpi.h"
#include "os2/win.h"

namespace {

// The stream of setup.log. Either thread may write the first record, so the
// open is guarded; a failed open is tried again by the next record. An older
// log is emptied in place, and a read-only one drops the records and stays,
// as OS/2's fopen has it; a link named setup.log is replaced, not followed,
// and anything else but a file there drops the records.
std::atomic<FILE*> DebugFile{nullptr};
std::mutex DebugOpenLock;

FILE* debugFile(const char* mode) {
  FILE* file = DebugFile.load(std::memory_order_acquire);
  if (file) return file;
  std::lock_guard guard(DebugOpenLock);
  file = DebugFile.load(std::memory_order_relaxed);
  if (!file) {
    file = os2::openLog("setup.log", mode);
    DebugFile.store(file, std::memory_order_release);
  }
  return file;
}

// Takes at most 16 bytes: their hexadecimal fills columns 0 to 47, and the characters start at
// column 53.
void writeDumpLine(FILE* file, const UCHAR* bytes, size_t count) {
  char line[512];
  std::memset(line, ' ', sizeof line);
  for (size_t i = 0; i < count; ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%2.2x ", bytes[i]);
    std::memcpy(line + 3 * i, hex, 3);
    // The top bit is ignored in the test, so 0x8A (0x0A without it) becomes a dot while 0xE4 is
    // written as it is.
    line[53 + i] = (bytes[i] & 0x7F) < 32 ? '.' : static_cast<char>(bytes[i]);
  }
  line[53 + count] = '\0';
  std::fprintf(file, "%s\n", line);
}

}  // namespace

void DebugMsg(PCSZ format, ...) {
  if (!Debug) return;
  FILE* file = debugFile("w");
  if (!file) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(file, format, args);
  va_end(args);
  std::fflush(file);
}

int HexDump(const void* bytes, USHORT count, PCSZ format, ...) {
  if (!Debug) return 0;
  FILE* file = debugFile("wb");
  if (!file) return 1;
  // Without data not even the header is written; the log has been opened by then, so a failed open
  // still gives 1.
  if (!bytes || count == 0) return 0;
  char header[128];
  va_list args;
  va_start(args, format);
  std::vsnprintf(header, sizeof header, format, args);
  va_end(args);
  std::fprintf(file, "%s\n", header);
  const auto* data = static_cast<const UCHAR*>(bytes);
  // A count of 20 gives lines of 16 and 4 bytes. The offset is wider than USHORT, which would wrap
  // to 0 after 65520 and never end.
  for (size_t offset = 0; offset < count; offset += 16) {
    writeDumpLine(file, data + offset, count - offset < 16 ? count - offset : 16);
  }
  std::fprintf(file, "\n");
  std::fflush(file);
  return 0;
}

ULONG SetDialogIcon(HWND frame, HMODULE module, ULONG id) {
  HPOINTER icon = NULLHANDLE;
  if (id != 0) {
    icon = WinLoadPointer(HWND_DESKTOP, module, id);
    // Returning before any message is sent leaves the frame with its present icon.
    if (icon == NULLHANDLE) return ERROR_INVALID_PARAMETER;
  }
  WinSendMsg(frame, WM_SETICON, MPFROMLONG(icon), MPVOID);
  WinSendMsg(frame, WM_UPDATEFRAME, MPVOID, MPVOID);
  return 0;
}

BOOL CenterWinInParent(HWND window) { return CenterWinInWin(window, WinQueryWindow(window, QW_PARENT)); }

BOOL CenterWinInWin(HWND window, HWND reference) {
  SWP ref{};
  WinQueryWindowPos(reference, &ref);
  SWP own{};
  WinQueryWindowPos(window, &own);
  // With ref.x 100, ref.cx 640 and own.cx 200 this gives 100 + 220 = 320; a window wider than the
  // reference starts to the left of it.
  auto x = static_cast<SHORT>(static_cast<SHORT>(ref.x) + (static_cast<SHORT>(ref.cx) - own.cx) / 2);
  auto y = static_cast<SHORT>(static_cast<SHORT>(ref.y) + (static_cast<SHORT>(ref.cy) - own.cy) / 2);
  return WinSetWindowPos(window, HWND_TOP, x, y, 0, 0, SWP_MOVE);
}

BOOL CenterWinInRect(HWND window, RECTL rectangle) {
  LONG centreX = rectangle.xLeft + (rectangle.xRight - rectangle.xLeft) / 2;
  LONG centreY = rectangle.yBottom + (rectangle.yTop - rectangle.yBottom) / 2;
  SWP own{};
  WinQueryWindowPos(window, &own);
  // The rectangle must be in the coordinates of the window's parent. From 100 to 500, a window 200
  // wide lands at 300 - 100 - 5 = 195.
  return WinSetWindowPos(window, HWND_TOP, centreX - own.cx / 2 - 5, centreY - own.cy / 2, 0, 0, SWP_MOVE);
}

BOOL QueryFontMetrics(HWND window, PSHORT emInc, PSHORT maxBaselineExt, PSHORT maxDescender) {
  HPS ps = WinGetPS(window);
  FONTMETRICS metrics{};
  GpiQueryFontMetrics(ps, sizeof metrics, &metrics);
  *emInc = static_cast<SHORT>(metrics.lEmInc);
  *maxBaselineExt = static_cast<SHORT>(metrics.lMaxBaselineExt);
  *maxDescender = static_cast<SHORT>(metrics.lMaxDescender);
  return WinReleasePS(ps);
}

void SwapAny(const void* source, void* destination, USHORT length) {
  if (length > 4) return;
  UCHAR value[4];
  // Copied first, so that writing the destination cannot spoil a source at the same address.
  std::memcpy(value, source, length);
  auto* target = static_cast<UCHAR*>(destination);
  // Each pass sets two mirrored bytes; with 3 bytes, the second pass writes the middle one onto
  // itself.
  for (USHORT i = 0; i < (length + 1) / 2; ++i) {
    target[i] = value[length - 1 - i];
    target[length - 1 - i] = value[i];
  }
}

void GetCurrentDir(ULONG drive, PSZ buffer) {
  if (drive == 0) {
    ULONG logical;
    DosQueryCurrentDisk(&drive, &logical);
  }
  // Drives count from 1, so 3 gives 64 + 3, the letter C.
  std::snprintf(buffer, 4, "%c:\\", static_cast<char>(64 + drive));
  // A drive that cannot be queried gives its root.
  BYTE directory[CCHMAXPATH] = "";
  ULONG length = sizeof directory;
  if (DosQueryCurrentDir(drive, directory, &length) != NO_ERROR) directory[0] = '\0';
  // Bounds the text to CCHMAXPATH - 1 characters, so that the append stays within the caller's
  // buffer.
  directory[CCHMAXPATH - 1] = '\0';
  std::strcat(buffer, reinterpret_cast<const char*>(directory));
}

BOOL DirExists(PCSZ path) {
  FILESTATUS3 status;
  APIRET rc = DosQueryPathInfo(path, FIL_STANDARD, &status, sizeof status);
  DebugMsg("DosQueryPathInfo('%s') = %u\n", path, static_cast<unsigned>(rc));
  // Any error counts as absent, not just a missing path; InstallFile then tries to create the
  // directory.
  return rc == NO_ERROR ? TRUE : FALSE;
}

LONG GetFileSize(PCSZ path) {
  // As a stream opened for reading would tell it, in two calls.
  long length = os2::fileLength(path);
  // An empty file gives 0 as well; awaitSource calls os2::fileLength itself to tell the two apart.
  return length < 0 ? 0 : static_cast<LONG>(length);
}

ULONG InsMsg(HWND owner, PCSZ format, ...) {
  // A text of any length is shown whole: one that does not fit the local buffer gets one of its size.
  char local[512];
  va_list args;
  va_start(args, format);
  va_list again;
  // The first formatting uses up args, so a second pass needs its own copy.
  va_copy(again, args);
  int length = std::vsnprintf(local, sizeof local, format, args);
  va_end(args);
  std::unique_ptr<char, decltype(&std::free)> large(nullptr, &std::free);
  // The length excludes the zero: 511 characters fit, 512 need the larger buffer. If that cannot
  // be allocated, the first 511 are shown.
  if (length >= static_cast<int>(sizeof local)) {
    large.reset(static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1)));
    if (large) std::vsnprintf(large.get(), static_cast<size_t>(length) + 1, format, again);
  }
  va_end(again);
  if (length < 0) local[0] = '\0';
  return WinMessageBox(HWND_DESKTOP, owner, large ? large.get() : local, "Information...", 0,
                       MB_OK | MB_NOICON | MB_APPLMODAL);
}
