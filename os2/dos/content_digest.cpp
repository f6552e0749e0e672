// SHA-256 through nettle (linked statically where its archive is there): its
// x86 build uses the processor's SHA instructions where they exist.
#include "os2/dos/content_digest.h"

#include <nettle/sha2.h>
#include <unistd.h>

#include <algorithm>

namespace os2::dos {

struct ContentDigest::State {
  sha256_ctx context;
};

ContentDigest::ContentDigest() : state_(new State) { sha256_init(&state_->context); }

ContentDigest::~ContentDigest() { delete state_; }

void ContentDigest::add(const void* bytes, size_t count) {
  sha256_update(&state_->context, count, static_cast<const uint8_t*>(bytes));
}

std::string ContentDigest::hex() {
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&state_->context, sizeof digest, digest);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t byte : digest) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

bool digestOfDescriptor(int fd, std::string* sha256, long long size) {
  // Read in pieces, not mapped: a file cut short meanwhile gives a short read, never a fault.
  constexpr size_t kPiece = 64 * 1024;
  char buffer[kPiece];
  ContentDigest digest;
  for (off_t at = 0; size < 0 || at < size;) {
    const size_t wanted = size < 0 ? kPiece : size_t(std::min<long long>(kPiece, size - at));
    ssize_t got = pread(fd, buffer, wanted, at);
    if (got < 0) return false;
    if (got == 0) break;
    digest.add(buffer, size_t(got));
    at += got;
  }
  *sha256 = digest.hex();
  return true;
}

}  // namespace os2::dos
