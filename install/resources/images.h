// The bytes of the icon and bitmap files, embedded at build time.
#pragma once

#include "os2/os2def.h"

extern const unsigned char kAppIconBytes[];
extern const ULONG kAppIconSize;
extern const unsigned char kLogoBytes[];
extern const ULONG kLogoSize;
extern const unsigned char kAboutLogoBytes[];
extern const ULONG kAboutLogoSize;
