// The installation record's text format (installation_record.h) and its file
// in the prefix.
#include "os2/dos/installation_record.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string_view>

#include "hostio/replacement_file.h"
#include "hostio/unique_dir.h"
#include "os2/dos/platform.h"

namespace os2::dos {
namespace {

// Turns installation records into text and back, and keeps them as files. Rendering escapes the
// entry fields that can hold blanks, and parsing splits at blanks before it unescapes, so both
// sides must change together. parseRecord passes entries to the add functions, which merge
// repeated ones; loadRecord uses this to lay a journal over its record. foldRecord merges whole
// sources without holding their file and directory entries: it reads the sources twice, first to
// learn which entry for a path comes last, then to copy those lines out.
constexpr char kHex[] = "0123456789ABCDEF";

// '%' is escaped too, so a '%' in the output always starts an escape and unescapeField can undo it
// exactly: "A B" becomes A%20B. Backslashes pass unchanged, which foldRecord relies on.
std::string escapeField(const std::string& text) {
  std::string out;
  // Unsigned, so that bytes from 0x80 up do not turn negative and pass for control characters.
  for (unsigned char c : text) {
    if (c == '%' || c == ' ' || c < 0x20 || c == 0x7f) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += char(c);
    }
  }
  return out;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool unescapeField(const std::string& field, std::string* out) {
  out->clear();
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '%') {
      *out += field[i];
      continue;
    }
    // A digit missing at the end of the field counts as malformed, so "A%2" is refused and nothing
    // is read past the end.
    int high = i + 1 < field.size() ? hexValue(field[i + 1]) : -1;
    int low = i + 2 < field.size() ? hexValue(field[i + 2]) : -1;
    if (high < 0 || low < 0) return false;
    *out += char(high * 16 + low);
    i += 2;
  }
  return true;
}

// The blank-separated fields of an entry's value, unescaped; false when one is malformed.
bool splitFields(const std::string& value, std::vector<std::string>* fields) {
  fields->clear();
  // The test is <= so that a blank at the very end is noticed: "a " leaves start equal to the
  // size, finds an empty field there and is refused. Two blanks in a row and an empty value fail
  // the same way.
  for (size_t start = 0; start <= value.size();) {
    size_t blank = value.find(' ', start);
    if (blank == std::string::npos) blank = value.size();
    std::string field;
    if (blank == start || !unescapeField(value.substr(start, blank - start), &field)) return false;
    fields->push_back(std::move(field));
    start = blank + 1;
  }
  return true;
}

bool sameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

bool isSha256(std::string_view text) {
  // Capital digits are refused; digests are kept in lower case.
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

bool wholeNumber(std::string_view text, long long* value) {
  // Nineteen digits stay below 2^64, so the sum cannot wrap; the test after the loop then refuses
  // what is beyond a signed 64-bit number. Signs and blanks are refused as non-digits.
  if (text.empty() || text.size() > 19) return false;
  unsigned long long number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + unsigned(c - '0');
  }
  if (number > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return false;
  *value = (long long)number;
  return true;
}

// Size, time and digest are digits and letters, never escaped; only the path is.
bool parseFile(const std::string& value, RecordedFile* file) {
  // Without any blank, first + 1 wraps to 0 and the second search finds nothing either, so the one
  // test on third covers every value with too few blanks. A fourth blank is refused as well, since
  // one inside the path would have been written as %20.
  const size_t first = value.find(' '), second = value.find(' ', first + 1);
  const size_t third = second == std::string::npos ? second : value.find(' ', second + 1);
  if (third == std::string::npos || value.find(' ', third + 1) != std::string::npos) return false;
  const std::string_view text(value);
  const std::string_view time = text.substr(first + 1, second - first - 1);
  const std::string_view digest = text.substr(second + 1, third - second - 1);
  const size_t dot = time.find('.');
  long long seconds = 0, nanoseconds = 0;
  // The part after the dot is a count of nanoseconds, not a decimal fraction: 12.5 means 5 ns
  // after second 12, the same as 12.000000005.
  if (dot == std::string::npos || !wholeNumber(time.substr(0, dot), &seconds) ||
      !wholeNumber(time.substr(dot + 1), &nanoseconds) || nanoseconds > 999999999)
    return false;
  // Size and path go straight into *file, so after false it may be half filled; the callers use a
  // local one and drop it.
  if (!wholeNumber(text.substr(0, first), &file->size) || !isSha256(digest) ||
      !unescapeField(value.substr(third + 1), &file->path) || file->path.empty())
    return false;
  file->seconds = seconds;
  file->nanoseconds = long(nanoseconds);
  file->sha256 = digest;
  return true;
}

bool parseObject(const std::string& value, RecordedObject* object) {
  std::vector<std::string> fields;
  // A blank inside a title arrives as %20, so it does not add a sixth field.
  if (!splitFields(value, &fields) || fields.size() != 5) return false;
  if (fields[0] != "created" && fields[0] != "updated") return false;
  object->created = fields[0] == "created";
  object->objectId = fields[1];
  object->className = fields[2];
  object->location = fields[3];
  object->title = fields[4];
  return true;
}

bool parseProcess(const std::string& value, hostio::ProcessIdentity* process) {
  size_t blank = value.find(' ');
  long long pid = 0, start = 0;
  if (blank == std::string::npos || !wholeNumber(value.substr(0, blank), &pid) ||
      !wholeNumber(value.substr(blank + 1), &start))
    return false;
  process->pid = pid_t(pid);
  process->startTime = uint64_t(start);
  return true;
}

// A header line's key and the field it sets.
std::string* headerField(InstallationRecord* record, const std::string& key) {
  // The pointer leads into the record itself, so the caller sets the field by assigning through
  // it. Process is not listed because it is two numbers, which parseRecord hands to parseProcess.
  if (key == "Name") return &record->name;
  if (key == "Directory") return &record->directory;
  if (key == "Medium") return &record->medium;
  if (key == "Script") return &record->scriptSha256;
  if (key == "Started") return &record->started;
  if (key == "Ended") return &record->ended;
  if (key == "Outcome") return &record->outcome;
  return nullptr;
}

bool readWhole(const std::string& path, std::string* text, int* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = errno;
    return false;
  }
  std::ostringstream content;
  content << in.rdbuf();
  *text = content.str();
  return true;
}

