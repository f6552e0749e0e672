// The profile engine: an INI text file read completely into memory, queried
// and updated there, and written back on request. One profile is open at a
// time, for the whole process; the engine takes no locks.
//
// Section and key names are significant to 63 characters: longer names, in the
// file or from a caller, are cut to 63 when stored and when looked up. Letters
// A to Z match without regard to case. Lines are read in pieces of up to 255
// characters, each piece taken as a line of its own. Lookups take constant
// time, however many sections and keys the file holds.
#pragma once

#include "os2/os2def.h"

// Reads the file as text into a new profile, releasing the one still open.
// 0: read to its end, or the file cannot be opened (the profile is then empty);
// -1: null or empty name, nothing changes; 8: memory ran out, the profile keeps
// what was read before; 32: a read error stopped reading, likewise.
SHORT OpenProfile(PCSZ fileName);

// Releases the open profile; the name is not used. Always 0.
SHORT CloseProfile(PCSZ fileName);

// Writes the profile as text, replacing the file. 0: written; 1: the file
// cannot be opened or a write failed, so the file is not complete.
SHORT SaveProfile(PCSZ fileName);

// With a null section: the name list of all sections. With a null key: the
// name list of the section's keys. Else the key's value, cut to size - 1
// characters. 0 on success; -1 when the section or key is missing or a name
// list does not fit, and the buffer then holds the default, cut likewise.
// A name list is each name with a zero byte behind it, then one more zero.
// A size of 0 leaves the buffer untouched.
SHORT GetPrivateProfileString(PCSZ section, PCSZ key, PCSZ defaultText, PCH buffer, USHORT size);

// Adds or replaces a key; a null value deletes the key, a null key the whole
// section. 0: done; 8: no memory, the profile is unchanged; -1: no profile is
// open, the section name is null, or what is to be deleted does not exist.
SHORT WritePrivateProfileString(PCSZ section, PCSZ key, PCSZ value);

// The size in bytes of a name list: of the sections (null section) or of the
// section's keys. 0 and the size; -1 when the section does not exist.
SHORT queryProfileSize(PCSZ section, PULONG size);

// The name list of the sections, or of a section's keys, in a heap block that
// the caller frees with free(). 0: done; 8: no memory (buffer null, size the
// size needed); -1 (keys only): no such section, buffer null and size 0.
SHORT QueryProfileApps(PCH* buffer, PULONG size);
SHORT QueryProfileKeys(PCSZ section, PCH* buffer, PULONG size);

// How a name read from the file was not taken as written.
#define PROFILE_NAME_CUT 1    // longer than 63 characters, and cut
#define PROFILE_NAME_SPLIT 2  // a section or key that began inside a line longer than a piece
#define PROFILE_LINE_ZERO 3   // a line holding a zero byte, its text cut there; among the section names

// The first name of the open profile's file, in file order, that was not
// taken as written: with a null section, among the section names; with a
// null key, among the key names of the section that a lookup finds; else the
// name of the key that a lookup finds. Its kind (above), or 0 when there is
// none (the buffer is then empty); the name as read, cut to size - 1
// characters, in the buffer, and its line number in *line.
SHORT queryProfileFlaw(PCSZ section, PCSZ key, PCH buffer, USHORT size, PULONG line);
