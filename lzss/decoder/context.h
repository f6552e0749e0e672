// What the decoder keeps from one expansion to the next: the window, and the
// buffers that the output is decoded in (lzss_output.h). The caller owns it.
// Every expansion on a context carries on from the window that the one before
// left (lzss/format.h); expansions on different contexts may run at once, on
// different threads. CopyExpand, ExpandFile and the expandStream calls without
// a context use the process's default one, which the installer's expansions
// share in list order. The output position lives only during one expansion:
// it starts at window index 1 for every stream.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "lzss/format.h"
#include "os2/os2def.h"

class LzssContext {
 public:
  // The window's bytes by window index.
  using Window = std::array<UCHAR, LZSS_WINDOW_SIZE>;
  static constexpr size_t kBuffers = 8;  // an output written behind uses all, an inline one the first

  LzssContext() = default;
  ~LzssContext();
  LzssContext(const LzssContext&) = delete;
  LzssContext& operator=(const LzssContext&) = delete;

  // The window as the next expansion starts from it (zeros before the first);
  // false when it cannot be obtained (no memory). Not while an expansion runs on it.
  bool readWindow(Window& window);
  bool setWindow(const Window& window);

  // For a stream expanded before the window it starts from is known: the next
  // expansions stop with EXPAND_WINDOW_UNKNOWN at the first match that reads a
  // byte the stream has not written itself, until setWindow. What a stream
  // that runs to its end gives is then what it gives from any window, and it
  // leaves its bytes at the indices carryOver names.
  void forgetWindow() { windowKnown_ = false; }
  bool windowKnown() const { return windowKnown_; }

  // A flag that stops an expansion on this context at its next chunk (as a
  // failed write, code 95), for a thread that is not killed; null for none.
  void stopWhen(const std::atomic<bool>* stop) { stop_ = stop; }
  bool stopped() const { return stop_ && stop_->load(std::memory_order_relaxed); }

  // `into`, a window, after a stream of `length` bytes whose expansion left
  // the window `after`: the indices that stream wrote come from `after`.
  static void carryOver(Window& into, const Window& after, uint64_t length);

  // The window's storage (16384 bytes) and the buffers, obtained on first
  // use and kept: for the decoder's output side. Null when there is no memory.
  UCHAR* window();
  UCHAR* buffer(size_t which);

 private:
  UCHAR* window_ = nullptr;
  UCHAR* buffers_[kBuffers] = {};
  bool windowKnown_ = true;
  const std::atomic<bool>* stop_ = nullptr;
};

// The process's context, made on first use and kept until the process ends.
LzssContext& defaultLzssContext();
