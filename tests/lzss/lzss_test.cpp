// LZSS expansion: the format's byte-level cases, the window across files, the
// exact end of a stream, and the installer's decoder against a plain one.
#include "lzss/decoder/lzss.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "lzss/decoder/comp.h"
#include "lzss_streams.h"
#include "os2/crt.h"
#include "os2/dos.h"
#include "support/file_size_limit.h"
#include "support/small_drive.h"
#include "support/temp_prefix.h"

namespace {

using ::testing::ExitedWithCode;

constexpr const char* kSource = "C:\\FILE.EX_";
constexpr const char* kTarget = "C:\\FILE.EXE";

// Runs streams through the installer's decoder by two routes. expandFile uses the file-to-file
// calls, expandBytes opens the streams itself and decodes once. The decoder's window outlives each
// call, so what an earlier expansion left can be read by a later one in the same process; a test
// that depends on the window's content calls prime first.
class ExpandTest : public TempPrefix {
 protected:
  // Expands the same source twice: copyExpandResult gives the code and the bytes returned,
  // CopyExpand is compared by size alone. The bytes are read back before the second run, because
  // that run starts from the window the first one left and may decode other bytes when a match
  // reaches unwritten indices.
  std::string expandFile(const std::string& stream, ULONG* rc = nullptr) {
    writeHostFile(hostC("FILE.EX_"), stream);
    ULONG size = 0;
    ULONG result = copyExpandResult(kSource, kTarget, &size);
    if (rc) *rc = result;
    std::string out = readHostFile(hostC("FILE.EXE"));
    EXPECT_EQ(size, out.size());
    EXPECT_EQ(CopyExpand(kSource, kTarget), out.size()) << "CopyExpand gives the target's size";
    return out;
  }

  // The decoder that never ends the process, from bit `skip` of the stream.
  EXPANDRESULT expandBytes(const std::string& stream, std::string& out, int skip = 0,
                           ULONG* bitsAfter = nullptr) {
    writeHostFile(hostC("FILE.EX_"), stream);
    PBITFILE in = OpenInputBitFile(kSource);
    FILE* target = os2::fopen(kTarget, "wb");
    // Stays zero-initialised when either file fails to open.
    EXPANDRESULT result{};
    if (in && target) {
      if (skip) InputBits(in, skip);
      result = expandStream(in, target);
      // Reads the 32 bits that follow the end token, which shows whether the decoder took more
      // input than it needed. A truncated stream has no such position, so the caller's value is
      // left alone.
      if (bitsAfter && result.stop == EXPAND_DONE) *bitsAfter = InputBits(in, 32);
    }
    if (in) CloseInputBitFile(in);
    // Closing flushes what stdio still buffers, so it has to come before the read-back.
    if (target) std::fclose(target);
    out = readHostFile(hostC("FILE.EXE"));
    return result;
  }

