/*
 * Encodes a value for a single line of text and decodes it again, both directions sharing one test
 * for what reads as an escape, so that decoding gives back exactly what was encoded.
 */
#include "os2/storage/text_fields.h"

#include <cstdio>

namespace os2::storage {

namespace {

int hexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

bool isEscape(std::string_view text, size_t i) {
  // The length is tested before the digits are read, so a '%' among the last two characters is
  // plain text.
  return text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0;
}

}  // namespace

std::string encodeField(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    const auto ch = static_cast<unsigned char>(value[i]);
    // "%41" becomes "%2541", which decodes back to "%41"; "50% off" has no two hex digits after
    // its '%' and stays.
    if (ch == '\n' || ch == '\r' || ch == 0 || isEscape(value, i)) {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", ch);
      out += escaped;
    } else {
      out += value[i];
    }
  }
  return out;
}

std::string decodeField(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (isEscape(text, i)) {
      out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
      // Skips the two digits; the loop itself steps past the '%'.
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace os2::storage