std::string parentOf(const std::string& path) {
  size_t slash = path.rfind('\\');
  // A file in a drive's root keeps the backslash: C:\A.TXT gives C:\, while C:\APP\A.TXT gives
  // C:\APP. Without a backslash the result is empty.
  return slash == std::string::npos ? std::string() : path.substr(0, slash <= 2 ? 3 : slash);
}

}  // namespace

std::string renderFileEntry(const RecordedFile& file) {
  char time[48];
  // Nine digits with leading zeros make the text a true decimal as well: 5 s and 40 ns is written
  // as 5.000000040.
  std::snprintf(time, sizeof time, "%lld.%09ld", (long long)file.seconds, file.nanoseconds);
  return "File=" + std::to_string(file.size) + ' ' + time + ' ' + file.sha256 + ' ' + escapeField(file.path) +
         '\n';
}

std::string renderDirectoryEntry(const std::string& path) { return "Directory=" + escapeField(path) + '\n'; }

std::string renderObjectEntry(const RecordedObject& object) {
  return std::string("Object=") + (object.created ? "created " : "updated ") + escapeField(object.objectId) +
         ' ' + escapeField(object.className) + ' ' + escapeField(object.location) + ' ' +
         escapeField(object.title) + '\n';
}

std::string renderRecord(const InstallationRecord& record) {
  std::string text = "; The record of one installation (the installed command reads it)\n[Installation]\n";
  // Header values are written without escaping and read back as everything after the first '=', so
  // they may hold blanks and '=' but no line feed.
  text += "Name=" + record.name + "\nDirectory=" + record.directory + "\nMedium=" + record.medium +
          "\nScript=" + record.scriptSha256 + "\nStarted=" + record.started + "\nEnded=" + record.ended +
          "\nOutcome=" + record.outcome + "\nProcess=" + std::to_string(record.process.pid) + ' ' +
          std::to_string(record.process.startTime) + "\n[Entries]\n";
  for (const RecordedFile& file : record.files) text += renderFileEntry(file);
  for (const std::string& directory : record.directories) text += renderDirectoryEntry(directory);
  // Objects must stay last: foldRecord cuts this text before the first object line and puts its
  // file and directory entries in between.
  for (const RecordedObject& object : record.objects) text += renderObjectEntry(object);
  return text;
}

