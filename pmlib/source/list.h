// A general list: each entry is a private copy of the caller's bytes, kept in
// a doubly linked chain and identified by the address of that copy. An
// address stays valid until its entry is removed or the list is closed.
// The copies are carved out of blocks that the list owns, so that a list of
// many entries costs few allocations. Entries are aligned for pointers and
// for numbers of up to 8 bytes.
#pragma once

#include "os2/os2def.h"

typedef struct LstHeader* HLST;
typedef HLST* PHLST;

// A pool of memory for many lists: opening a list in it, and adding an
// entry, take a piece of the pool's large chunks instead of an allocation of
// their own, and what a closed list or a removed entry gave back is used
// again by the next list or entry of its size.
typedef struct LstPoolHeader* HLSTPOOL;

// Front-insertion: LstAddEntry puts new entries at the front.
#define LST_FRONT 0x0001

// Called by LstEnumerate with an entry address and the user value; the walk
// goes on only while it returns exactly 1.
typedef LONG (*PFNLSTENUM)(PVOID entry, PVOID user);

ULONG LstOpen(PHLST phlst);
ULONG LstClose(HLST hlst);

// 0, or 8 when there is no memory.
ULONG LstOpenPool(HLSTPOOL* phpool);
// Frees the pool's memory, and so closes every list still open in it: their
// handles and entries are invalid afterwards. 0, or 6 for a null pool.
ULONG LstClosePool(HLSTPOOL hpool);
// As LstOpen, for a list whose header and entries come from the pool; such a
// list is closed with LstClose or with its pool. 6 for a null pool.
ULONG LstOpenInPool(PHLST phlst, HLSTPOOL hpool);
VOID LstSetStyle(HLST hlst, ULONG style);
PVOID LstQueryEntry(HLST hlst, ULONG position);
ULONG LstQueryEntrySize(HLST hlst, PVOID entry);
PVOID LstSetEntry(HLST hlst, ULONG position, const VOID* data, ULONG size);
PVOID LstAddEntry(HLST hlst, const VOID* data, ULONG size);
// As LstAddEntry, without bytes to copy: the new entry's `size` bytes are
// undefined until the caller writes them through the address returned.
PVOID LstAddRoom(HLST hlst, ULONG size);
ULONG LstRemoveEntry(HLST hlst, PVOID entry);
PVOID LstEnumerate(HLST hlst, PFNLSTENUM callback, PVOID user);
ULONG LstQueryCount(HLST hlst);
ULONG LstQueryIndex(HLST hlst, PVOID entry);
PVOID LstQueryNextEntry(HLST hlst, PVOID entry);
PVOID LstQueryPrevEntry(HLST hlst, PVOID entry);
