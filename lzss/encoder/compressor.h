// The compressor for the installer's compressed files: reads a byte stream
// and writes the token stream that the installer expands, ending with the
// end token and filled to a whole byte with zero bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace lzss {

struct CompressOptions {
  int searchDepth = 256;       // tree nodes looked at per position; only very repetitive data needs more
  size_t blockSize = 1 << 20;  // bytes parsed together
  int threads = 0;             // blocks parsed at the same time, 0 for one per core (at most 8);
                               // the output does not depend on it
};

// Reads into the buffer and returns the count read; 0 at the end; -1 on error.
using ReadFunction = std::function<long(uint8_t* buffer, size_t size)>;
// Takes the bytes; false on error.
using WriteFunction = std::function<bool(const uint8_t* data, size_t size)>;

// Compresses everything `read` gives. On failure returns false and says why in `error` (when given).
bool compress(const ReadFunction& read, const WriteFunction& write, std::string* error,
              const CompressOptions& options = {});

// Compresses one stream into another; the streams stay open.
bool compressStream(std::FILE* in, std::FILE* out, std::string* error, const CompressOptions& options = {});

// The compressed form of `data`; empty only when memory runs out.
std::vector<uint8_t> compressBytes(std::span<const uint8_t> data, const CompressOptions& options = {});

}  // namespace lzss
