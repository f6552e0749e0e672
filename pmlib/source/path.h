// Operations on OS/2 path texts and on the directories they name. Drive
// numbers count from 1 for A; paths fit GetPathLength() bytes.
#pragma once

#include "os2/os2def.h"

// Cuts a path into drive number, directory from the drive's root, and name.
// A path that exists gives its last component as name; one that does not
// exist is all directory, with an empty name. Any output may be null. When the
// path or the result does not fit, or no memory can be had, nothing is written.
VOID SplitPath(PCSZ path, PULONG drive, PSZ directory, PSZ name);

// Creates every missing directory of the path, from the root downwards.
// 0, or the OS/2 code of the first directory that could not be created.
ULONG CreatePath(PCSZ path);

// The fully qualified path: drive, colon, directory and name; a path that
// does not exist ends with a backslash. The empty text when it cannot be formed.
PSZ QualifyPath(PCSZ path, PSZ output);

// Appends a component behind a backslash, unless the path is empty or ends
// with one.
PSZ AppendPath(PSZ path, PCSZ component);

// Joins drive (0 for none), directory and name, each optional.
PSZ MergePath(ULONG drive, PCSZ directory, PCSZ name, PSZ output);

// Makes the path's drive the default drive and the path its current
// directory; the code of DosSetCurrentDir.
ULONG SetPath(PCSZ path);

// TRUE when a search for the file pattern (wildcards allowed) finds a file
// or a directory.
BOOL IsDirectory(PCSZ spec);
