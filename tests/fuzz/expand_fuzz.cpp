// Feeds arbitrary bytes to the installer's decoder, starting at a bit that
// the first byte chooses, and checks it against the plain bit-by-bit decoder:
// the same bytes, the same end (or the same missing end), and the input left
// right after the end token. The window is first filled with the same bytes
// in both, so every input is checked on its own.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../lzss/lzss_streams.h"
#include "lzss/decoder/bitio.h"
#include "lzss/decoder/lzss.h"

namespace {

const std::string& primingStream() {
  static const std::string stream = [] {
    TokenStream tokens;
    for (ULONG i = 0; i < LZSS_WINDOW_SIZE; ++i) tokens.literal(static_cast<uint8_t>(i * 131 + 17));
    return tokens.end().bytes();
  }();
  return stream;
}

uint32_t bitsAt(const std::string& bytes, size_t at, int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i, ++at)
    value = value << 1 | ((static_cast<uint8_t>(bytes[at / 8]) >> (7 - at % 8)) & 1);
  return value;
}

// Runs the installer's decoder over `bytes` from bit `skip`. When it ends
// where the plain decoder did (bit `after`), the next 8 bits, if the input
// has them, must be the ones that the bit file reads next.
EXPANDRESULT expand(const std::string& bytes, int skip, size_t after, std::string& out) {
  static char none[1];  // an empty stream still needs a buffer
  FILE* in = fmemopen(bytes.empty() ? none : const_cast<char*>(bytes.data()), bytes.size(), "rb");
  char* expanded = nullptr;
  size_t expandedSize = 0;
  FILE* sink = open_memstream(&expanded, &expandedSize);
  if (!in || !sink) std::abort();
  PBITFILE bits = openInputBitStream(in);
  if (!bits) std::abort();
  if (skip) InputBits(bits, skip);
  EXPANDRESULT result = expandStream(bits, sink);
  if (result.stop == EXPAND_DONE && after && after + 8 <= 8 * bytes.size() &&
      InputBits(bits, 8) != bitsAt(bytes, after, 8)) {
    std::abort();
  }
  CloseInputBitFile(bits);
  std::fclose(sink);
  out.assign(expanded, expandedSize);
  std::free(expanded);
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  int skip = size ? data[0] % 8 : 0;

  static const ReferenceDecoder primed = [] {
    ReferenceDecoder decoder;
    std::string ignored;
    decoder.decode(primingStream(), ignored);
    return decoder;
  }();
  ReferenceDecoder reference = primed;
  std::string ignored;
  if (expand(primingStream(), 0, 0, ignored).stop != EXPAND_DONE) std::abort();

  std::string expected;
  size_t after = reference.decode(bytes, expected, static_cast<size_t>(skip));
  std::string out;
  EXPANDRESULT result = expand(bytes, skip, after, out);
  if (out != expected || result.cbOutput != expected.size()) std::abort();
  if ((after != 0) != (result.stop == EXPAND_DONE)) std::abort();
  if (after == 0 && result.stop != EXPAND_TRUNCATED) std::abort();
  return 0;
}