void addFile(InstallationRecord* record, RecordedFile file) {
  // An index, not a walk: an installation of many files would be quadratic.
  auto folded = [](const std::string& path) {
    std::string key = path;
    for (char& c : key)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return key;
  };
  // The index counts as current while it has as many keys as there are files. A record whose files
  // were filled in directly has it rebuilt here.
  if (record->fileIndex.size() != record->files.size()) {
    record->fileIndex.clear();
    for (size_t i = 0; i < record->files.size(); ++i) record->fileIndex[folded(record->files[i].path)] = i;
  }
  // files.size() is the place a new file is about to get, so the index and the vector grow
  // together. For a known path nothing is inserted, and place->second is where the newer file
  // overwrites the older.
  auto [place, added] = record->fileIndex.try_emplace(folded(file.path), record->files.size());
  if (added)
    record->files.push_back(std::move(file));
  else
    record->files[place->second] = std::move(file);
}

void addDirectory(InstallationRecord* record, const std::string& path) {
  // The first spelling of a directory stays; a repeat that differs only in case adds nothing.
  for (const std::string& known : record->directories)
    if (sameName(known, path)) return;
  record->directories.push_back(path);
}

void addObject(InstallationRecord* record, RecordedObject object) {
  for (RecordedObject& known : record->objects) {
    // An object without an ID cannot be matched with another and is appended each time.
    if (!object.objectId.empty() && sameName(known.objectId, object.objectId)) {
      object.created = object.created || known.created;  // created by an earlier run into the same place
      known = std::move(object);
      return;
    }
  }
  record->objects.push_back(std::move(object));
}

// Narrows common_ to what it shares with one more path; it can only get shorter after the first.
// C:\APP\BIN and C:\APP\DOC agree for 7 characters, the last backslash among them at 6, which
// leaves C:\APP.
void CommonDirectory::meet(std::string_view path) {
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  if (first_) {
    common_ = path;
    first_ = false;
    return;
  }
  // The longest run of whole names both begin with, compared without regard to case.
  size_t same = 0, end = 0;
  while (same < common_.size() && same < path.size() &&
         std::toupper(static_cast<unsigned char>(common_[same])) ==
             std::toupper(static_cast<unsigned char>(path[same]))) {
    // Remembers the last backslash both share, the place to cut back to when the match stops
    // inside a name.
    if (common_[same] == '\\') end = same;
    ++same;
  }
  // The match may be kept in full only if it stops at the end of a name in both paths. C:\APP and
  // C:\APP\BIN keep C:\APP, but C:\APP and C:\APPS agree for 6 characters with an S following, so
  // the cut goes back to C: instead.
  const bool endOfName =
      (same == common_.size() || common_[same] == '\\') && (same == path.size() || path[same] == '\\');
  common_.resize(endOfName ? same : end);
}

std::string CommonDirectory::path() const {
  // Also empty when the paths met share no drive, as C:\A and D:\B.
  if (common_.empty()) return {};
  return common_.find('\\') == std::string::npos ? common_ + '\\' : common_;  // a drive's root ends in '\'
}

std::string commonDirectory(const InstallationRecord& record) {
  CommonDirectory common;
  // A file counts with the directory it lies in, a recorded directory with itself.
  for (const RecordedFile& file : record.files) common.meet(parentOf(file.path));
  for (const std::string& directory : record.directories) common.meet(directory);
  return common.path();
}

char parseEntry(const std::string& line, std::string* path, RecordedObject* object) {
  size_t equals = line.find('=');
  if (equals == std::string::npos) return 0;
  const std::string value = line.substr(equals + 1);
  const std::string key = line.substr(0, equals);
  if (key == "File") {
    RecordedFile file;
    // The whole entry is checked although only its path is passed on.
    if (!parseFile(value, &file)) return 0;
    *path = std::move(file.path);
    return 'F';
  }
  if (key == "Directory") return unescapeField(value, path) && !path->empty() ? 'D' : 0;
  if (key == "Object") return parseObject(value, object) ? 'O' : 0;
  return 0;
}

