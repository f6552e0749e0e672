// The record of one installation, as the platform keeps it in the prefix
// (installed/NAME.ini), and its text format: what the process that ran the
// installation created, read and written here by the recorder and by the
// `installed` command alike.
//
//   [Installation]
//   Name=VNDRL
//   Directory=C:\VNDRL
//   Medium=D:\DISC1                (the directory of the setup.ini read)
//   Script=<SHA-256 of the medium's setup.ini, 64 hex digits>
//   Started=2027-01-04T17:25:37Z
//   Ended=2027-01-04T17:25:39Z
//   Outcome=completed            (failed, aborted; running while its program runs)
//   Process=<pid> <start time>   (the program that runs or ran it)
//   [Entries]
//   File=<size> <modification time, s.ns> <SHA-256> C:\VNDRL\VANDREL.EXE
//   Directory=C:\VNDRL\DATA      (created by the installation, not there before)
//   Object=<created|updated> <object ID> <class> <location> <title>
//
// The fields of an entry are separated by one blank; inside a field, '%', a
// blank and control characters are written as %XX. While the program runs,
// the entries it adds go to installed/NAME.journal, one line appended each;
// its end writes the whole record anew (through a replacement file) and
// removes the journal. A record still "running" whose program is gone has
// Outcome "killed" when read, its journal's complete lines being its entries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "hostio/process_identity.h"

namespace os2::dos {

struct RecordedFile {
  std::string path;  // the OS/2 name, "C:\DIR\NAME"
  long long size = 0;
  int64_t seconds = 0;  // modification time as installed
  long nanoseconds = 0;
  std::string sha256;  // 64 lower-case hex digits
};

struct RecordedObject {
  bool created = false;  // false: it was there and the installation updated it
  std::string objectId, className, location, title;
};

struct InstallationRecord {
  std::string name;       // the record's own name: installed/NAME.ini
  std::string directory;  // what every entry lies in, OS/2 form
  std::string medium, scriptSha256;
  std::string started, ended;
  std::string outcome;  // completed, failed, aborted, running, killed
  hostio::ProcessIdentity process;
  std::vector<RecordedFile> files;
  std::vector<std::string> directories;
  std::vector<RecordedObject> objects;
  // The files' places by their folded names, for addFile (rebuilt when the files changed otherwise).
  std::unordered_map<std::string, size_t> fileIndex;
};

// The text of a record, as above.
std::string renderRecord(const InstallationRecord& record);
// One entry line of the journal (with its line feed).
std::string renderFileEntry(const RecordedFile& file);
std::string renderDirectoryEntry(const std::string& path);
std::string renderObjectEntry(const RecordedObject& object);

// Adds one entry of a file, a directory or an object to the record; a later
// entry for the same file or object takes the earlier one's place.
void addFile(InstallationRecord* record, RecordedFile file);
void addDirectory(InstallationRecord* record, const std::string& path);
void addObject(InstallationRecord* record, RecordedObject object);

// The directory that holds every file and directory of the record (the
// deepest one that does, compared without regard to case); empty when none.
std::string commonDirectory(const InstallationRecord& record);

// The deepest directory holding every path it met so far, met one by one.
class CommonDirectory {
 public:
  void meet(std::string_view directory);
  std::string path() const;  // empty when none was met

 private:
  std::string common_;  // without a backslash at its end
  bool first_ = true;
};

// One line of a record's entries or of a journal (without its line feed):
// 'F', 'D' or 'O' for a File, Directory or Object entry, with the file's or
// directory's path in *path, or the object in *object; 0 when malformed.
char parseEntry(const std::string& line, std::string* path, RecordedObject* object);

// Reads a record's text. false with "line N: why" in *error for a line that
// is not as above. `journal`: the text is a journal, whose last line may be
// cut short by a kill (dropped) and which holds entries only.
bool parseRecord(const std::string& text, bool journal, InstallationRecord* record, std::string* error);

// The prefix's directory of records, prefix/installed.
std::string recordsDirectory();

// Reads the record NAME (its .ini and, while "running", its journal) and
// tells a running one whose program has gone as "killed". false with a
// message naming the record's file and line.
bool loadRecord(const std::string& name, InstallationRecord* record, std::string* error);
// Reads the [Installation] section of the record NAME only, a running one
// whose program has gone told as "killed", as loadRecord does.
bool loadRecordHeader(const std::string& name, InstallationRecord* header, std::string* error);
// Writes the record whole through a replacement file into `directory` (the
// prefix's records unless given): 0 or the errno value.
int saveRecord(const InstallationRecord& record, const std::string& directory = recordsDirectory());
// Writes the record `header.name` anew through a replacement file into
// `directory`: the header's fields, then the entries of `sources` (record
// files, whose [Entries] are taken, and journals, whose last line cut short
// is dropped; a name that is not there counts as empty), a later entry of a
// file, directory or object taking an earlier one's place as loadRecord
// reads them; the record's Directory becomes the common directory of its
// entries, when they have one. The entries are streamed, and file and
// directory entries taken as they are written (the reader checks them), so
// that a record of any size costs 24 bytes of memory an entry and a few
// hundred nanoseconds. 0, the errno value, or EINVAL for a source with a
// line that is no entry (nothing is written then).
int foldRecord(InstallationRecord header, const std::vector<std::string>& sources,
               const std::string& directory);

// The names of the records there are, sorted.
std::vector<std::string> recordNames();

}  // namespace os2::dos
