// The decoder's window, which every expansion of the process carries on from
// where the one before left it (lzss/format.h), read and set through the
// decoder itself: a stream of matches that each copy a window byte onto
// itself gives the window's bytes and leaves it as it was, and a stream of
// 16384 literals sets it. A caller that expands files out of their turn uses
// them to put the window back to where a serial run has it.
#pragma once

#include <array>
#include <cstddef>

#include "lzss/format.h"
#include "os2/os2def.h"

// The window's bytes from index 1 on, index 0 last: the order in which a file writes them.
using ExpansionWindow = std::array<UCHAR, LZSS_WINDOW_SIZE>;

// Both false when the decoder could not run (no memory). No other expansion may run meanwhile.
bool readExpansionWindow(ExpansionWindow& window);
bool setExpansionWindow(const ExpansionWindow& window);

// Follows the window through the output of one expansion: after `bytes` of
// its output, in order, the window holds what `window` says.
void followExpansion(ExpansionWindow& window, unsigned long long offset, const UCHAR* bytes, size_t count);
