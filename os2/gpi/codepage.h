// Code page 437, the code page of the installer's texts, to Unicode.
#pragma once

#include <cstdint>

namespace os2::gpi {

char32_t unicodeFromCp437(unsigned char ch);

}  // namespace os2::gpi
