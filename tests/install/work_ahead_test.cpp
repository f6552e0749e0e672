// Copies and expansions made ahead of the worker: what the worker ends with
// is what a serial run gives, the decoder's window included, whether it takes
// the files made ahead or, when a source changed or a stream cannot be
// expanded, makes them at their turn; and nothing made ahead is left behind.
#include "install/work_ahead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "lzss/decoder/comp.h"
#include "os2/crt.h"
#include "os2/dos.h"
#include "support/temp_prefix.h"
#include "tools/reference_expander.h"

namespace {

// The status of a source at its turn, as the worker takes it.
struct stat statusNow(PCSZ source) {
  struct stat status = {};
  EXPECT_GE(os2::fileLength(source, &status), 0) << source;
  return status;
}

// Streams of the compressed format, field by field.
class Stream {
 public:
  Stream& literals(const std::string& bytes) {
    for (unsigned char byte : bytes) put(1, 1).put(byte, 8);
    return *this;
  }
  Stream& match(unsigned position, unsigned length) { return put(0, 1).put(position, 14).put(length - 3, 4); }
  std::string end() {
    put(0, 15);
    return bytes_;
  }

 private:
  Stream& put(unsigned value, int count) {
    for (int bit = count - 1; bit >= 0; --bit, ++used_) {
      if (used_ % 8 == 0) bytes_ += '\0';
      if ((value >> bit) & 1) bytes_.back() = char(bytes_.back() | (0x80 >> (used_ % 8)));
    }
    return *this;
  }
  std::string bytes_;
  size_t used_ = 0;
};

std::string text(size_t length, char seed) {
  std::string bytes;
  for (size_t i = 0; i < length; ++i) bytes += char('a' + (seed + i * 7 + i / 13) % 26);
  return bytes;
}

// Each file is shorter than the one before and ends with a match beyond its
// own bytes: what it gives depends on the files expanded before it.
std::string dependentStream(size_t length, char seed) {
  return Stream().literals(text(length, seed)).match(unsigned(length + 40), 18).end();
}

struct File {
  std::string source, target, content;  // content: the source's bytes
  bool compressed() const { return source.back() == '_'; }
};

class WorkAheadTest : public TempPrefix {
 protected:
  void SetUp() override {
    TempPrefix::SetUp();
    mkdir(hostC("Medium").c_str(), 0755);
    mkdir(hostC("Dest").c_str(), 0755);
    strcpy(SourcePath, "C:\\MEDIUM");
    Copy = TRUE;
    Compression = TRUE;
    ASSERT_TRUE(defaultLzssContext().setWindow(LzssContext::Window{}));
    files_ = {{"C0.DA_", "C0.DAT", dependentStream(9000, 0)},
              {"P1.DAT", "P1.DAT", text(5000, 1)},
              {"C2.DA_", "C2.DAT", dependentStream(8000, 2)},
              {"C3.DA_", "C3.DAT", dependentStream(7000, 3)},
              {"P4.DAT", "P4.DAT", text(300, 4)},
              {"C5.DA_", "C5.DAT", dependentStream(6000, 5)}};
    for (File& file : files_) {
      writeHostFile(hostC("Medium/" + file.source), file.content);
      FILEENTRY& entry = entries_.emplace_back();
      strcpy(entry.SourceName, file.source.c_str());
      strcpy(entry.TargetName, file.target.c_str());
      entry.FileSize = 9100;
    }
  }
  void TearDown() override {
    SourcePath[0] = '\0';
    Copy = Compression = FALSE;
    TempPrefix::TearDown();
  }

  std::vector<PFILEENTRY> list() {
    std::vector<PFILEENTRY> list;
    for (FILEENTRY& entry : entries_) list.push_back(&entry);
    return list;
  }

