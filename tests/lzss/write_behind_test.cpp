// The expander's writing thread: blocks reach the stream whole and in the
// order they were handed over, whichever thread ends up writing each, and a
// failed write is reported and ends the writing.
#include "lzss/decoder/write_behind.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "os2/dos.h"

namespace {

// A stream that takes `room` bytes and then fails with a full disk.
struct FullAfter {
  size_t room;
  std::string taken;
  static ssize_t write(void* cookie, const char* data, size_t size) {
    auto* self = static_cast<FullAfter*>(cookie);
    size_t fits = std::min(size, self->room - self->taken.size());
    self->taken.append(data, fits);
    if (fits < size) errno = ENOSPC;
    return static_cast<ssize_t>(fits);
  }
  FILE* open() {
    FILE* stream = fopencookie(this, "wb", {nullptr, &FullAfter::write, nullptr, nullptr});
    if (stream) std::setvbuf(stream, nullptr, _IONBF, 0);
    return stream;
  }
};

// Blocks of several sizes, each of its own byte, handed over with waits for 0 to 3 blocks left.
std::string handOver(expand::WriteBehind& writer, std::vector<std::vector<UCHAR>>& blocks, bool* ok) {
  std::string expected;
  for (size_t i = 0; i < blocks.size(); ++i) {
    blocks[i].assign(1000 + 977 * (i % 7), static_cast<UCHAR>('a' + i % 26));
    writer.write(blocks[i].data(), blocks[i].size());
    expected.append(blocks[i].begin(), blocks[i].end());
    if (i % 5 == 4) writer.waitUntilPending(i % 4);
  }
  *ok = writer.waitUntilPending(0);
  return expected;
}

TEST(WriteBehindTest, WritesEveryBlockInOrder) {
  for (int round = 0; round < 20; ++round) {
    FullAfter sink{SIZE_MAX, {}};
    FILE* stream = sink.open();
    ASSERT_NE(stream, nullptr);
    std::vector<std::vector<UCHAR>> blocks(60);
    bool ok = false;
    std::string expected;
    {
      expand::WriteBehind writer(stream);
      ASSERT_TRUE(writer.start());
      expected = handOver(writer, blocks, &ok);
      EXPECT_EQ(writer.takeWritten(), expected.size());
      EXPECT_EQ(writer.takeWritten(), 0u) << "counted once";
      EXPECT_EQ(writer.rc(), 0u);
    }
    EXPECT_TRUE(ok);
    std::fclose(stream);
    ASSERT_EQ(sink.taken.size(), expected.size()) << "round " << round;
    EXPECT_TRUE(sink.taken == expected) << "round " << round;
  }
}

TEST(WriteBehindTest, AFailedWriteIsReportedAndNothingFollowsIt) {
  FullAfter sink{10000, {}};
  FILE* stream = sink.open();
  ASSERT_NE(stream, nullptr);
  std::vector<std::vector<UCHAR>> blocks(30);
  bool ok = true;
  std::string expected;
  {
    expand::WriteBehind writer(stream);
    ASSERT_TRUE(writer.start());
    expected = handOver(writer, blocks, &ok);
    EXPECT_EQ(writer.rc(), static_cast<ULONG>(ERROR_DISK_FULL));
    EXPECT_EQ(writer.takeWritten(), 10000u);
  }
  EXPECT_FALSE(ok);
  std::fclose(stream);
  EXPECT_EQ(sink.taken, expected.substr(0, 10000));
}

// Blocks still pending when the writer goes are written first.
TEST(WriteBehindTest, EndingWritesWhatIsPending) {
  FullAfter sink{SIZE_MAX, {}};
  FILE* stream = sink.open();
  ASSERT_NE(stream, nullptr);
  std::vector<UCHAR> block(100000, 'x');
  {
    expand::WriteBehind writer(stream);
    ASSERT_TRUE(writer.start());
    for (int i = 0; i < 3; ++i) writer.write(block.data(), block.size());
  }
  std::fclose(stream);
  EXPECT_EQ(sink.taken.size(), 300000u);
}

}  // namespace
