// The installer's debug log and the small window, file-system and message-box
// routines that its windows and workers share.
#pragma once

#include "os2/os2def.h"

// Non-zero while records go to the log; owned by the main module.
extern BOOL Debug;

// Appends a printf-style record to "setup.log" in the current directory while
// Debug is set. The first record of a run creates or truncates the file (text
// mode: "\n" is stored as CR LF); every record is flushed. Records are
// dropped while the file cannot be created.
void DebugMsg(PCSZ format, ...) __attribute__((format(printf, 1, 2)));

// Writes a header line, a line of hexadecimal and characters per 16 bytes,
// and an empty line to the log. Returns 1 when the log cannot be opened,
// else 0. The formatted header holds at most 127 characters.
int HexDump(const void* bytes, USHORT count, PCSZ format, ...) __attribute__((format(printf, 3, 4)));

// Gives a frame the pointer resource `id` of `module` as icon (0 removes it);
// 87 when the pointer cannot be loaded, else 0.
ULONG SetDialogIcon(HWND frame, HMODULE module, ULONG id);

// Moves a window, unsized, so that it is centred over its parent, over
// another window, or 5 units left of the centre of a rectangle. The result is
// that of WinSetWindowPos.
BOOL CenterWinInParent(HWND window);
BOOL CenterWinInWin(HWND window, HWND reference);
BOOL CenterWinInRect(HWND window, RECTL rectangle);

// The em increment, maximum baseline extent and maximum descender of the
// window's font; the result is that of WinReleasePS.
BOOL QueryFontMetrics(HWND window, PSHORT emInc, PSHORT maxBaselineExt, PSHORT maxDescender);

// Reverses the byte order of a value of up to 4 bytes; source and
// destination may be the same. Longer values are left alone.
void SwapAny(const void* source, void* destination, USHORT length);

// "X:\" and the current directory of a drive (0: the current drive), with no
// trailing backslash but at the root. The buffer holds 3 + CCHMAXPATH bytes.
void GetCurrentDir(ULONG drive, PSZ buffer);

// TRUE when the path (a file or a directory) exists; each query is logged.
BOOL DirExists(PCSZ path);

// The length of a file in bytes; 0 when it cannot be opened.
LONG GetFileSize(PCSZ path);

// Shows the formatted text in a box titled "Information..." with an OK
// button, and returns the reply (MBID_ERROR when it cannot be shown).
ULONG InsMsg(HWND owner, PCSZ format, ...) __attribute__((format(printf, 2, 3)));
