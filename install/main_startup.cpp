// Program start-up: the single-instance check, the debug switch and the main window's dialog loop.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "install/expansion_notice.h"
#include "install/main.h"
#include "install/misc.h"
#include "install/resource.h"

namespace {

// Bytes reserved per task-list entry when the switch list is read.
constexpr ULONG kSwitchEntryReserve = 196;

// TRUE when another copy of the installer owns a task-list entry; that copy is brought forward.
// Sets *failed when the list cannot be read for lack of memory.
BOOL switchToRunningCopy(BOOL* failed) {
  *failed = FALSE;
  USHORT count = (USHORT)WinQuerySwitchList(hab, nullptr, 0);
  if (count == 0) return FALSE;
  ULONG size = count * kSwitchEntryReserve + sizeof(ULONG);
  std::unique_ptr<SWBLOCK, decltype(&std::free)> block(static_cast<PSWBLOCK>(std::calloc(1, size)),
                                                       &std::free);
  if (block == nullptr) {
    InsMsg(HWND_DESKTOP, "Memory allocation error!");
    *failed = TRUE;
    return FALSE;
  }
  WinQuerySwitchList(hab, block.get(), size);
  // Never read past the buffer, whatever count the list reports.
  ULONG entries = block->cswentry;
  ULONG room = (size - sizeof(ULONG)) / sizeof(SWENTRY);
  if (entries > room) entries = room;
  BOOL found = FALSE;
  for (ULONG i = 0; i < entries && !found; i++) {
    const SWENTRY& entry = block->aswentry[i];
    if (strncmp(entry.swctl.szSwtitle, SWITCH_TITLE, sizeof entry.swctl.szSwtitle) == 0) {
      WinSwitchToProgram(entry.hswitch);
      found = TRUE;
    }
  }
  return found;
}

}  // namespace

BOOL debugSwitchGiven(int argc, char* argv[]) {
  if (argc < 2 || argv[1] == nullptr) return FALSE;
  PCSZ arg = argv[1];
  BOOL marker = strpbrk(arg, "/-") != nullptr;
  BOOL letter = strpbrk(arg, "dD") != nullptr;
  return marker && letter;
}

int installerMain(int argc, char* argv[]) {
  useExpansionErrorBox();
  Copy = TRUE;
  Compression = TRUE;
  hab = WinInitialize(0);
  if (hab == NULLHANDLE) return 1;

  BOOL failed = FALSE;
  BOOL running = switchToRunningCopy(&failed);
  if (running || failed) {
    WinTerminate(hab);
    return failed ? 1 : 0;
  }

  if (argc >= 2) Debug = debugSwitchGiven(argc, argv);
  DebugMsg("Vandrel for OS/2 Installaion - Version %s\n\n", INSTALLER_VERSION);

  HMQ hmq = WinCreateMsgQueue(hab, 0);
  if (hmq == NULLHANDLE) {
    WinTerminate(hab);
    return 1;
  }
  Arrow = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
  Wait = WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE);

  WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, MainDlgProc, NULLHANDLE, IDD_MAIN, nullptr);

  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return 0;
}
