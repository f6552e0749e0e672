// The record's text: what is written reads back the same, and a damaged
// record is refused with its line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "os2/dos/installation_record.h"

namespace {

using os2::dos::InstallationRecord;

// Checks the record's text form by sending records through the render functions and parseRecord,
// then comparing fields or the exact error text. parseRecord's flag tells the two inputs apart:
// false for a whole record with its sections, true for a journal of bare entry lines. addFile,
// addObject and addDirectory are tried on records in memory, foldRecord on real files in a scratch
// directory. kSha has the 64 hexadecimal digits of a digest and is used where the content behind
// it does not matter.
const std::string kSha(64, 'a');

// A file entry's values are path, size, seconds, nanoseconds and digest. The fold test also starts
// from this record and relies on its READ ME path and its object ID, so a change here must be
// carried over there.
InstallationRecord sample() {
  InstallationRecord record;
  record.name = "VNDRL";
  record.directory = "C:\\VNDRL";
  record.medium = "D:\\";
  record.scriptSha256 = kSha;
  record.started = "2027-01-04T17:25:37Z";
  record.outcome = "completed";
  record.process = {1234, 5678};
  // Names with blanks, a percent sign and a line feed must survive the fields.
  record.files.push_back({"C:\\VNDRL\\READ ME 100%.TXT", 12, 1799084170, 276170760, kSha});
  record.directories.push_back("C:\\VNDRL\\MY DATA");
  record.objects.push_back({true, "<WP_VNDFOLDER>", "WPFolder", "<WP_DESKTOP>", "Vandrel\nfor OS/2"});
  return record;
}

TEST(RecordFormat, WhatIsWrittenReadsBackTheSame) {
  const InstallationRecord written = sample();
  InstallationRecord read;
  std::string error;
  ASSERT_TRUE(os2::dos::parseRecord(os2::dos::renderRecord(written), false, &read, &error)) << error;
  EXPECT_EQ(read.name, written.name);
  EXPECT_EQ(read.directory, written.directory);
  EXPECT_EQ(read.process, written.process);
  ASSERT_EQ(read.files.size(), 1u);
  EXPECT_EQ(read.files[0].path, written.files[0].path);
  EXPECT_EQ(read.files[0].size, 12);
  EXPECT_EQ(read.files[0].nanoseconds, 276170760);
  ASSERT_EQ(read.directories.size(), 1u);
  EXPECT_EQ(read.directories[0], "C:\\VNDRL\\MY DATA");
  ASSERT_EQ(read.objects.size(), 1u);
  EXPECT_EQ(read.objects[0].title, "Vandrel\nfor OS/2");
  EXPECT_TRUE(read.objects[0].created);
}

// Paths and object IDs are matched without regard to case, so each second call replaces an entry
// instead of adding one: the size goes from 1 to 2 and the title from A to B.
TEST(RecordFormat, ALaterEntryTakesTheEarliersPlaceAndAnUpdateKeepsCreated) {
  InstallationRecord record;
  os2::dos::addFile(&record, {"C:\\A\\X", 1, 0, 0, kSha});
  os2::dos::addFile(&record, {"c:\\a\\x", 2, 0, 0, kSha});
  os2::dos::addObject(&record, {true, "<ID>", "WPFolder", "<WP_DESKTOP>", "A"});
  os2::dos::addObject(&record, {false, "<id>", "WPFolder", "<WP_DESKTOP>", "B"});
  ASSERT_EQ(record.files.size(), 1u);
  EXPECT_EQ(record.files[0].size, 2);
  ASSERT_EQ(record.objects.size(), 1u);
  EXPECT_TRUE(record.objects[0].created);  // created by the first run into the place
  EXPECT_EQ(record.objects[0].title, "B");
}

// Each entry can only shorten the answer. The first file gives its parent, C:\VNDRL\DATA; the
// second shares only C:\VNDRL, which keeps the spelling of the first; C:\OTHER leaves the drive's
// root, with its backslash. An empty record gives an empty string.
TEST(RecordFormat, TheCommonDirectoryIsTheDeepestHoldingEveryEntry) {
  InstallationRecord record;
  EXPECT_EQ(os2::dos::commonDirectory(record), "");
  os2::dos::addFile(&record, {"C:\\VNDRL\\DATA\\A", 1, 0, 0, kSha});
  EXPECT_EQ(os2::dos::commonDirectory(record), "C:\\VNDRL\\DATA");
  os2::dos::addFile(&record, {"C:\\vndrl\\B", 1, 0, 0, kSha});
  EXPECT_EQ(os2::dos::commonDirectory(record), "C:\\VNDRL");
  os2::dos::addDirectory(&record, "C:\\OTHER");
  EXPECT_EQ(os2::dos::commonDirectory(record), "C:\\");
}

TEST(RecordFormat, ADamagedRecordIsRefusedWithItsLine) {
  const std::string head = "[Installation]\nName=X\n[Entries]\n";
  // A well-formed entry: size, seconds.nanoseconds, digest, path. Its first 20 characters reach
  // just one digit into the digest and have no line feed, which a whole record reports as an error
  // of its own.
  const std::string file = "File=1 2.000000003 " + kSha + " C:\\X\\A\n";
  struct Case {
    std::string text, error;
  } cases[] = {
      {head + file + "File=1 2.3 " + kSha + "\n", "line 5: a malformed File entry"},
      {head + "File=1 2.3 " + std::string(64, 'g') + " C:\\X\\A\n", "line 4: a malformed File entry"},
      {head + "File=-1 2.3 " + kSha + " C:\\X\\A\n", "line 4: a malformed File entry"},
      {head + "File=1 2.3 " + kSha + " C:\\X\\%4\n", "line 4: a malformed File entry"},
      {head + "Object=made <ID> WPFolder <WP_DESKTOP> T\n", "line 4: a malformed Object entry"},
      {head + "Unknown=1\n", "line 4: unknown entry Unknown"},
      {"[Installation]\nColour=red\n", "line 2: unknown key Colour"},
      {"[Installation]\nProcess=12\n", "line 2: a malformed Process"},
      {"Name=X\n", "line 1: a line outside the sections"},
      {"[Other]\n", "line 1: unknown section [Other]"},
      {head + "no equals sign\n", "line 4: not KEY=VALUE"},
      {head + file.substr(0, 20), "line 4: the record ends inside a line"},
  };
  for (const Case& c : cases) {
    InstallationRecord record;
    std::string error;
    EXPECT_FALSE(os2::dos::parseRecord(c.text, false, &record, &error)) << c.text;
    // The whole message is compared, so a change in its wording or in the line counting fails
    // here.
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(RecordFormat, AJournalsLastLineCutShortByAKillIsDropped) {
  const std::string line = os2::dos::renderFileEntry({"C:\\X\\A", 1, 2, 3, kSha});
  const std::string second = os2::dos::renderFileEntry({"C:\\X\\B", 1, 2, 3, kSha});
  InstallationRecord record;
  std::string error;
  // Thirty characters are fewer than the digest alone, so the second entry surely ends inside its
  // line. With the journal flag that is no error, and the entry before it is kept.
  ASSERT_TRUE(os2::dos::parseRecord(line + second.substr(0, 30), true, &record, &error)) << error;
  ASSERT_EQ(record.files.size(), 1u);
  EXPECT_EQ(record.files[0].path, "C:\\X\\A");
  // A journal holds entries alone, so a section header in one is refused.
  EXPECT_FALSE(os2::dos::parseRecord("[Installation]\n", true, &record, &error));
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The unnamed stream is destroyed at the end of the statement, so the text is flushed and the file
// closed before anything reads it.
void writeText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The record folded from its file and a journal holds each file, directory
// and object once, as a reader of both finds them, and nothing of a source
// it cannot read.
TEST(RecordFormat, AFoldedRecordIsWhatItsFileAndJournalReadAs) {
  // mkdtemp writes the final name over the X's in place, so it needs a modifiable string, and dir
  // is copied from it only afterwards.
  std::string scratch = (std::filesystem::temp_directory_path() / "record-fold-XXXXXX").string();
  ASSERT_NE(mkdtemp(scratch.data()), nullptr);
  const std::string dir = scratch, ini = dir + "/VNDRL.ini", journal = dir + "/VNDRL.journal";
  InstallationRecord earlier = sample();
  // Named by the ini alone, so it shows that folding keeps entries the journal does not mention.
  earlier.files.push_back({"C:\\VNDRL\\KEPT", 1, 0, 0, kSha});
  writeText(ini, os2::dos::renderRecord(earlier));
  // The sample's READ ME file in another case and with size 99: the fold must see one file and
  // take this later entry.
  const std::string again = os2::dos::renderFileEntry({"c:\\vndrl\\read me 100%.txt", 99, 0, 0, kSha});
  writeText(journal,
            os2::dos::renderDirectoryEntry("C:\\VNDRL\\MY DATA") + again +
                os2::dos::renderObjectEntry({false, "<WP_VNDFOLDER>", "WPFolder", "<WP_DESKTOP>", "New"}) +
                os2::dos::renderFileEntry({"C:\\OTHER\\NEW", 2, 0, 0, kSha}) +
                os2::dos::renderFileEntry({"C:\\VNDRL\\CUT", 3, 0, 0, kSha}).substr(0, 25));

  InstallationRecord expected, header = sample(), folded;
  std::string error;
  ASSERT_TRUE(os2::dos::parseRecord(readText(ini), false, &expected, &error)) << error;
  // Parsed into the same record as the ini, so the journal's entries are merged over the earlier
  // ones. The order matters, as the later entry wins.
  ASSERT_TRUE(os2::dos::parseRecord(readText(journal), true, &expected, &error)) << error;
  header.outcome = "killed";
  // The ini is both a source and the file that gets rewritten. A journal that does not exist is no
  // error, and the outcome comes from the header, not from the "completed" in the ini.
  ASSERT_EQ(os2::dos::foldRecord(header, {ini, journal, dir + "/NONE.journal"}, dir, true), 0);
  const std::string text = readText(ini);
  ASSERT_TRUE(os2::dos::parseRecord(text, false, &folded, &error)) << error << text;
  EXPECT_EQ(folded.outcome, "killed");
  EXPECT_EQ(folded.directory, "C:\\");                 // C:\OTHER\NEW lies outside C:\VNDRL
  auto files = [](const InstallationRecord& record) {  // in any order
    std::vector<std::pair<std::string, long long>> list;
    for (const auto& file : record.files) list.emplace_back(file.path, file.size);
    std::sort(list.begin(), list.end());
    return list;
  };
  EXPECT_EQ(files(folded), files(expected)) << text;
  EXPECT_EQ(text.find("READ ME"), std::string::npos) << text;  // only the later entry, in its own case
  EXPECT_EQ(folded.directories, expected.directories);
  ASSERT_EQ(folded.objects.size(), 1u);
  EXPECT_TRUE(folded.objects[0].created);  // an update keeps what the earlier run created
  EXPECT_EQ(folded.objects[0].title, "New");

  // The digest and path are lacking but the line feed is there, so this is a malformed entry and
  // not one cut short by a kill.
  writeText(journal, "File=1 2\n");
  EXPECT_EQ(os2::dos::foldRecord(header, {ini, journal}, dir, true), EINVAL);
  EXPECT_EQ(readText(ini), text);  // left as it was
  std::filesystem::remove_all(dir);
}

}  // namespace
