// Little-endian reads from a byte range, checked: a read past the end sets
// the reader's failed flag and gives 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace os2::gpi {

class ByteReader {
 public:
  ByteReader(std::span<const uint8_t> data, size_t offset) : data_(data), offset_(offset) {}

  uint8_t u8() { return static_cast<uint8_t>(take(1)); }
  uint16_t u16() { return static_cast<uint16_t>(take(2)); }
  uint32_t u32() { return static_cast<uint32_t>(take(4)); }
  void skip(size_t n) {
    if (!has(n))
      failed_ = true;
    else
      offset_ += n;
  }

  bool has(size_t n) const { return offset_ <= data_.size() && data_.size() - offset_ >= n; }
  size_t offset() const { return offset_; }
  bool failed() const { return failed_; }

 private:
  uint64_t take(size_t n) {
    if (!has(n)) {
      failed_ = true;
      return 0;
    }
    uint64_t value = 0;
    for (size_t i = 0; i < n; ++i) value |= uint64_t{data_[offset_ + i]} << (8 * i);
    offset_ += n;
    return value;
  }

  std::span<const uint8_t> data_;
  size_t offset_;
  bool failed_ = false;
};

}  // namespace os2::gpi
