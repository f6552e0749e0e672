/*
 * Moves single bits and bit fields between callers and a stdio stream, through the block and the
 * one-byte buffer of a BITFILE. Reads fetch a byte when mask is back at 0x80, and bitFileRead
 * refills the block; writes assemble a byte in putBit, and writeBlock empties the block. A record
 * serves one direction only, because next and fill mean different things in each, and must be
 * closed by the function for that direction.
 */
#include "lzss/decoder/bitio.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "os2/crt.h"
#include "os2/dos.h"

namespace {

PFNFATALNOTICE fatalNotice;  // set once at start-up, before any expansion runs

// Owns the stream from here on: if the record cannot be allocated, the stream is closed.
PBITFILE adopt(FILE* stream) {
  if (!stream) return nullptr;
  auto* bitFile = static_cast<PBITFILE>(std::malloc(sizeof(BITFILE)));
  if (!bitFile) {
    std::fclose(stream);
    return nullptr;
  }
  bitFile->stream = stream;
  bitFile->mask = 0x80;
  bitFile->buffer = 0;
  bitFile->rc = NO_ERROR;
  // Equal next and fill mean an empty block, so the first read goes to the stream.
  bitFile->next = BITIO_HEADROOM;
  bitFile->fill = BITIO_HEADROOM;
  return bitFile;
}

// Call it right after the failed operation, while errno still belongs to it. The result is never
// 0, since rc 0 means no failure.
ULONG streamError() {
  ULONG rc = os2::apiretFromErrno(errno);
  return rc == NO_ERROR ? ERROR_GEN_FAILURE : rc;
}

// The next input byte, or -1 when the stream has none.
int nextByte(PBITFILE bitFile) {
  if (bitFile->next == bitFile->fill) {
    const UCHAR* bytes;
    if (bitFileRead(bitFile, &bytes) == 0) return -1;
    // bitFileRead marked the whole block as handed out; stepping back to its start leaves the
    // bytes after this one unread.
    bitFile->next = static_cast<size_t>(bytes - bitFile->block);
  }
  return bitFile->block[bitFile->next++];
}

void fetchIfNeeded(PBITFILE bitFile) {
  if (bitFile->mask != 0x80) return;
  int byte = nextByte(bitFile);
  if (byte < 0) fatal_error("Fatal error in InputBit!\n");
  bitFile->buffer = byte;
}

void advanceMask(PBITFILE bitFile) {
  bitFile->mask >>= 1;
  if (bitFile->mask == 0) bitFile->mask = 0x80;
}

bool writeBlock(PBITFILE bitFile) {
  size_t pending = bitFile->next;
  // Cleared before the write, so a block that failed is not written again.
  bitFile->next = 0;
  if (pending == 0) return true;
  if (std::fwrite(bitFile->block, 1, pending, bitFile->stream) == pending) return true;
  bitFile->rc = streamError();
  return false;
}

void putBit(PBITFILE bitFile, bool bit) {
  if (bit) bitFile->buffer |= bitFile->mask;
  bitFile->mask >>= 1;
  if (bitFile->mask != 0) return;
  bitFile->block[bitFile->next++] = static_cast<UCHAR>(bitFile->buffer);
  // Flushing at 65536 keeps next below that afterwards, which leaves room for the partial byte
  // added at the close.
  if (bitFile->next == BITIO_BLOCK_SIZE && !writeBlock(bitFile)) fatal_error("Fatal error in OutputBit!\n");
  bitFile->buffer = 0;
  bitFile->mask = 0x80;
}

}  // namespace

PBITFILE OpenInputBitFile(PCSZ name) { return adopt(os2::fopen(name, "rb")); }

PBITFILE OpenOutputBitFile(PCSZ name) {
  // The file takes its name's place only when closed whole; a link at the name is replaced.
  PBITFILE bitFile = adopt(os2::openReplacement(name, "wb"));
  // Output fills the block from index 0; the input headroom would count as eight pending bytes.
  if (bitFile) bitFile->next = 0;
  return bitFile;
}

PBITFILE openInputBitStream(FILE* stream) { return adopt(stream); }

int InputBit(PBITFILE bitFile) {
  fetchIfNeeded(bitFile);
  int bit = (bitFile->buffer & bitFile->mask) ? 1 : 0;
  advanceMask(bitFile);
  return bit;
}

ULONG InputBits(PBITFILE bitFile, int count) {
  ULONG result = 0;
  if (count < 1 || count > 32) return 0;
  // For count 3 field runs 4, 2, 1, so the bits 1, 0, 1 give 5.
  for (ULONG field = 1u << (count - 1); field != 0; field >>= 1) {
    fetchIfNeeded(bitFile);
    if (bitFile->buffer & bitFile->mask) result |= field;
    advanceMask(bitFile);
  }
  return result;
}

void OutputBit(PBITFILE bitFile, int bit) { putBit(bitFile, bit != 0); }

void OutputBits(PBITFILE bitFile, ULONG value, int count) {
  if (count < 1 || count > 32) return;
  for (ULONG field = 1u << (count - 1); field != 0; field >>= 1) putBit(bitFile, (value & field) != 0);
}

void CloseInputBitFile(PBITFILE bitFile) {
  std::fclose(bitFile->stream);
  std::free(bitFile);
}

void CloseOutputBitFile(PBITFILE bitFile) {
  if (bitFile->mask != 0x80) bitFile->block[bitFile->next++] = static_cast<UCHAR>(bitFile->buffer);
  bool written = writeBlock(bitFile);
  // A close that cannot flush the stream loses the tail of the file as surely as a failed write.
  if (written) {
    written = os2::commitReplacement(bitFile->stream) == 0;
  } else {
    std::fclose(bitFile->stream);  // drops the file
  }
  // Freed first, because fatal_error does not return.
  std::free(bitFile);
  if (!written) fatal_error("Fatal error in CloseBitFile!\n");
}

void setFatalErrorNotice(PFNFATALNOTICE notice) { fatalNotice = notice; }

void fatal_error(PCSZ text) {
  if (fatalNotice) fatalNotice(text);
  // exit does not unwind the stack, so destructors of the callers' locals do not run.
  std::exit(1);
}

size_t bitFileRead(PBITFILE bitFile, const UCHAR** bytes) {
  if (bitFile->next == bitFile->fill) {
    // Resetting both restores the headroom and keeps the block empty if nothing is read.
    bitFile->next = bitFile->fill = BITIO_HEADROOM;
    if (bitFile->rc != NO_ERROR) return 0;
    size_t got = std::fread(bitFile->block + BITIO_HEADROOM, 1, BITIO_BLOCK_SIZE, bitFile->stream);
    if (got == 0) {
      if (std::ferror(bitFile->stream)) bitFile->rc = streamError();
      return 0;
    }
    bitFile->fill += got;
  }
  *bytes = bitFile->block + bitFile->next;
  size_t count = bitFile->fill - bitFile->next;
  bitFile->next = bitFile->fill;
  return count;
}

void bitFileUnread(PBITFILE bitFile, const UCHAR* bytes, size_t count) {
  // Also keeps a null `bytes` with count 0, as giveBack passes after the end of input, away from
  // memmove.
  if (count == 0) return;
  bitFile->next -= count;
  std::memmove(bitFile->block + bitFile->next, bytes, count);
}
