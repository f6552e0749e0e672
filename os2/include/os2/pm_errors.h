// The errors of the window manager and the graphics, as WinGetLastError
// gives them (os2/win.h has it all).
#pragma once

#include "os2/os2def.h"

#define SEVERITY_NOERROR 0x0000
#define SEVERITY_WARNING 0x0004
#define SEVERITY_ERROR 0x0008
#define SEVERITY_SEVERE 0x000C
#define MAKEERRORID(sev, error) ((ERRORID)(((ULONG)(sev) << 16) | (USHORT)(error)))
// Errors of the window manager.
#define PMERR_INVALID_HWND 0x1001
#define PMERR_INVALID_HMQ 0x1002
#define PMERR_PARAMETER_OUT_OF_RANGE 0x1003
#define PMERR_INVALID_FLAG 0x1019
#define PMERR_RESOURCE_NOT_FOUND 0x101F
#define PMERR_NOT_IN_A_PM_SESSION 0x1031
#define PMERR_MSG_QUEUE_ALREADY_EXISTS 0x1032
#define PMERR_NO_MSG_QUEUE 0x1036
#define PMERR_INVALID_HPTR 0x101B
#define PMERR_INVALID_HPS 0x207F
#define PMERR_INVALID_PARAMETERS 0x1208

// Errors of the graphics.
#define PMERR_INV_HBITMAP 0x207B
#define PMERR_INV_LENGTH_OR_COUNT 0x2092
#define PMERR_INV_COLOR_ATTR 0x2018
#define PMERR_FONT_NOT_LOADED 0x203F
