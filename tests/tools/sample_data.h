// Inputs for the compressor's tests: random, repetitive, text and real files.
#pragma once

#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace lzss::testing {

inline std::vector<uint8_t> randomBytes(size_t size, uint32_t seed, int alphabet = 256) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> data(size);
  for (auto& b : data) b = static_cast<uint8_t>(rng() % alphabet);
  return data;
}

inline std::vector<uint8_t> repeated(const std::vector<uint8_t>& unit, size_t size) {
  std::vector<uint8_t> data(size);
  for (size_t i = 0; i < size; ++i) data[i] = unit[i % unit.size()];
  return data;
}

// English-like text: words drawn from a small vocabulary, lines of varying length.
inline std::vector<uint8_t> text(size_t size, uint32_t seed) {
  static const char* words[] = {"the",  "installer", "copies",  "every",  "file", "of",      "a", "section",
                                "into", "directory", "Vandrel", "window", "and",  "expands", "it"};
  std::mt19937 rng(seed);
  std::string text;
  while (text.size() < size) {
    text += words[rng() % std::size(words)];
    text += rng() % 11 == 0 ? "\r\n" : " ";
  }
  text.resize(size);
  return {text.begin(), text.end()};
}

// Up to `limit` bytes of a file of the host, empty when it cannot be read.
inline std::vector<uint8_t> hostFile(const std::string& path, size_t limit) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> data(limit);
  in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(limit));
  data.resize(static_cast<size_t>(in.gcount()));
  return data;
}

}  // namespace lzss::testing
