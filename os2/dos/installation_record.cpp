// The installation record's text format (installation_record.h) and its file
// in the prefix.
#include "os2/dos/installation_record.h"

#include <dirent.h>
#include <sys/stat.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "hostio/replacement_file.h"
#include "hostio/unique_dir.h"
#include "os2/dos/platform.h"

namespace os2::dos {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

std::string escapeField(const std::string& text) {
  std::string out;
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
  std::istringstream in(value);
  for (std::string raw; std::getline(in, raw, ' ');) {
    std::string field;
    if (raw.empty() || !unescapeField(raw, &field)) return false;
    fields->push_back(std::move(field));
  }
  return true;
}

bool sameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

bool isSha256(const std::string& text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

bool wholeNumber(const std::string& text, long long* value) {
  if (text.empty() || text.size() > 19 || !std::all_of(text.begin(), text.end(), ::isdigit)) return false;
  *value = std::stoll(text);
  return true;
}

bool parseFile(const std::string& value, RecordedFile* file) {
  std::vector<std::string> fields;
  if (!splitFields(value, &fields) || fields.size() != 4) return false;
  const std::string& time = fields[1];
  size_t dot = time.find('.');
  long long seconds = 0, nanoseconds = 0;
  if (dot == std::string::npos || !wholeNumber(time.substr(0, dot), &seconds) ||
      !wholeNumber(time.substr(dot + 1), &nanoseconds) || nanoseconds > 999999999)
    return false;
  if (!wholeNumber(fields[0], &file->size) || !isSha256(fields[2]) || fields[3].empty()) return false;
  file->seconds = seconds;
  file->nanoseconds = long(nanoseconds);
  file->sha256 = fields[2];
  file->path = fields[3];
  return true;
}

bool parseObject(const std::string& value, RecordedObject* object) {
  std::vector<std::string> fields;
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
  return slash == std::string::npos ? std::string() : path.substr(0, slash <= 2 ? 3 : slash);
}

// The components of an OS/2 path, its drive first.
std::vector<std::string> components(const std::string& path) {
  std::vector<std::string> parts;
  std::istringstream in(path);
  for (std::string part; std::getline(in, part, '\\');)
    if (!part.empty()) parts.push_back(part);
  return parts;
}

}  // namespace

std::string renderFileEntry(const RecordedFile& file) {
  char time[48];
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
  text += "Name=" + record.name + "\nDirectory=" + record.directory + "\nMedium=" + record.medium +
          "\nScript=" + record.scriptSha256 + "\nStarted=" + record.started + "\nEnded=" + record.ended +
          "\nOutcome=" + record.outcome + "\nProcess=" + std::to_string(record.process.pid) + ' ' +
          std::to_string(record.process.startTime) + "\n[Entries]\n";
  for (const RecordedFile& file : record.files) text += renderFileEntry(file);
  for (const std::string& directory : record.directories) text += renderDirectoryEntry(directory);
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
  if (record->fileIndex.size() != record->files.size()) {
    record->fileIndex.clear();
    for (size_t i = 0; i < record->files.size(); ++i) record->fileIndex[folded(record->files[i].path)] = i;
  }
  auto [place, added] = record->fileIndex.try_emplace(folded(file.path), record->files.size());
  if (added)
    record->files.push_back(std::move(file));
  else
    record->files[place->second] = std::move(file);
}

void addDirectory(InstallationRecord* record, const std::string& path) {
  for (const std::string& known : record->directories)
    if (sameName(known, path)) return;
  record->directories.push_back(path);
}

void addObject(InstallationRecord* record, RecordedObject object) {
  for (RecordedObject& known : record->objects) {
    if (!object.objectId.empty() && sameName(known.objectId, object.objectId)) {
      object.created = object.created || known.created;  // created by an earlier run into the same place
      known = std::move(object);
      return;
    }
  }
  record->objects.push_back(std::move(object));
}

std::string commonDirectory(const InstallationRecord& record) {
  std::vector<std::string> common;
  bool first = true;
  auto meet = [&](const std::string& directory) {
    std::vector<std::string> parts = components(directory);
    if (first) {
      common = parts;
      first = false;
      return;
    }
    size_t same = 0;
    while (same < common.size() && same < parts.size() && sameName(common[same], parts[same])) ++same;
    common.resize(same);
  };
  for (const RecordedFile& file : record.files) meet(parentOf(file.path));
  for (const std::string& directory : record.directories) meet(directory);
  if (common.empty()) return {};
  std::string path = common[0] + '\\';
  for (size_t i = 1; i < common.size(); ++i) path += (i > 1 ? "\\" : "") + common[i];
  return path;
}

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
      section = line.substr(1, line.size() - 2);
      continue;
    }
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
  if (record->name.empty()) record->name = name;
  // The journal holds what the program added since the record was written;
  // once the record is whole again, the journal's entries are in it already.
  std::string journal;
  if (readWhole(base + ".journal", &journal, &failure) && !parseRecord(journal, true, record, &why)) {
    *error = base + ".journal: " + why;
    return false;
  }
  if (record->outcome == "running" && !hostio::isAlive(record->process)) record->outcome = "killed";
  if (record->directory.empty()) record->directory = commonDirectory(*record);
  return true;
}

int saveRecord(const InstallationRecord& record) {
  const std::string directory = recordsDirectory();
  if (mkdir(directory.c_str(), 0755) != 0 && errno != EEXIST) return errno;
  hostio::ReplacementFile file;
  if (int error = file.create(directory + '/' + record.name + ".ini", 0644)) return error;
  const std::string text = renderRecord(record);
  if (std::fwrite(text.data(), 1, text.size(), file.stream()) != text.size()) return errno ? errno : EIO;
  return file.commit();
}

std::vector<std::string> recordNames() {
  std::vector<std::string> names;
  hostio::UniqueDir listing(opendir(recordsDirectory().c_str()));
  if (!listing) return names;
  while (const dirent* entry = readdir(listing.get())) {
    std::string name = entry->d_name;
    if (name.size() > 4 && name[0] != '.' && name.compare(name.size() - 4, 4, ".ini") == 0)
      names.push_back(name.substr(0, name.size() - 4));
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace os2::dos
