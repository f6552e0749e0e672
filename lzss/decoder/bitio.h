// Bit-stream files: a file read or written one bit, or one field of up to 32
// bits, at a time. Bits run from the most significant (0x80) to the least
// significant of each byte; a field is stored most significant bit first, and
// fields follow each other with no alignment.
//
// The stream is read and written through a block inside the record, so a bit
// costs no library call; the record is allocated at the open and nothing after.
#pragma once

#include <cstddef>
#include <cstdio>

#include "os2/os2def.h"

#define BITIO_BLOCK_SIZE 65536u
// Room in front of the input block for bytes handed back (bitFileUnread).
#define BITIO_HEADROOM 8u

typedef struct _BITFILE {
  FILE* stream;
  UCHAR mask;   // the bit of buffer that the next operation reads or sets; 0x80: none in use
  LONG buffer;  // reading: the last byte fetched; writing: the byte being assembled
  ULONG rc;     // the first failure of the stream: 0, or the OS/2 code
  size_t next;  // reading: the next byte of block to hand out; writing: bytes pending in block
  size_t fill;  // reading: the end of the valid bytes of block
  UCHAR block[BITIO_HEADROOM + BITIO_BLOCK_SIZE];
} BITFILE, *PBITFILE;

// The opens return nullptr when the record cannot be allocated or the file
// cannot be opened (binary mode). An output file is written beside its name
// and takes the name's place at CloseOutputBitFile, replacing an older file
// or a link there; until then, or when the process ends first, nothing changes.
PBITFILE OpenInputBitFile(PCSZ name);
PBITFILE OpenOutputBitFile(PCSZ name);
// Takes over an open input stream, which CloseInputBitFile closes; nullptr
// (and the stream closed) when the record cannot be allocated.
PBITFILE openInputBitStream(FILE* stream);

// Reading: the next bit, or the next `count` (1 to 32) bits as a number. When
// the stream has no further byte they call fatal_error.
int InputBit(PBITFILE bitFile);
ULONG InputBits(PBITFILE bitFile, int count);

// Writing: a nonzero bit is a 1; OutputBits writes the low `count` bits of
// value. A byte that cannot be written ends in fatal_error.
void OutputBit(PBITFILE bitFile, int bit);
void OutputBits(PBITFILE bitFile, ULONG value, int count);

void CloseInputBitFile(PBITFILE bitFile);
// Writes the pending partial byte (its low bits 0) and the block, then closes;
// a failed write or close ends in fatal_error.
void CloseOutputBitFile(PBITFILE bitFile);

// Ends the process with status 1, after the notice that the program has set
// (the installer shows "Severe file expansion error!"); with none set,
// nothing is shown. `text` names the failure for the reader of the code.
[[noreturn]] void fatal_error(PCSZ text);

// What fatal_error shows before the process ends: a function given `text`.
typedef void (*PFNFATALNOTICE)(PCSZ text);
void setFatalErrorNotice(PFNFATALNOTICE notice);

// Byte access for fast readers (the LZSS decoder), in place of InputBit while
// no bit of a fetched byte is pending (mask 0x80). bitFileRead hands out the
// unread bytes of the block, reading the next block when it is empty, and
// returns their count: 0 at the end of the stream or after a read error (rc
// is then set). bitFileUnread gives back the last `count` bytes handed out,
// which are read again next; up to BITIO_HEADROOM of them may come from an
// earlier block, if the caller passes their values.
size_t bitFileRead(PBITFILE bitFile, const UCHAR** bytes);
void bitFileUnread(PBITFILE bitFile, const UCHAR* bytes, size_t count);
