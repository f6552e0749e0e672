// The system's own icons: those of message boxes, as system pointers.
#pragma once

#include <cstdint>
#include <span>

#include "os2/win.h"

namespace os2::pm {

// The icon bitmap array of SPTR_ICONINFORMATION, SPTR_ICONQUESTION,
// SPTR_ICONERROR or SPTR_ICONWARNING; empty for any other value.
std::span<const uint8_t> systemIconFile(LONG sptr);

}  // namespace os2::pm
