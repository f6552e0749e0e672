#include "lzss/encoder/compressor.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>

#include "lzss/encoder/bit_writer.h"
#include "lzss/encoder/format.h"
#include "lzss/encoder/match_finder.h"
#include "lzss/encoder/optimal_parser.h"

namespace lzss {

namespace {

constexpr size_t kPadding = 8;                     // MatchFinder compares 8 bytes at a time
constexpr size_t kMaxBlockSize = size_t{1} << 28;  // keeps MatchFinder's positions within 32 bits
constexpr size_t kFirstRead = 64 << 10;            // the buffer's first size; it doubles from there

// One block's parse. Each block starts its trees afresh from the window's
// worth of bytes in front of it, so blocks can be parsed in any order, at
// the same time, and the output is the same however many threads there are.
struct BlockWorker {
  explicit BlockWorker(int searchDepth) : finder(searchDepth) {}

  // Runs on a thread of its own, so no exception may leave it.
  void parse(const uint8_t* data, uint64_t base, uint64_t begin, uint64_t end) {
    uint64_t warmUp = begin - base > kMaxDistance ? begin - kMaxDistance : base;
    try {
      finder.reset(warmUp);
      finder.setData(data, base, end);
      parser.parseBlock(finder, data, base, begin, end, tokens);
      // Coded here too, so that the thread that puts the blocks together only appends bits.
      bits.clear();
      BitWriter writer(bits);
      emitTokens(tokens, writer);
      bitCount = writer.bitCount();
      writer.finish();
    } catch (const std::bad_alloc&) {
      outOfMemory = true;
    }
  }

  MatchFinder finder;
  OptimalParser parser;
  std::vector<Token> tokens;
  std::vector<uint8_t> bits;  // the block's tokens as a bit stream of bitCount bits
  uint64_t bitCount = 0;
  bool outOfMemory = false;
};

// Parses the blocks of [begin, end) on up to workers.size() threads.
void parseBlocks(std::vector<BlockWorker>& workers, const uint8_t* data, uint64_t base, uint64_t begin,
                 uint64_t end, size_t blockSize) {
  std::vector<std::thread> threads;
  threads.reserve(workers.size());  // so that adding a running thread cannot throw
  for (size_t k = 0; k < workers.size(); ++k) {
    uint64_t from = begin + k * blockSize;
    uint64_t to = std::min<uint64_t>(from + blockSize, end);
    workers[k].tokens.clear();
    workers[k].bitCount = 0;
    if (from >= to) continue;
    auto run = [&workers, k, data, base, from, to] { workers[k].parse(data, base, from, to); };
    try {
      if (k + 1 < workers.size() && to < end)
        threads.emplace_back(run);
      else
        run();
    } catch (const std::system_error&) {
      run();  // no thread to be had: parse it here
    }
  }
  for (auto& thread : threads) thread.join();
  for (const auto& worker : workers) {
    if (worker.outOfMemory) throw std::bad_alloc();
  }
}

size_t threadCount(int wanted) {
  if (wanted > 0) return static_cast<size_t>(std::min(wanted, 64));
  return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
}

bool fail(std::string* error, const char* message) {
  if (error != nullptr) *error = message;
  return false;
}

bool compressBlocks(const ReadFunction& read, const WriteFunction& write, std::string* error,
                    const CompressOptions& options) {
  const size_t history = kMaxDistance;
  const size_t blockSize = std::clamp<size_t>(options.blockSize, 1, kMaxBlockSize);
  const size_t segment = blockSize * threadCount(options.threads);
  // Both grow with the input, so a small file costs little: the buffer up to
  // the history and one segment, the workers up to one per block of a segment.
  std::vector<uint8_t> buffer;
  std::vector<BlockWorker> workers;
  std::vector<uint8_t> out;
  BitWriter bits(out);

  uint64_t base = 0;  // offset of buffer[0]
  size_t held = 0;    // bytes of buffer in use: the history in front of the next segment
  for (;;) {
    size_t filled = held;
    while (filled < held + segment) {
      size_t room = std::min(held + segment, std::max(2 * filled, kFirstRead));
      if (buffer.size() < room + kPadding) buffer.resize(room + kPadding);
      long got = read(buffer.data() + filled, room - filled);
      if (got < 0) {
        return fail(error, "read error");
      }
      if (got == 0) break;
      filled += static_cast<size_t>(got);
    }
    const bool last = filled < held + segment;
    std::memset(buffer.data() + filled, 0, kPadding);
    const size_t blocks = (filled - held + blockSize - 1) / blockSize;
    while (workers.size() < blocks) workers.emplace_back(std::max(options.searchDepth, 1));
    parseBlocks(workers, buffer.data(), base, base + held, base + filled, blockSize);
    for (const auto& worker : workers) bits.append(worker.bits, worker.bitCount);
    if (last) {
      bits.put(0, kEndCost);
      bits.finish();
    }
    if (!out.empty() && !write(out.data(), out.size())) {
      return fail(error, "write error");
    }
    out.clear();
    if (last) return true;
    const size_t keep = std::min(filled, history);
    std::memmove(buffer.data(), buffer.data() + filled - keep, keep);
    base += filled - keep;
    held = keep;
  }
}

}  // namespace

bool compress(const ReadFunction& read, const WriteFunction& write, std::string* error,
              const CompressOptions& options) {
  try {
    return compressBlocks(read, write, error, options);
  } catch (const std::bad_alloc&) {
    return fail(error, "out of memory");
  }
}

bool compressStream(std::FILE* in, std::FILE* out, std::string* error, const CompressOptions& options) {
  ReadFunction read = [in](uint8_t* buffer, size_t size) -> long {
    size_t got = std::fread(buffer, 1, size, in);
    if (got == 0 && std::ferror(in)) return -1;
    return static_cast<long>(got);
  };
  WriteFunction write = [out](const uint8_t* data, size_t size) {
    return std::fwrite(data, 1, size, out) == size;
  };
  if (!compress(read, write, error, options)) {
    if (std::ferror(in) || std::ferror(out)) return fail(error, std::strerror(errno));
  }
  if (std::fflush(out) != 0) {
    return fail(error, std::strerror(errno));
  }
  return true;
}

std::vector<uint8_t> compressBytes(std::span<const uint8_t> data, const CompressOptions& options) {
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
  try {
    if (!compress(read, write, nullptr, options)) result.clear();
  } catch (const std::bad_alloc&) {
    result.clear();
  }
  return result;
}

}  // namespace lzss
