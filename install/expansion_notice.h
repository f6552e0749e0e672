// What the installer shows when an expansion cannot go on: the decoder ends
// the process with status 1 after the notice set here.
#pragma once

// Makes a fatal expansion error show "Severe file expansion error!" in a
// message box owned by the desktop, on the thread that expands, before the
// process ends.
void useExpansionErrorBox();
