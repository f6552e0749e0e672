// The installed software on the desktop: an object that the desktop keeps
// while installations are recorded in the prefix, and its window, which
// lists them and verifies or removes one.
#pragma once

// Makes the object (or drops it when nothing is recorded), registers its
// window with the shell and follows the records from now on: the object
// comes with the first record and goes with the last. Before WinInitialize.
void startInstalledSoftware();
