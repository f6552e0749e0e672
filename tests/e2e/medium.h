// A small distribution medium written by a test: setup.ini and its files.
#pragma once

#include <string>

class Medium {
 public:
  explicit Medium(std::string hostDirectory);

  const std::string& host() const { return host_; }
  // Writes a file of the medium (relative path with '/').
  void put(const std::string& name, const std::string& bytes) const;
  // Stores `bytes` compressed by the vendor's compressor under `name`; false when it fails.
  bool putCompressed(const std::string& name, const std::string& bytes) const;
  void script(const std::string& text) const { put("setup.ini", text); }

 private:
  std::string host_;
};

// Reads a host file whole; empty when it cannot be read.
std::string readHost(const std::string& path);
// Bytes that compress well: lines of text.
std::string sampleText(int lines, const std::string& word);
