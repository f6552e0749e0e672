// A small distribution medium written by a test: setup.ini and its files.
#pragma once

#include <string>

class Medium {
 public:
  explicit Medium(std::string hostDirectory);

  const std::string& host() const { return host_; }
  // Writes a file of the medium (relative path with '/').
  void Put(const std::string& name, const std::string& bytes) const;
  // Stores `bytes` compressed by the vendor's compressor under `name`; false when it fails.
  bool PutCompressed(const std::string& name, const std::string& bytes) const;
  void Script(const std::string& text) const { Put("setup.ini", text); }

 private:
  std::string host_;
};

// Reads a host file whole; empty when it cannot be read.
std::string ReadHost(const std::string& path);
// Bytes that compress well: lines of text.
std::string SampleText(int lines, const std::string& word);
