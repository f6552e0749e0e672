// Decoder contexts: each holds a window of its own, which a caller reads and
// sets; one that does not know its window stops a stream at the first match
// that reads it, and otherwise gives what any window would.
#include "lzss/decoder/context.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "lzss/decoder/lzss.h"
#include "lzss_streams.h"

namespace {

// Expands `stream` in memory on `context`.
EXPANDRESULT expandOn(LzssContext& context, const std::string& stream, std::string& out) {
  std::string input = stream;
  FILE* in = fmemopen(input.data(), input.size(), "rb");
  char* bytes = nullptr;
  size_t size = 0;
  FILE* sink = open_memstream(&bytes, &size);
  PBITFILE bits = openInputBitStream(in);
  EXPANDRESULT result = expandStream(context, bits, sink);
  CloseInputBitFile(bits);
  std::fclose(sink);
  out.assign(bytes, size);
  free(bytes);
  return result;
}

LzssContext::Window randomWindow(unsigned seed) {
  std::mt19937 random(seed);
  LzssContext::Window window;
  for (UCHAR& byte : window) byte = UCHAR(random());
  return window;
}

TEST(LzssContext, EachContextCarriesItsOwnWindow) {
  LzssContext first, second;
  LzssContext::Window read;
  ASSERT_TRUE(first.readWindow(read));
  EXPECT_TRUE(read == LzssContext::Window{}) << "zeros before the first expansion";
  const LzssContext::Window set = randomWindow(1);
  ASSERT_TRUE(first.setWindow(set));
  ASSERT_TRUE(first.readWindow(read));
  EXPECT_TRUE(read == set);

  // A match at index 100 reads what the window holds there; the stream's bytes go from index 1 on.
  const std::string stream = TokenStream().text("abc").match(100, 4).end().bytes();
  std::string out;
  ASSERT_EQ(expandOn(first, stream, out).stop, EXPAND_DONE);
  EXPECT_EQ(out, std::string("abc") + char(set[100]) + char(set[101]) + char(set[102]) + char(set[103]));
  ASSERT_EQ(expandOn(second, stream, out).stop, EXPAND_DONE);
  EXPECT_EQ(out, std::string("abc") + std::string(4, '\0'));

  // The stream's bytes are at indices 1 to 7 afterwards, the rest as it was.
  LzssContext::Window expected = set, after;
  const std::string written = std::string("abc") + std::string(reinterpret_cast<const char*>(&set[100]), 4);
  std::copy(written.begin(), written.end(), expected.begin() + 1);
  ASSERT_TRUE(first.readWindow(after));
  EXPECT_TRUE(after == expected);
}

// Streams from a window that is not known: those that read only their own
// bytes give what they give from any window; the first match that reads
// before the stream's start stops it, also one that comes after the stream
// has written almost a window.
TEST(LzssContext, AnUnknownWindowStopsOnlyTheStreamsThatReadIt) {
  struct Case {
    const char* name;
    std::string stream;
    bool readsWindow;
  };
  TokenStream longOwn;
  for (int i = 0; i < 2000; ++i)
    longOwn.literal(UCHAR(i * 7)).match(1, 18);  // each match repeats its own bytes
  longOwn.end();
  TokenStream lateForeign;
  for (int i = 0; i < 16370; ++i) lateForeign.literal(UCHAR(i));
  lateForeign.match(16380, 3).end();  // index 16380 is not written yet: the window's byte
  TokenStream lastOwn;
  for (int i = 0; i < 16370; ++i) lastOwn.literal(UCHAR(i));
  lastOwn.match(16370, 3).end();  // the stream's own last byte and the two it writes
  const Case cases[] = {
      {"literals only", TokenStream().text("hello").end().bytes(), false},
      {"a match into its own bytes", TokenStream().text("ab").match(1, 10).end().bytes(), false},
      {"a long stream of its own", longOwn.bytes(), false},
      {"the window's last index", TokenStream().text("ab").match(16383, 3).end().bytes(), true},
      {"a byte not written yet", TokenStream().text("ab").match(3, 3).end().bytes(), true},
      {"a late match past its bytes", lateForeign.bytes(), true},
      {"a late match of its own", lastOwn.bytes(), false},
  };
  for (const Case& c : cases) {
    LzssContext unknown, zeros, known;
    known.setWindow(randomWindow(2));
    unknown.setWindow(randomWindow(3));
    unknown.forgetWindow();
    std::string fromUnknown, fromZeros, fromKnown;
    EXPANDRESULT result = expandOn(unknown, c.stream, fromUnknown);
    expandOn(zeros, c.stream, fromZeros);
    expandOn(known, c.stream, fromKnown);
    if (c.readsWindow) {
      EXPECT_EQ(result.stop, EXPAND_WINDOW_UNKNOWN) << c.name;
      EXPECT_NE(fromZeros, fromKnown) << c.name << ": the case must depend on the window";
      continue;
    }
    EXPECT_EQ(result.stop, EXPAND_DONE) << c.name;
    EXPECT_EQ(fromUnknown, fromZeros) << c.name;
    EXPECT_EQ(fromUnknown, fromKnown) << c.name;
  }
}

// The window after a stream, over the one before it: the indices it wrote
// come from its own expansion, the rest from before.
TEST(LzssContext, CarryOverTakesTheIndicesAStreamWrote) {
  const LzssContext::Window before = randomWindow(4), after = randomWindow(5);
  for (uint64_t length :
       {uint64_t(0), uint64_t(1), uint64_t(5000), uint64_t(16383), uint64_t(16384), uint64_t(1) << 33}) {
    LzssContext::Window window = before;
    LzssContext::carryOver(window, after, length);
    for (size_t i = 0; i < window.size(); ++i) {
      const bool written = length >= LZSS_WINDOW_SIZE || (i >= 1 && i <= length);
      ASSERT_EQ(window[i], written ? after[i] : before[i]) << "length " << length << ", index " << i;
    }
  }
}

}  // namespace
