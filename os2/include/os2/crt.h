// The C runtime's file calls with OS/2 semantics: OS/2 paths, and text mode
// streams that write "\n" as CR LF and, when reading, drop CR and end at a
// 0x1A byte. The streams are ordinary FILE* streams of the host library.
#pragma once

#include <cstdio>
#include <memory>

#include "os2/os2def.h"

struct stat;

namespace os2 {

namespace dos {
struct MappedPath;
}

// Mode as for std::fopen; without "b" the stream is a text stream.
FILE* fopen(const char* path, const char* mode);
// fopen(path, "rb"), and the status of the file it opened in *status: what
// is read is that file, whatever takes its name later.
FILE* openForReading(const char* path, struct stat* status);
int remove(const char* path);

// The length in bytes of the file at `path`, as fopen(path, "rb"), a seek to
// its end and ftell would give it, without opening the file: -1 with errno
// set when that fopen would fail (the permission to read is asked of the
// system as an open would check it). With `status`, the file's status as
// the look found it too.
long fileLength(const char* path, struct stat* status = nullptr);
int rename(const char* oldPath, const char* newPath);
// The host's status of what is at `path`, a link followed: 0, or -1 with
// errno set (ENOENT when nothing is there).
int stat(const char* path, struct stat* status);

// A write stream ("w" or "wb") onto a new file that takes the place of
// `path` only at commitReplacement. Until then, and when the stream is
// closed with fclose instead (a kill of its thread closes it so too), `path`
// stays as it was and nothing of the new file is left. A link at `path` is
// replaced, never written through; a directory there fails the open, and
// a device or FIFO there is written into as os2::fopen would.
FILE* openReplacement(const char* path, const char* mode);
// Flushes and closes the stream and puts its file in place: 0, or EOF with
// errno when a write, the close or the renaming failed (`path` unchanged).
int commitReplacement(FILE* stream);

// A binary stream as openReplacement(target, "wb") gives it, whose new file
// already holds a copy of the file `source`, with its permissions and times,
// as DosCopy(source, target, DCPY_EXISTING) leaves them; *sourceStatus gets
// the source's status as the copy read it. Null with errno set when the
// source is not a file that can be read, or the target not a file or
// nothing (EEXIST for a device or FIFO there), or the copy fails.
FILE* openReplacementCopy(const char* source, const char* target, struct stat* sourceStatus);

// A directory that many new files are made in, looked up once: the calls
// that take it look up only a file's name in it (without regard to case, as
// in every OS/2 path), and give what the same call with the whole path
// would. A value its caller keeps while the directory stays where it was.
struct FileDirectory {
  std::shared_ptr<const dos::MappedPath> mapped;  // the platform's own
};
// 0, or -1 with errno: ENOENT when it (or a directory above it) is not
// there, ENOTDIR when it is not a directory.
int openDirectory(const char* path, FileDirectory* directory);
// Whether `name` in `directory` is free for a new file: 0 when nothing is
// there, EEXIST when something is; else the errno of the failed look.
int nameState(const FileDirectory& directory, const char* name);
// openReplacement and openReplacementCopy of `name` in `directory`.
FILE* openReplacement(const FileDirectory& directory, const char* name, const char* mode);
FILE* openReplacementCopy(const char* source, const FileDirectory& directory, const char* name,
                          struct stat* sourceStatus);

// A write stream ("w" or "wb") onto `path` emptied, for a log, as OS/2's
// fopen gives one: a file there is truncated and written in place (it keeps
// its permissions and owner), unless it is read-only (no write permission
// for anyone), which fails the call (EACCES) and stays as it is; a link there
// is replaced by a new file, never followed; a directory, device or FIFO
// there fails the call.
FILE* openLog(const char* path, const char* mode);

// The OS/2 return code for the errno a failed stream call left (ENOSPC gives
// ERROR_DISK_FULL, ENOENT ERROR_FILE_NOT_FOUND, ...).
APIRET apiretFromErrno(int error);

}  // namespace os2