  // The new files waiting beside their targets: unnamed ones, open in this
  // process ("/path/#inode (deleted)"), and any under a temporary name.
  size_t waiting() const {
    size_t count = 0;
    for (const std::string& name : hostListing(hostC("Dest"))) count += name.rfind(".~tmp-", 0) == 0;
    const std::string unnamed = hostC("Dest") + "/#";
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code error;
      const std::string file = std::filesystem::read_symlink(entry.path(), error).string();
      count += !error && file.rfind(unnamed, 0) == 0;
    }
    return count;
  }
  // Waits until at least `count` files made ahead are ready; false when they never come.
  static bool awaitReady(WorkAhead& ahead, size_t count) {
    for (int i = 0; i < 1000 && ahead.filesReady() < count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return ahead.filesReady() >= count;
  }

  // The worker's turns, as main_worker takes them; how many expansions were made ahead.
  int install(WorkAhead& ahead, const std::function<void(size_t)>& afterTurn = {}) {
    int taken = 0;
    for (FILEENTRY& entry : entries_) {
      if (afterTurn && &entry != &entries_[0]) afterTurn(size_t(&entry - &entries_[0]) - 1);
      ahead.reached(&entry);
      CHAR directory[PATH_SIZE], target[PATH_SIZE], source[PATH_SIZE];
      EXPECT_TRUE(entryPaths(&entry, "C:\\DEST", directory, target, source));
      FILESTATUS3 status;
      if (DosQueryPathInfo(directory, FIL_STANDARD, &status, sizeof status) != NO_ERROR) {
        EXPECT_EQ(DosCreateDir(directory, nullptr), NO_ERROR) << directory;
      }
      ULONG size = 0;
      if (source[strlen(source) - 1] != '_') {
        if (!ahead.takeCopy(statusNow(source))) {
          EXPECT_EQ(DosCopy(source, target, DCPY_EXISTING), NO_ERROR) << source;
        }
      } else if (ahead.takeExpansion(statusNow(source), &size)) {
        ++taken;
      } else {
        EXPECT_EQ(ahead.expandAtTurn(source, target, &size), NO_ERROR) << source;
      }
    }
    return taken;
  }

  // What a serial run installs, from an empty window, and nothing made ahead left.
  void expectSerialResult(WorkAhead& ahead) {
    lzss::testing::ReferenceExpander reference;
    std::map<std::string, std::string> expected;  // the last one written to each target
    for (const File& file : files_) {
      expected[file.target] = file.content;
      if (file.compressed()) {
        auto bytes =
            reference.expand({reinterpret_cast<const uint8_t*>(file.content.data()), file.content.size()});
        ASSERT_TRUE(bytes);
        expected[file.target].assign(bytes->begin(), bytes->end());
      }
    }
    for (const auto& [target, content] : expected) {
      EXPECT_EQ(readHostFile(hostC("Dest/" + target)), content) << target;
    }
    // Every file made ahead was taken; a thread may still make one that the
    // worker made itself, which the end drops with the rest.
    EXPECT_EQ(ahead.filesReady(), 0u);
    ahead.stop();
    EXPECT_EQ(waiting(), 0u);
  }

  std::vector<File> files_;
  std::vector<FILEENTRY> entries_;
};

TEST_F(WorkAheadTest, ExpansionsMadeAheadEqualTheSerialOnes) {
  WorkAhead ahead(list(), "C:\\DEST");
  ASSERT_TRUE(awaitReady(ahead, files_.size()));
  EXPECT_EQ(waiting(), files_.size());
  EXPECT_EQ(install(ahead), 4);
  expectSerialResult(ahead);
}

// One compressed file listed twice for one target (in sections whose names
// differ only in case): each turn gets the expansion from its own window.
TEST_F(WorkAheadTest, OneFileListedTwiceIsExpandedForEachTurn) {
  const std::string stream = Stream().match(5000, 18).literals(text(9000, 7)).end();
  for (size_t i : {0, 3}) {
    files_[i] = {"C0.DA_", "C0.DAT", stream};
    strcpy(entries_[i].SourceName, "C0.DA_");
    strcpy(entries_[i].TargetName, "C0.DAT");
  }
  writeHostFile(hostC("Medium/C0.DA_"), stream);
  WorkAhead ahead(list(), "C:\\DEST");
  ASSERT_TRUE(awaitReady(ahead, 3));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  auto first = lzss::testing::ReferenceExpander().expand(
      {reinterpret_cast<const uint8_t*>(stream.data()), stream.size()});
  ASSERT_TRUE(first);
  install(ahead, [&](size_t done) {
    if (done == 0) {
      EXPECT_EQ(readHostFile(hostC("Dest/C0.DAT")), std::string(first->begin(), first->end()));
    }
  });
  expectSerialResult(ahead);
}

// A source changed after it was expanded ahead: the worker expands it at its
// turn, and the expansions after it made from its window are made again.
TEST_F(WorkAheadTest, ChangedSourceIsExpandedAtItsTurn) {
  WorkAhead ahead(list(), "C:\\DEST");
  ASSERT_TRUE(awaitReady(ahead, files_.size()));
  files_[2].content = dependentStream(7500, 9);
  writeHostFile(hostC("Medium/C2.DA_"), files_[2].content);
  EXPECT_GE(install(ahead), 1);
  expectSerialResult(ahead);
}

// A stream that would end the process at its turn is left to that turn, and
// the window is then as the files before it left it.
TEST_F(WorkAheadTest, AStreamThatCannotBeExpandedIsLeftToItsTurn) {
  std::string cut = files_[2].content.substr(0, 100);
  writeHostFile(hostC("Medium/C2.DA_"), cut);
  {
    WorkAhead ahead(list(), "C:\\DEST");
    ASSERT_TRUE(awaitReady(ahead, 2));
    ahead.reached(&entries_[0]);
    ULONG size = 0;
    // Made ahead or, when its thread is still at it, at its turn.
    if (!ahead.takeExpansion(statusNow("C:\\MEDIUM\\C0.DA_"), &size)) {
      EXPECT_EQ(ahead.expandAtTurn("C:\\MEDIUM\\C0.DA_", "C:\\DEST\\C0.DAT", &size), NO_ERROR);
    }
    EXPECT_EQ(size, 9018u);
    ahead.reached(&entries_[1]);
    if (!ahead.takeCopy(statusNow("C:\\MEDIUM\\P1.DAT"))) {
      EXPECT_EQ(DosCopy("C:\\MEDIUM\\P1.DAT", "C:\\DEST\\P1.DAT", DCPY_EXISTING), NO_ERROR);
    }
    ahead.reached(&entries_[2]);
    EXPECT_FALSE(ahead.takeExpansion(statusNow("C:\\MEDIUM\\C2.DA_"), &size));
  }
  LzssContext::Window window, expected{};
  std::string first = readHostFile(hostC("Dest/C0.DAT"));
  std::copy(first.begin(), first.end(), expected.begin() + LZSS_START_POSITION);
  ASSERT_TRUE(defaultLzssContext().readWindow(window));
  EXPECT_TRUE(window == expected);
  EXPECT_EQ(hostListing(hostC("Dest")), (std::vector<std::string>{"C0.DAT", "P1.DAT"}));
}

// Work ahead that is never taken (the worker's end, an abort) leaves nothing,
// and the window as before it.
TEST_F(WorkAheadTest, WorkNotTakenIsDropped) {
  {
    WorkAhead ahead(list(), "C:\\DEST");
    ASSERT_TRUE(awaitReady(ahead, files_.size()));
  }
  EXPECT_TRUE(hostListing(hostC("Dest")).empty());
  LzssContext::Window window;
  ASSERT_TRUE(defaultLzssContext().readWindow(window));
  EXPECT_TRUE(window == LzssContext::Window{});
}

// Many files, some in directories made at their turns, some of whose streams
// read the window that the files before them left: the threads make them in
// any order, and the worker ends with what a serial run gives.
TEST_F(WorkAheadTest, ManyFilesMadeOnSeveralThreadsEqualASerialRun) {
  files_.clear();
  entries_.clear();
  for (int i = 0; i < 60; ++i) {
    const std::string number = std::to_string(i);
    const std::string directory = i < 20 ? "" : i < 40 ? "ONE/" : "TWO/";
    File file;
    if (i % 3 == 0) {
      file = {"P" + number + ".DAT", directory + "P" + number + ".DAT", text(size_t(100 + 97 * i), char(i))};
    } else if (i % 7 == 0) {  // ends with a match into the window that the file before it left
      file = {"C" + number + ".DA_", directory + "C" + number + ".DAT",
              dependentStream(size_t(9000 - 50 * i), char(i))};
    } else {
      file = {"C" + number + ".DA_", directory + "C" + number + ".DAT",
              Stream().literals(text(size_t(200 + 331 * i), char(i))).match(1, 18).end()};
    }
    writeHostFile(hostC("Medium/" + file.source), file.content);
    FILEENTRY& entry = entries_.emplace_back();
    strcpy(entry.SourceName, file.source.c_str());
    strcpy(entry.TargetName, file.target.substr(directory.size()).c_str());
    strcpy(entry.SubDirectory, directory.empty() ? "" : directory.substr(0, 3).c_str());
    entry.FileSize = ULONG(file.content.size());
    files_.push_back(file);
  }
  WorkAhead ahead(list(), "C:\\DEST");
  EXPECT_GE(install(ahead), 1);
  expectSerialResult(ahead);
}

}  // namespace
