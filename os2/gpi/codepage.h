// Code page 437, the code page of the installer's texts, to Unicode. Control
// bytes below 0x20 are drawn as blanks.
#pragma once

#include <cstdint>

namespace os2::gpi {

char32_t unicodeFromCp437(unsigned char ch);

}  // namespace os2::gpi
