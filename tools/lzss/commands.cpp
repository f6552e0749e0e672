#include "tools/lzss/commands.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "lzss/decoder/bitio.h"
#include "lzss/decoder/lzss.h"
#include "lzss/encoder/compressor.h"
#include "tools/common/output_file.h"
#include "tools/lzss/early_writeback.h"

namespace tools {

namespace {

using Input = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

// IN opened for reading; null, with the reason, when it cannot be, or when
// OUT names the same file (by any name or link): its replacement would take
// the input's place, as its direct writing would overwrite what is still to
// be read.
Input openInput(const std::string& in, const std::string& out, std::string* error) {
  Input stream(std::fopen(in.c_str(), "rb"), &std::fclose);
  if (stream == nullptr) {
    if (error != nullptr) *error = "cannot open " + in + ": " + std::strerror(errno);
    return stream;
  }
  struct stat input = {}, output = {};
  if (fstat(fileno(stream.get()), &input) == 0 && stat(out.c_str(), &output) == 0 &&
      input.st_dev == output.st_dev && input.st_ino == output.st_ino) {
    if (error != nullptr) *error = in + " and " + out + " are the same file";
    stream.reset();
  }
  return stream;
}

std::string describe(const EXPANDRESULT& result, const std::string& in, const std::string& out) {
  switch (result.stop) {
    case EXPAND_DONE:
      return "";
    case EXPAND_TRUNCATED:
      return in + ": truncated, or not a compressed file (no end of stream after " +
             std::to_string(result.cbOutput) + " bytes)";
    case EXPAND_READ_FAILED:
      return "cannot read " + in + " (error " + std::to_string(result.rc) + ")";
    case EXPAND_WRITE_FAILED:
      return "cannot write " + out + " (error " + std::to_string(result.rc) + ")";
    case EXPAND_NO_MEMORY:
      return "not enough memory";
    case EXPAND_WINDOW_UNKNOWN:  // only on a context told to forget its window, which this tool never does
      break;
  }
  return "unknown failure";
}

// An output that is flushed to the disk before it is put in place is written
// through a stream that starts the disk's writing early; others directly.
std::FILE* destination(const OutputFile& output, const EarlyWriteback& writeback) {
  return writeback.stream() ? writeback.stream() : output.stream();
}

// An OUT that did not exist has no content to lose to a power loss.
constexpr Durability kDurability = Durability::kWhenReplacing;

}  // namespace

bool compressFile(const std::string& in, const std::string& out, std::string* error) {
  const Input input = openInput(in, out, error);
  if (input == nullptr) return false;
  OutputFile output;
  bool ok = output.open(out, error, kDurability);
  if (ok) {
    EarlyWriteback writeback(output.flushes() ? output.stream() : nullptr);
    ok = lzss::compressStream(input.get(), destination(output, writeback), error);
  }
  return ok && output.commit(error);
}

bool expandFileTo(const std::string& in, const std::string& out, std::string* error) {
  Input input = openInput(in, out, error);
  if (input == nullptr) return false;
  OutputFile output;
  if (!output.open(out, error, kDurability)) return false;
  PBITFILE bits = openInputBitStream(input.release());  // owns the stream from here
  if (bits == nullptr) {
    if (error != nullptr) *error = "not enough memory";
    return false;
  }
  EXPANDRESULT result;
  {
    EarlyWriteback writeback(output.flushes() ? output.stream() : nullptr);
    result = expandStreamOverlapped(bits, destination(output, writeback));
  }
  CloseInputBitFile(bits);
  if (result.stop != EXPAND_DONE) {
    if (error != nullptr) *error = describe(result, in, out);
    return false;
  }
  return output.commit(error);
}

}  // namespace tools