  // Fills the window with known bytes, mirrored in `reference`.
  std::string prime(ReferenceDecoder& reference) {
    std::mt19937 random(1);
    TokenStream stream;
    // As many literals as the window has indices, so each index is overwritten and nothing from
    // earlier expansions survives. The fixed seed gives the same bytes on every run, and
    // expandFile's second pass leaves the same window as its first.
    for (ULONG i = 0; i < LZSS_WINDOW_SIZE; ++i) stream.literal(static_cast<uint8_t>(random()));
    stream.end();
    std::string mirrored;
    reference.decode(stream.bytes(), mirrored);
    EXPECT_EQ(expandFile(stream.bytes()), mirrored);
    return mirrored;
  }
};

TEST_F(ExpandTest, SmallStreams) {
  struct Case {
    const char* name;
    std::string stream;
    std::string expected;
  };
  // Literals are stored from index 1. After the text "xy", x is at 1 and y at 2, so match(2, 5)
  // starts on the y and goes on through bytes it has just written itself. The length is stored as
  // length - 3 in four bits, which makes 15 + 3 = 18 the longest.
  const Case cases[] = {
      {"literals and an overlapping match", std::string("\xA0\xD0\x80\x00\x90\x00\x00", 7), "ABABABA"},
      {"only the end token", std::string("\x00\x00", 2), ""},
      {"a match just behind repeats the last byte", TokenStream().text("xy").match(2, 5).end().bytes(),
       "xyyyyyy"},
      {"bits and bytes after the end are ignored", TokenStream().text("A").end().bits(0xFFFF, 16).bytes(),
       "A"},
      {"the longest match", TokenStream().text("ab").match(1, 18).end().bytes(), "abababababababababab"},
  };
  for (const Case& c : cases) {
    ULONG rc = 99;
    EXPECT_EQ(expandFile(c.stream, &rc), c.expected) << c.name;
    EXPECT_EQ(rc, NO_ERROR) << c.name;
  }
}

TEST_F(ExpandTest, AnExistingTargetIsReplaced) {
  // Much longer than the new content, so a target that was overwritten without being shortened
  // would show its old tail.
  writeHostFile(hostC("FILE.EXE"), std::string(1000, 'o'));
  EXPECT_EQ(expandFile(TokenStream().text("new").end().bytes()), "new");
}

TEST_F(ExpandTest, TheWindowWrapsAfterIndex16383) {
  // The first byte goes to index 1, so byte 16383 (counting from 0) is the one at index 0.
  std::string data;
  TokenStream stream;
  for (ULONG i = 0; i < LZSS_WINDOW_SIZE; ++i) {
    // 31 is odd, so 256 bytes in a row are all different and a read that is off by one index
    // cannot go unnoticed.
    data.push_back(static_cast<char>(i * 31 + 7));
    stream.literal(static_cast<uint8_t>(data.back()));
  }
  // Indices 16380 to 16383 and 0, then 1 to 13, which this match has itself just rewritten.
  stream.match(16380, 18).end();
  // Byte n lies at index n + 1, so bytes 16379 to 16383 are at indices 16380 to 16383 and 0. These
  // are the match's first five bytes.
  std::string expected = data + data.substr(16379, 5);
  // The match writes from index 1, five places ahead of where it reads, so after five bytes it
  // meets its own output and repeats with a period of 5.
  for (int i = 5; i < 18; ++i) expected.push_back(expected[expected.size() - 5]);
  EXPECT_EQ(expandFile(stream.bytes()), expected);
}

TEST_F(ExpandTest, AMatchIntoBytesTheFileHasNotWrittenReadsWhatTheWindowHolds) {
  ReferenceDecoder reference;
  std::string earlier = prime(reference);
  // Window index i holds byte i - 1 of the earlier file (index 0 its last byte).
  std::string out = expandFile(TokenStream().text("Q").match(5000, 18).match(16000, 3).end().bytes());
  // The file itself writes only indices 1 to 22: Q, then 18 and 3 copied bytes. Neither match
  // reads there, so both must give the earlier file's bytes.
  EXPECT_EQ(out, "Q" + earlier.substr(4999, 18) + earlier.substr(15999, 3));
}

TEST_F(ExpandTest, TheFirstFileOfARunSeesAZeroWindow) {
  // A fresh process, which has expanded nothing; the other tests fork this one as it is.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  // In this style googletest starts the test program anew for the child instead of only forking,
  // so the window of this process is not inherited.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Failed expectations in the child do not reach the parent, so the comparison travels as the
  // exit status. Indices 100 to 103 were never written and must read as zeros. The alarm ends a
  // child that hangs.
  EXPECT_EXIT(
      {
        alarm(30);
        std::string out = expandFile(TokenStream().text("a").match(100, 4).end().bytes());
        std::exit(out == std::string("a\0\0\0\0", 5) ? 0 : 2);
      },
      ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(ExpandTest, AStreamCutShortEndsInTheExpansionErrorNeverInACleanEnd) {
  const std::string ababa("\xA0\xD0\x80\x00\x90\x00\x00", 7);
  struct Case {
    const char* name;
    std::string stream;
    std::string decoded;  // what reaches the target before the error
  };
  // The cuts leave no padding that could complete a token. Z takes 9 bits; a flag and 7 more make
  // 17, and keeping two bytes leaves 16, so the second literal stays incomplete. In the last case
  // 9 + 1 + 14 bits fill exactly three bytes, so no zero bits follow to pass for a length.
  const Case cases[] = {
      {"empty", "", ""},
      {"one byte short", ababa.substr(0, 6), "ABABABA"},
      {"three bytes short", ababa.substr(0, 4), "AB"},
      {"half an end token", std::string("\x00", 1), ""},
      {"a literal without its last bit",
       TokenStream().text("Z").bits(1, 1).bits(0x55, 7).bytes().substr(0, 2), "Z"},
      {"a match without its length", TokenStream().text("Z").bits(0, 1).bits(1, 14).bytes(), "Z"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPANDRESULT result = expandBytes(c.stream, out);
    EXPECT_EQ(result.stop, EXPAND_TRUNCATED) << c.name;
    EXPECT_EQ(out, c.decoded) << c.name;
    EXPECT_EQ(result.cbOutput, c.decoded.size()) << c.name;
  }
  // One stream fails before any output, the other after all of it. CopyExpand must end the process
  // with status 1, hence the child; if it returned, exit(0) would fail the test.
  for (const Case& c : {cases[0], cases[1]}) {
    writeHostFile(hostC("FILE.EX_"), c.stream);
    writeHostFile(hostC("FILE.EXE"), "old");
    EXPECT_EXIT(
        {
          alarm(30);
          CopyExpand(kSource, kTarget);
          std::exit(0);
        },
        ExitedWithCode(1), "")
        << c.name;
    EXPECT_EQ(readHostFile(hostC("FILE.EXE")), "old") << c.name << ": the target is left as it was";
    EXPECT_EQ(hostListing(hostC("")), (std::vector<std::string>{"FILE.EXE", "FILE.EX_"})) << c.name;
  }
}

TEST_F(ExpandTest, FailuresOfTheFilesAreReportedWithTheirCode) {
  const std::string stream = TokenStream().text("data").end().bytes();
  writeHostFile(hostC("FILE.EX_"), stream);
  writeHostFile(hostC("OLD.EXE"), "old");
  // A value no failure should give, so a size left unset shows up.
  ULONG size = 99;
  EXPECT_EQ(copyExpandResult("C:\\MISSING.EX_", "C:\\OLD.EXE", &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(readHostFile(hostC("OLD.EXE")), "old") << "no target is made without a source";
  ULONG rc = copyExpandResult(kSource, "C:\\NO\\DIR\\FILE.EXE", &size);
  EXPECT_TRUE(rc == ERROR_PATH_NOT_FOUND || rc == ERROR_FILE_NOT_FOUND) << rc;
  EXPECT_EQ(size, 0u);
  {
    // The limit lasts only for this block; the copy after it has to succeed.
    FileSizeLimit full(0);
    EXPECT_EQ(copyExpandResult(kSource, "C:\\FULL.EXE", &size), ERROR_DISK_FULL);
  }
  EXPECT_EQ(copyExpandResult(kSource, kTarget, nullptr), NO_ERROR);
  EXPECT_EQ(readHostFile(hostC("FILE.EXE")), "data");
}

TEST_F(ExpandTest, AFullDiskIsReportedNotCountedAsInstalled) {
  TokenStream stream;
  stream.literal('z');
  // Each match copies z's onto z's, so 19 bits of input become 18 bytes: 60000 * 18 + 1 = 1080001
  // bytes, about four times what the drive holds.
  for (int i = 0; i < 60000; ++i) stream.match(1, 18);  // about 1 MiB of output
  writeHostFile(hostC("FILE.EX_"), stream.end().bytes());
  OS2_EXPECT_ISOLATED(runOnSmallDrive('T', 256, [](const std::string&) -> std::string {
    ULONG size = 0;
    ULONG rc = copyExpandResult(kSource, "T:\\FILE.EXE", &size);
    if (rc != ERROR_DISK_FULL) return "rc " + std::to_string(rc);
    if (size > 256 * 1024) return "size " + std::to_string(size);
    return "";
  }));
}

// The iterator's own descriptor is counted too, but equally in each call, so two counts can be
// compared.
size_t openDescriptors() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

TEST_F(ExpandTest, AKilledExpansionStopsAndClosesItsFiles) {
  TokenStream stream;
  stream.literal('k');
  for (int i = 0; i < 4'000'000; ++i) stream.match(1, 18);  // about 70 MiB of output
  writeHostFile(hostC("FILE.EX_"), stream.end().bytes());
  size_t descriptors = openDescriptors();

  // Static, because the thread body captures nothing; it is reset below since a static is
  // initialised only once.
  static std::atomic<bool> returned;
  returned = false;
  TID tid = 0;
  auto body = [](PVOID) {
    CopyExpand(kSource, kTarget);
    returned = true;
  };
  ASSERT_EQ(DosCreateThread(&tid, body, nullptr, CREATE_READY, 65536), NO_ERROR);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The expansion is written into a file of its own, open in this process, before it takes the target's name.
  auto largestOpenFile = [&] {
    uintmax_t largest = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
      // A descriptor may be closed between the listing and this call, and pipes or terminals have
      // no file size; both set the error and are skipped.
      uintmax_t size = std::filesystem::file_size(entry.path(), error);
      if (!error && size > largest) largest = size;
    }
    return largest;
  };
  while (largestOpenFile() < (1u << 20) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(DosKillThread(tid), NO_ERROR) << "the expansion ended before the kill";
  APIRET rc;
  // Polls without blocking, so a thread that never ends fails the test at the deadline instead of
  // hanging it.
  while ((rc = DosWaitThread(&tid, DCWW_NOWAIT)) == ERROR_THREAD_NOT_TERMINATED &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(rc, NO_ERROR) << "the killed thread did not end";
  EXPECT_FALSE(returned);
  EXPECT_FALSE(hostExists(hostC("FILE.EXE"))) << "nothing half-written under the target's name";
  EXPECT_EQ(hostListing(hostC("")), std::vector<std::string>{"FILE.EX_"}) << "no temporary file is left";
  EXPECT_EQ(openDescriptors(), descriptors);
  EXPECT_EQ(expandFile(TokenStream().text("after").end().bytes()), "after") << "the next expansion works";
}

TEST_F(ExpandTest, DecodesAsAPlainDecoderDoes) {
  ReferenceDecoder reference;
  // Both decoders start from the same window and carry it from round to round, so each stream must
  // pass through each of them exactly once. That is why the rounds use expandBytes: expandFile
  // would decode twice.
  prime(reference);
  std::mt19937 random(2);
  const size_t tokenCounts[] = {1, 5, 40, 700, 20000, 600000};
  for (int round = 0; round < 24; ++round) {
    size_t tokens = tokenCounts[round % 6];
    int skip = static_cast<int>(random() % 8);
    TokenStream stream;
    // Up to 7 leading bits, so tokens start at different offsets within a byte.
    stream.bits(static_cast<uint32_t>(random()), skip);
    for (size_t i = 0; i < tokens; ++i) {
      if (random() % 5 < 2) {
        stream.literal(static_cast<uint8_t>(random()));
      } else {
        // Position 0 would be read as the end token, so positions run from 1 to 16383. Index 0 is
        // still reached by matches that run past the window's end.
        stream.match(static_cast<uint32_t>(random() % (LZSS_WINDOW_SIZE - 1)) + 1,
                     static_cast<uint32_t>(random() % 16) + LZSS_MIN_MATCH);
      }
    }
    const uint32_t marker = static_cast<uint32_t>(random());
    stream.end().bits(marker, 32);
    std::string bytes = stream.bytes();
    bool cut = round % 3 == 2;
    // Keeps at least one byte and drops at least one. The cut may fall in the marker, behind a
    // complete end token, so the checks below go by what the reference found and not by `cut`.
    if (cut) bytes.resize(1 + random() % (bytes.size() - 1));  // the skipped bits stay
    SCOPED_TRACE(testing::Message() << "round " << round << ", " << tokens << " tokens, " << bytes.size()
                                    << " bytes" << (cut ? ", cut" : ""));

    std::string expected;
    size_t after = reference.decode(bytes, expected, static_cast<size_t>(skip));
    std::string out;
    ULONG bitsAfter = 0;
    EXPANDRESULT result = expandBytes(bytes, out, skip, cut ? nullptr : &bitsAfter);
    ASSERT_EQ(out.size(), expected.size());
    // Compared as a bool so that a mismatch does not print megabytes. It stops the test, as later
    // rounds would start from windows that differ.
    ASSERT_TRUE(out == expected);
    // Zero can only mean truncated input, since an end token alone takes 15 bits.
    if (after != 0) {
      EXPECT_EQ(result.stop, EXPAND_DONE);
      if (!cut) {
        EXPECT_EQ(bitsAfter, marker) << "the input is left right after the end token";
      }
    } else {
      EXPECT_EQ(result.stop, EXPAND_TRUNCATED);
    }
  }
}

}  // namespace