// Adds to what the record already holds, which is how loadRecord applies a journal after the .ini.
// When it returns false, the lines before the bad one have already been added.
bool parseRecord(const std::string& text, bool journal, InstallationRecord* record, std::string* error) {
  size_t start = 0;
  int number = 0;
  std::string section = journal ? "Entries" : "";
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    ++number;
    if (end == std::string::npos) {
      if (journal) return true;  // the line a kill cut short
      *error = "line " + std::to_string(number) + ": the record ends inside a line";
      return false;
    }
    std::string line = text.substr(start, end - start);
    start = end + 1;
    auto refuse = [&](const std::string& why) {
      *error = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      if (journal) return refuse("a journal holds entries only");
      if (line != "[Installation]" && line != "[Entries]") return refuse("unknown section " + line);
      // Takes the brackets off, so [Entries] becomes Entries. Until a first section line is met, a
      // record's section is empty and its KEY=VALUE lines are refused.
      section = line.substr(1, line.size() - 2);
      continue;
    }
    // The first '=' ends the key, so the value may contain more of them.
    size_t equals = line.find('=');
    if (equals == std::string::npos) return refuse("not KEY=VALUE");
    std::string key = line.substr(0, equals), value = line.substr(equals + 1);
    if (section == "Installation") {
      if (key == "Process") {
        if (!parseProcess(value, &record->process)) return refuse("a malformed Process");
      } else if (std::string* field = headerField(record, key)) {
        *field = value;
      } else {
        return refuse("unknown key " + key);
      }
    } else if (section == "Entries") {
      if (key == "File") {
        RecordedFile file;
        if (!parseFile(value, &file)) return refuse("a malformed File entry");
        addFile(record, std::move(file));
      } else if (key == "Directory") {
        std::string path;
        if (!unescapeField(value, &path) || path.empty()) return refuse("a malformed Directory entry");
        addDirectory(record, path);
      } else if (key == "Object") {
        RecordedObject object;
        if (!parseObject(value, &object)) return refuse("a malformed Object entry");
        addObject(record, std::move(object));
      } else {
        return refuse("unknown entry " + key);
      }
    } else {
      return refuse("a line outside the sections");
    }
  }
  return true;
}

std::string recordsDirectory() { return prefixPath() + "/installed"; }

bool loadRecord(const std::string& name, InstallationRecord* record, std::string* error) {
  const std::string base = recordsDirectory() + '/' + name;
  std::string text;
  int failure = 0;
  *record = {};
  if (!readWhole(base + ".ini", &text, &failure)) {
    *error = base + ".ini: " + (failure == ENOENT ? std::string("no such record") : std::strerror(failure));
    return false;
  }
  std::string why;
  if (!parseRecord(text, false, record, &why)) {
    *error = base + ".ini: " + why;
    return false;
  }
  // A record without a Name line takes the name of its file.
  if (record->name.empty()) record->name = name;
  // The journal holds what the program added since the record was written;
  // once the record is whole again, the journal's entries are in it already.
  std::string journal;
  // Without a journal the record stands as it is; a complete but malformed line in one fails the
  // whole load.
  if (readWhole(base + ".journal", &journal, &failure) && !parseRecord(journal, true, record, &why)) {
    *error = base + ".journal: " + why;
    return false;
  }
  // The start time goes with the pid because the system may give the same pid to a later process.
  // Only the loaded copy changes; the file still says running.
  if (record->outcome == "running" && !hostio::isAlive(record->process)) record->outcome = "killed";
  // Comes after the journal, so that its entries count for the common directory too.
  if (record->directory.empty()) record->directory = commonDirectory(*record);
  return true;
}

bool loadRecordHeader(const std::string& name, InstallationRecord* header, std::string* error) {
  const std::string path = recordsDirectory() + '/' + name + ".ini";
  *header = {};
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  std::string text;
  // Stopping at [Entries] keeps the cost independent of the number of entries. getline takes the
  // line feed off, and it is put back because parseRecord refuses a line without one.
  for (std::string line; std::getline(in, line) && line != "[Entries]";) text += line + '\n';
  std::string why;
  if (!parseRecord(text, false, header, &why)) {
    *error = path + ": " + why;
    return false;
  }
  if (header->name.empty()) header->name = name;
  if (header->outcome == "running" && !hostio::isAlive(header->process)) header->outcome = "killed";
  return true;
}

int saveRecord(const InstallationRecord& record, const std::string& directory) {
  // A directory that is already there is the usual case. Only the last part of the path is
  // created, so its parent must exist.
  if (mkdir(directory.c_str(), 0755) != 0 && errno != EEXIST) return errno;
  hostio::ReplacementFile file;
  if (int error = file.create(directory + '/' + record.name + ".ini", 0644)) return error;
  const std::string text = renderRecord(record);
  // EIO stands in when errno is 0, because returning 0 would report the failed write as a success.
  if (std::fwrite(text.data(), 1, text.size(), file.stream()) != text.size()) return errno ? errno : EIO;
  return file.commit();
}

