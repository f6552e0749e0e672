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

struct Outcome {
  std::string handedOver;  // the bytes of every block, in order
  bool ok = false;         // what the last wait gave
  uint64_t written = 0;
  ULONG rc = 0;
  std::string taken;  // what the stream took
};

// Blocks of several sizes, each of its own byte, written through a stream
// that takes `room` bytes, with waits for 0 to 3 blocks left between them.
Outcome writeBlocks(size_t count, size_t room) {
  Outcome run;
  FullAfter sink{room, {}};
  FILE* stream = sink.open();
  if (stream == nullptr) return run;
  std::vector<std::vector<UCHAR>> blocks(count);
  {
    expand::WriteBehind writer(stream);
    if (!writer.start()) return run;
    for (size_t i = 0; i < blocks.size(); ++i) {
      blocks[i].assign(1000 + 977 * (i % 7), static_cast<UCHAR>('a' + i % 26));
      writer.write(blocks[i].data(), blocks[i].size());
      run.handedOver.append(blocks[i].begin(), blocks[i].end());
      if (i % 5 == 4) writer.waitUntilPending(i % 4);
    }
    run.ok = writer.waitUntilPending(0);
    run.written = writer.takeWritten();
    EXPECT_EQ(writer.takeWritten(), 0u) << "counted once";
    run.rc = writer.rc();
  }
  std::fclose(stream);
  run.taken = sink.taken;
  return run;
}

TEST(WriteBehindTest, WritesEveryBlockInOrder) {
  for (int round = 0; round < 20; ++round) {
    Outcome run = writeBlocks(60, SIZE_MAX);
    EXPECT_TRUE(run.ok);
    EXPECT_EQ(run.rc, 0u);
    EXPECT_EQ(run.written, run.handedOver.size());
    ASSERT_EQ(run.taken.size(), run.handedOver.size()) << "round " << round;
    EXPECT_TRUE(run.taken == run.handedOver) << "round " << round;
  }
}

TEST(WriteBehindTest, AFailedWriteIsReportedAndNothingFollowsIt) {
  Outcome run = writeBlocks(30, 10000);
  EXPECT_FALSE(run.ok);
  EXPECT_EQ(run.rc, static_cast<ULONG>(ERROR_DISK_FULL));
  EXPECT_EQ(run.written, 10000u);
  EXPECT_EQ(run.taken, run.handedOver.substr(0, 10000));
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
