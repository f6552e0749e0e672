// Desktop objects: the Vandrel folder and the program objects inside it.
#include <string>

#include "install/main.h"
#include "install/misc.h"

namespace {

// Creates the desktop folder and the program objects in it from Workplace Shell setup strings.
// AddFolder has to run first, because AddProgram names that folder's object ID as the location.
// CO_UPDATEIFEXISTS makes a repeated installation update an object that is already there.
constexpr size_t kSetupSize = 1024;
constexpr char kFolderId[] = "<WP_VNDFOLDER>";

BOOL given(PCSZ text) { return text != nullptr && text[0] != '\0'; }

}  // namespace

BOOL AddFolder(PCSZ title) {
  // Reading the error also resets it, so a code logged below comes from this creation and not from
  // an earlier call.
  WinGetLastError(hab);
  std::string setup = std::string("OBJECTID=") + kFolderId;
  if (WinCreateObject("WPFolder", title, setup.c_str(), "<WP_DESKTOP>", CO_UPDATEIFEXISTS)) {
    return TRUE;
  }
  DebugMsg("WinCreateObject(Folder) error: 0x%8.8x\n", WinGetLastError(hab));
  return FALSE;
}

BOOL AddProgram(PCSZ title, PCSZ program, PCSZ startupDir, PCSZ parameters) {
  // A full string reads EXENAME=C:\\OS2\\E.EXE;PROGTYPE=PM;STARTUPDIR=C:\\VNDRL;PARAMETERS=README;
  // the last two parts are left out when null or empty.
  std::string setup = std::string("EXENAME=") + program + ";PROGTYPE=PM";
  if (given(startupDir)) setup += std::string(";STARTUPDIR=") + startupDir;
  if (given(parameters)) setup += std::string(";PARAMETERS=") + parameters;
  // A setup string cut short would describe another program: create nothing then.
  if (setup.size() >= kSetupSize) {
    DebugMsg("WinCreateObject(Program) error: setup string too long\n");
    return FALSE;
  }
  WinGetLastError(hab);
  if (WinCreateObject("WPProgram", title, setup.c_str(), kFolderId, CO_UPDATEIFEXISTS)) return TRUE;
  DebugMsg("WinCreateObject(Program) error: 0x%8.8x\n", WinGetLastError(hab));
  return FALSE;
}
