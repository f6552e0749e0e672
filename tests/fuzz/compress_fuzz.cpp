// Compresses arbitrary bytes, with a block size taken from the input so that
// block ends fall anywhere, and checks that the installer's decoder gives
// them back exactly and finds nothing after the end token.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lzss/decoder/bitio.h"
#include "lzss/decoder/lzss.h"
#include "lzss/encoder/compressor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lzss::CompressOptions options;
  options.threads = 1;
  if (size > 0) options.blockSize = 256 + data[0] * 16u;
  std::vector<uint8_t> packed = lzss::compressBytes({data, size}, options);
  if (packed.empty()) std::abort();

  std::FILE* in = fmemopen(packed.data(), packed.size(), "rb");
  char* expanded = nullptr;
  size_t expandedSize = 0;
  std::FILE* out = open_memstream(&expanded, &expandedSize);
  if (in == nullptr || out == nullptr) std::abort();
  PBITFILE bits = openInputBitStream(in);
  if (bits == nullptr) std::abort();
  EXPANDRESULT result = expandStream(bits, out);
  CloseInputBitFile(bits);
  std::fclose(out);
  bool same = result.stop == EXPAND_DONE && expandedSize == size &&
              (size == 0 || std::memcmp(expanded, data, size) == 0);
  std::free(expanded);
  if (!same) std::abort();
  return 0;
}
