// The path splitting behind SplitPath, with a result code for its callers.
#pragma once

#include <memory>
#include <new>

#include "os2/os2def.h"

namespace pmlib {

// A scratch buffer of `size` bytes that frees itself; null when no memory
// can be had (the path calls answer 8 then, as they always have).
using PathBuffer = std::unique_ptr<char[]>;
inline PathBuffer pathBuffer(size_t size) { return PathBuffer(new (std::nothrow) char[size]); }

// Fills drive, directory and name (name may be null), each output holding
// size bytes. 0; 87 for no path; 206 when the path or a result does not fit;
// 8 when no memory can be had. Nothing is written unless the result is 0.
ULONG splitPath(PCSZ path, ULONG& drive, char* directory, char* name, ULONG size);

}  // namespace pmlib
