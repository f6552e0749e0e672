#include "install/expansion_notice.h"

#include "install/main.h"
#include "install/misc.h"
#include "lzss/decoder/bitio.h"
#include "os2/win.h"

namespace {

// Nothing made ahead of the failing file is left behind.
void showSevereError(PCSZ /*text*/) {
  stopWorkingAhead();
  InsMsg(HWND_DESKTOP, "Severe file expansion error!");
}

}  // namespace

void useExpansionErrorBox() { setFatalErrorNotice(showSevereError); }
