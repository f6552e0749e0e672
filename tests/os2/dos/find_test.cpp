// Finding files: matching, and packing entries into the caller's buffer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "os2/dos.h"
#include "support/temp_prefix.h"

namespace {

class FindTest : public TempPrefix {
 protected:
  void SetUp() override {
    TempPrefix::SetUp();
    mkdir(hostC("Dir").c_str(), 0755);
    mkdir(hostC("Dir/Sub.D").c_str(), 0755);
    // The names mix case, have none, one or two dots, and hold 5 bytes of data, the size checked
    // later.
    for (const char* name : {"Readme", "Setup.INI", "a.txt", "B.TXT", "c.txt.bak"})
      writeHostFile(hostC(std::string("Dir/") + name), "12345");
  }

  // Every name that a search returns, one entry per call.
  std::vector<std::string> names(const char* spec, ULONG attributes) {
    std::vector<std::string> found;
    FILEFINDBUF3 buffer;
    HDIR handle = HDIR_CREATE;
    // count goes in as the most entries wanted and comes back as the number returned.
    ULONG count = 1;
    APIRET rc = DosFindFirst(spec, &handle, attributes, &buffer, sizeof buffer, &count, FIL_STANDARD);
    while (rc == NO_ERROR) {
      EXPECT_EQ(count, 1u);
      found.emplace_back(buffer.achName, buffer.cchName);
      rc = DosFindNext(handle, &buffer, sizeof buffer, &count);
    }
    EXPECT_EQ(rc, ERROR_NO_MORE_FILES);
    // A search that matches nothing opens no handle, so there is nothing to close.
    if (!found.empty()) {
      EXPECT_EQ(DosFindClose(handle), NO_ERROR);
    }
    return found;
  }
};

using Names = std::vector<std::string>;

TEST_F(FindTest, MatchesLikeOs2) {
  // FILE_DIRECTORY adds directories to the files found; shifted left by 8 as well, it makes them a
  // requirement, so files drop out. "*.*" also matches Readme, which has no dot, and the root
  // lists no "." or "..". Names are expected in byte order, capitals before small letters.
  struct {
    const char* spec;
    ULONG attributes;
    Names expected;
  } cases[] = {
      {"C:\\DIR\\*", FILE_NORMAL, {"B.TXT", "Readme", "Setup.INI", "a.txt", "c.txt.bak"}},
      {"C:\\DIR\\*",
       FILE_DIRECTORY,
       {".", "..", "B.TXT", "Readme", "Setup.INI", "Sub.D", "a.txt", "c.txt.bak"}},
      {"C:\\dir\\*.txt", FILE_NORMAL, {"B.TXT", "a.txt"}},
      {"C:\\DIR\\*.*", FILE_NORMAL, {"B.TXT", "Readme", "Setup.INI", "a.txt", "c.txt.bak"}},
      {"C:\\DIR\\?.TXT", FILE_NORMAL, {"B.TXT", "a.txt"}},
      {"C:\\DIR\\setup.ini", FILE_NORMAL, {"Setup.INI"}},
      {"C:\\DIR\\SUB.D", FILE_NORMAL, {}},
      {"C:\\DIR\\SUB.D", FILE_DIRECTORY, {"Sub.D"}},
      {"C:\\DIR\\SUB.D", FILE_DIRECTORY | (FILE_DIRECTORY << 8), {"Sub.D"}},
      {"C:\\DIR\\*", FILE_DIRECTORY | (FILE_DIRECTORY << 8), {".", "..", "Sub.D"}},
      {"C:\\*", FILE_DIRECTORY, {"Dir"}},
      {"C:\\DIR\\*.EXE", FILE_NORMAL, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec);
    EXPECT_EQ(names(c.spec, c.attributes), c.expected);
  }
}

TEST_F(FindTest, FillsOnlyTheUsedPartOfTheBuffer) {
  std::string name200(200, 'n');
  std::string name250(250, 'm');
  writeHostFile(hostC(name200), "");
  writeHostFile(hostC(name250), "");
  constexpr size_t kHeader = offsetof(FILEFINDBUF3, achName);
  // Filled with 0xEF to show which bytes are written. The header takes 29 bytes, the name 200 and
  // the zero one, so everything from index 230 on must stay as it was.
  unsigned char buffer[279];

  std::memset(buffer, 0xEF, sizeof buffer);
  HDIR handle = HDIR_CREATE;
  ULONG count = 1;
  ASSERT_EQ(
      DosFindFirst(("C:\\" + name200).c_str(), &handle, FILE_DIRECTORY, buffer, sizeof buffer, &count, 0),
      NO_ERROR);
  EXPECT_EQ(buffer[kHeader + 200], 0);
  for (size_t i = kHeader + 201; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], 0xEF) << i;
  EXPECT_EQ(DosFindClose(handle), NO_ERROR);