namespace {

// A file or directory entry by its kind and its path as written, folded to
// capitals: two hashes of 64 bits, so that two entries with the same key
// name the same file (a chance of 2^-128 that they do not).
struct EntryKey {
  uint64_t first = 14695981039346656037ull;  // FNV-1a
  uint64_t second = 0x9e3779b97f4a7c15ull;
  auto operator<=>(const EntryKey&) const = default;
};

// The key of a File or Directory line; false for another line.
bool entryKey(const std::string& line, EntryKey* key) {
  size_t path;
  if (line.compare(0, 5, "File=") == 0)
    path = line.rfind(' ') + 1;  // the last field
  else if (line.compare(0, 10, "Directory=") == 0)
    path = 10;
  else
    return false;
  *key = {};
  auto mix = [&](unsigned char c) {
    key->first = (key->first ^ c) * 1099511628211ull;
    key->second = (key->second ^ c) * 0xff51afd7ed558ccdull;
    key->second ^= key->second >> 29;
  };
  // The first letter, F or D, goes into the key, so a file and a directory with the same path stay
  // apart.
  mix(static_cast<unsigned char>(line[0]));
  // Folds a to z as addFile does, so C:\App and C:\APP get the same key. The path is taken in its
  // escaped form.
  for (size_t i = path; i < line.size(); ++i) {
    const char c = line[i];
    mix(static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
  }
  return true;
}

// An entry line met in the first pass: all that is kept of it in memory,
// 24 bytes.
struct SeenEntry {
  EntryKey key;
  uint64_t place;  // its source in the top 16 bits, its offset there below
  // Compares the key first and then the place, so after sorting the entries for one path stand
  // together with the latest last.
  auto operator<=>(const SeenEntry&) const = default;
};

// Source 2 at offset 100 gives 2 * 2^48 + 100, so places order by source and then by offset. This
// holds for sources below 65536, which foldRecord checks, and offsets below 2^48.
uint64_t placeOf(uint32_t source, uint64_t offset) { return uint64_t(source) << 48 | offset; }

// One source of entries, read a line at a time.
class EntrySource {
 public:
  EntrySource(const std::string& path, bool journal)
      : journal_(journal), file_(std::fopen(path.c_str(), "rb")) {
    // A file that is not there counts as an empty source; another failure to open makes the source
    // unusable.
    missing_ = !file_ && errno == ENOENT;
  }
  ~EntrySource() {
    if (file_) std::fclose(file_);
    // getline allocates and grows this buffer with malloc, so it is released with free.
    std::free(buffer_);
  }
  // A copy would close the same file and free the same buffer a second time.
  EntrySource(const EntrySource&) = delete;
  EntrySource& operator=(const EntrySource&) = delete;

  bool usable() const { return file_ || missing_; }
  // Needed before the first pass as well as the second: a journal's lines count as entries only
  // once inEntries_ is set here.
  void rewind() {
    if (file_) std::rewind(file_);
    offset_ = 0;
    inEntries_ = journal_;
  }
  // The next entry line and where it starts: 1, 0 at the end, -1 for a
  // record that ends inside a line.
  int next(std::string* line, uint64_t* at) {
    for (;;) {
      if (!file_) return 0;
      ssize_t got = getline(&buffer_, &capacity_, file_);
      if (got <= 0) return 0;
      *at = offset_;
      // Skipped lines are counted too, so the offset is the line's true position in the file and
      // comes out the same in both passes.
      offset_ += uint64_t(got);
      if (buffer_[got - 1] != '\n') return journal_ ? 0 : -1;  // a journal's last line cut short by a kill
      line->assign(buffer_, size_t(got - 1));
      if (line->empty() || (*line)[0] == ';') continue;
      if ((*line)[0] == '[' && !journal_) {
        // Lines of a record outside [Entries] are read past without a check. In a journal a
        // section line is not skipped, and foldRecord refuses it.
        inEntries_ = *line == "[Entries]";
        continue;
      }
      if (inEntries_) return 1;
    }
  }

 private:
  bool journal_;
  FILE* file_;
  bool missing_ = false;
  bool inEntries_ = false;
  char* buffer_ = nullptr;
  size_t capacity_ = 0;
  uint64_t offset_ = 0;
};

bool journalPath(const std::string& path) {
  return path.size() > 8 && path.compare(path.size() - 8, 8, ".journal") == 0;
}

}  // namespace

// Later sources win over earlier ones, so a journal has to follow the record it adds to. Only keys
// and places are kept from the first pass; the lines themselves are read again in the second.
int foldRecord(InstallationRecord header, const std::vector<std::string>& sources,
               const std::string& directory) {
  std::vector<std::unique_ptr<EntrySource>> inputs;
  // A source's number has to fit the 16 bits that placeOf gives it.
  if (sources.size() >= 1u << 16) return EINVAL;
  for (const std::string& path : sources) {
    inputs.push_back(std::make_unique<EntrySource>(path, journalPath(path)));
    if (!inputs.back()->usable()) return errno;
  }
  // First pass: every file and directory entry's key and place, the objects
  // merged as they come (there are few), the directories of them all.
  std::vector<SeenEntry> seen;
  CommonDirectory common;
  std::string line, path;
  // Entries that came with the header are dropped, so the result holds those of the sources alone.
  header.files.clear();
  header.directories.clear();
  header.objects.clear();
  for (uint32_t source = 0; source < inputs.size(); ++source) {
    inputs[source]->rewind();
    uint64_t at = 0;
    for (int more; (more = inputs[source]->next(&line, &at)) != 0;) {
      SeenEntry entry{{}, placeOf(source, at)};
      if (more > 0 && entryKey(line, &entry.key)) {
        // Its path as written: escaping leaves every backslash, so the
        // common directory of escaped paths is the escaped common directory.
        seen.push_back(entry);
        const std::string_view written =
            std::string_view(line).substr(line[0] == 'F' ? line.rfind(' ') + 1 : 10);
        common.meet(line[0] == 'F' ? written.substr(0, written.rfind('\\')) : written);
        continue;
      }
      RecordedObject object;
      // Comes before the output is created, so a refused source leaves the old record as it was.
      if (more < 0 || parseEntry(line, &path, &object) != 'O') return EINVAL;
      addObject(&header, std::move(object));
    }
  }
  std::sort(seen.begin(), seen.end());
  // The paths were met in escaped form, so the result is unescaped once here. If they have nothing
  // in common, the header's own directory stays.
  if (unescapeField(common.path(), &path) && !path.empty()) header.directory = path;

  if (mkdir(directory.c_str(), 0755) != 0 && errno != EEXIST) return errno;
  hostio::ReplacementFile file;
  if (int error = file.create(directory + '/' + header.name + ".ini", 0644)) return error;
  FILE* out = file.stream();
  const std::string head = renderRecord(header);  // the objects, merged, at its end
  // With files and directories cleared, only objects follow [Entries]. The match starts at the
  // line feed before the first of them, and the + 1 below leaves that line feed with the first
  // part.
  const size_t objectsAt = head.find("\nObject=");
  std::fwrite(head.data(), 1, objectsAt == std::string::npos ? head.size() : objectsAt + 1, out);
  // Second pass: each entry unless a later one names the same file or directory.
  for (uint32_t source = 0; source < inputs.size(); ++source) {
    inputs[source]->rewind();
    uint64_t at = 0;
    while (inputs[source]->next(&line, &at) > 0) {
      SeenEntry self{{}, placeOf(source, at)};
      if (!entryKey(line, &self.key)) continue;  // an object's, written at the end
      // The first pass put this very entry into seen, so upper_bound gives the one after it. For a
      // path at offset 50 of source 0 and again in source 1, the first finds the second there and
      // is skipped; the second finds another key or the end and is written.
      auto later = std::upper_bound(seen.begin(), seen.end(), self);
      if (later != seen.end() && later->key == self.key) continue;  // superseded
      line += '\n';
      std::fwrite(line.data(), 1, line.size(), out);
    }
  }
  if (objectsAt != std::string::npos)
    std::fwrite(head.data() + objectsAt + 1, 1, head.size() - objectsAt - 1, out);
  // The stream's error flag stays set once a write has failed, so this one test before the commit
  // covers the writes above.
  if (std::ferror(out)) return errno ? errno : EIO;
  return file.commit();
}

std::vector<std::string> recordNames() {
  std::vector<std::string> names;
  hostio::UniqueDir listing(opendir(recordsDirectory().c_str()));
  // A directory that cannot be opened, as before the first installation, gives an empty list.
  if (!listing) return names;
  while (const dirent* entry = readdir(listing.get())) {
    std::string name = entry->d_name;
    // More than four characters, so that something is left once .ini is cut off. Names starting
    // with a dot and journals are passed over.
    if (name.size() > 4 && name[0] != '.' && name.compare(name.size() - 4, 4, ".ini") == 0)
      names.push_back(name.substr(0, name.size() - 4));
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace os2::dos
