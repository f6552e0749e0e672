/*
 * Compresses a stream of any length in blocks, using one buffer that slides over the input. Each
 * round fills the buffer, lets the parser code the new bytes with matches from the finder, writes
 * the result, and moves the tail to the front as history. Offsets given to finder and parser are
 * absolute, with base naming that of buffer[0]. The stream and memory versions only supply the
 * read and write callbacks.
 */
#include "tools/encoder/compressor.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "tools/encoder/bit_writer.h"
#include "tools/encoder/format.h"
#include "tools/encoder/match_finder.h"
#include "tools/encoder/optimal_parser.h"

namespace lzss {

namespace {

constexpr size_t kPadding = 8;  // MatchFinder compares 8 bytes at a time

// Keeps the window's worth of bytes already coded in front of each new block.
bool CompressBlocks(const ReadFunction& read, const WriteFunction& write, std::string& error,
                    const CompressOptions& options) {
  const size_t history = kMaxDistance;
  const size_t blockSize = options.blockSize > 0 ? options.blockSize : 1;
  std::vector<uint8_t> buffer(history + blockSize + kPadding, 0);
  std::vector<uint8_t> out;
  // A literal takes 9 bits for 8, so a block of 65536 literals needs 8192 bytes more.
  out.reserve(blockSize + blockSize / 8 + 16);
  BitWriter bits(out);
  MatchFinder finder(options.chainDepth > 0 ? options.chainDepth : 1);
  OptimalParser parser;

  uint64_t base = 0;  // offset of buffer[0]
  size_t held = 0;    // bytes of buffer in use
  for (;;) {
    size_t filled = held;
    // A read may return fewer bytes than asked for, so only a return of 0 counts as the end of the
    // input.
    while (filled < history + blockSize) {
      long got = read(buffer.data() + filled, history + blockSize - filled);
      if (got < 0) {
        error = "read error";
        return false;
      }
      if (got == 0) break;
      filled += static_cast<size_t>(got);
    }
    // Input that ends just as the buffer fills is not seen as ended yet: the next round reads
    // nothing, codes an empty block and adds the end token.
    const bool last = filled < history + blockSize;
    const uint64_t begin = base + held;
    const uint64_t end = base + filled;
    std::memset(buffer.data() + filled, 0, kPadding);
    finder.SetData(buffer.data(), base, end);
    parser.CodeBlock(finder, buffer.data(), base, begin, end, bits);
    if (last) {
      // The end token is all zero bits: a 0 flag, then position 0.
      bits.Put(0, kEndCost);
      bits.Finish();
    }
    if (!out.empty() && !write(out.data(), out.size())) {
      error = "write error";
      return false;
    }
    out.clear();
    if (last) return true;
    const size_t keep = filled < history ? filled : history;
    std::memmove(buffer.data(), buffer.data() + filled - keep, keep);
    // base moves on by the bytes dropped, so kept bytes retain their absolute offsets. With
    // 65536-byte blocks it grows by 65536 a round.
    base += filled - keep;
    held = keep;
  }
}

}  // namespace

bool Compress(const ReadFunction& read, const WriteFunction& write, std::string& error,
              const CompressOptions& options) {
  try {
    return CompressBlocks(read, write, error, options);
  } catch (const std::bad_alloc&) {
    error = "out of memory";
    return false;
  }
}

bool CompressStream(std::FILE* in, std::FILE* out, std::string& error, const CompressOptions& options) {
  ReadFunction read = [in](uint8_t* buffer, size_t size) -> long {
    size_t got = std::fread(buffer, 1, size, in);
    // Bytes read before an error are still passed on; the error is reported by a call that yields
    // none.
    if (got == 0 && std::ferror(in)) return -1;
    return static_cast<long>(got);
  };
  WriteFunction write = [out](const uint8_t* data, size_t size) {
    return std::fwrite(data, 1, size, out) == size;
  };
  if (!Compress(read, write, error, options)) {
    if (std::ferror(in) || std::ferror(out)) error = std::strerror(errno);
    return false;
  }
  // Data may still sit in the stdio buffer, so a full disk may show only here.
  if (std::fflush(out) != 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

std::vector<uint8_t> CompressBytes(std::span<const uint8_t> data, const CompressOptions& options) {
  std::vector<uint8_t> result;
  size_t taken = 0;
  ReadFunction read = [&](uint8_t* buffer, size_t size) -> long {
    size_t n = std::min(size, data.size() - taken);
    if (n > 0) std::memcpy(buffer, data.data() + taken, n);
    taken += n;
    return static_cast<long>(n);
  };
  WriteFunction write = [&](const uint8_t* bytes, size_t size) {
    result.insert(result.end(), bytes, bytes + size);
    return true;
  };
  std::string error;
  try {
    // A failure leaves no partial output. Empty input still yields an end token, so an empty
    // result means failure.
    if (!Compress(read, write, error, options)) result.clear();
  } catch (const std::bad_alloc&) {
    result.clear();
  }
  return result;
}

}  // namespace lzss