  // 29 header bytes, 250 name bytes and the zero: one more than the buffer.
  handle = HDIR_CREATE;
  // The first search wrote to both variables: the handle must ask for a new search again, since
  // the old one is closed, and the count must again ask for one entry.
  count = 1;
  EXPECT_EQ(DosFindFirst(("C:\\" + name250).c_str(), &handle, FILE_NORMAL, buffer, sizeof buffer, &count, 0),
            ERROR_BUFFER_OVERFLOW);
}

TEST_F(FindTest, ReturnsSeveralAlignedEntriesPerCall) {
  alignas(4) unsigned char buffer[4096];
  HDIR handle = HDIR_CREATE;
  ULONG count = 3;
  ASSERT_EQ(DosFindFirst("C:\\DIR\\*.TXT*", &handle, FILE_NORMAL, buffer, sizeof buffer, &count, 1),
            NO_ERROR);
  ASSERT_EQ(count, 3u);
  Names found;
  size_t offset = 0;
  for (ULONG i = 0; i < count; ++i) {
    // Entries are padded to a multiple of 4: "B.TXT" takes 29 + 5 + 1 = 35 bytes, so the next one
    // cannot start before offset 36.
    ASSERT_EQ(offset % 4, 0u);
    FILEFINDBUF3 entry;
    // Entries are shorter than the full structure, so just the header and the first name byte are
    // copied, and the name is read from the buffer itself.
    std::memcpy(&entry, buffer + offset, offsetof(FILEFINDBUF3, achName) + 1);
    found.emplace_back(reinterpret_cast<char*>(buffer + offset + offsetof(FILEFINDBUF3, achName)),
                       entry.cchName);
    EXPECT_EQ(entry.cbFile, 5u);
    // An offset of zero marks the last entry and no other.
    EXPECT_EQ(entry.oNextEntryOffset == 0, i + 1 == count);
    offset += entry.oNextEntryOffset;
  }
  EXPECT_EQ(found, (Names{"B.TXT", "a.txt", "c.txt.bak"}));
  // The three matches were all returned by the first call, so the search is already at its end.
  EXPECT_EQ(DosFindNext(handle, buffer, sizeof buffer, &count), ERROR_NO_MORE_FILES);
  EXPECT_EQ(DosFindClose(handle), NO_ERROR);
}

TEST_F(FindTest, Codes) {
  FILEFINDBUF3 buffer;
  ULONG count = 1;
  HDIR handle = HDIR_CREATE;
  EXPECT_EQ(DosFindFirst("C:\\NODIR\\*", &handle, 0, &buffer, sizeof buffer, &count, 1),
            ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(DosFindFirst("C:\\DIR\\*.EXE", &handle, 0, &buffer, sizeof buffer, &count, 1),
            ERROR_NO_MORE_FILES);
  EXPECT_EQ(DosFindFirst("Q:\\*", &handle, 0, &buffer, sizeof buffer, &count, 1), ERROR_INVALID_DRIVE);
  // Wildcards are accepted in the last part of a path but not in a directory name.
  EXPECT_EQ(DosFindFirst("C:\\D*\\X", &handle, 0, &buffer, sizeof buffer, &count, 1), ERROR_INVALID_NAME);
  EXPECT_EQ(DosFindFirst("C:\\DIR\\*", &handle, 0, &buffer, sizeof buffer, &count, 2), ERROR_INVALID_LEVEL);
  // A handle passed in must be one of the two special values or belong to an open search.
  handle = 0x777;
  EXPECT_EQ(DosFindFirst("C:\\DIR\\*", &handle, 0, &buffer, sizeof buffer, &count, 1), ERROR_INVALID_HANDLE);
  EXPECT_EQ(DosFindNext(0x777, &buffer, sizeof buffer, &count), ERROR_INVALID_HANDLE);
  EXPECT_EQ(DosFindClose(0x777), ERROR_INVALID_HANDLE);

  handle = HDIR_SYSTEM;
  // HDIR_SYSTEM is used as it stands and not replaced by a new handle. The second DosFindFirst on
  // it drops the rest of the first search, so after README there is nothing more to find.
  ASSERT_EQ(DosFindFirst("C:\\DIR\\*", &handle, 0, &buffer, sizeof buffer, &count, 1), NO_ERROR);
  EXPECT_EQ(handle, HDIR_SYSTEM);
  ASSERT_EQ(DosFindFirst("C:\\DIR\\README", &handle, 0, &buffer, sizeof buffer, &count, 1), NO_ERROR);
  EXPECT_EQ(DosFindNext(handle, &buffer, sizeof buffer, &count), ERROR_NO_MORE_FILES);  // restarted
  EXPECT_EQ(DosFindClose(handle), NO_ERROR);
  EXPECT_EQ(DosFindClose(handle), ERROR_INVALID_HANDLE);
}

}  // namespace
