#include "install/expansion_notice.h"

#include "install/misc.h"
#include "lzss/decoder/bitio.h"
#include "os2/win.h"

namespace {

void showSevereError(PCSZ /*text*/) { InsMsg(HWND_DESKTOP, "Severe file expansion error!"); }

}  // namespace

void useExpansionErrorBox() { SetFatalErrorNotice(showSevereError); }
