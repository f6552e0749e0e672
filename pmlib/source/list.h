// A general list: each entry is a private copy of the caller's bytes, kept in
// a doubly linked chain and identified by the address of that copy. An
// address stays valid until its entry is removed or the list is closed.
// The copies are carved out of blocks that the list owns, so that a list of
// many entries costs few allocations.
#pragma once

#include "os2/os2def.h"

typedef struct LstHeader* HLST;
typedef HLST* PHLST;

// Front-insertion: LstAddEntry puts new entries at the front.
#define LST_FRONT 0x0001

// Called by LstEnumerate with an entry address and the user value; the walk
// goes on only while it returns exactly 1.
typedef LONG (*PFNLSTENUM)(PVOID entry, PVOID user);

ULONG LstOpen(PHLST phlst);
ULONG LstClose(HLST hlst);
VOID LstSetStyle(HLST hlst, ULONG style);
PVOID LstQueryEntry(HLST hlst, ULONG position);
ULONG LstQueryEntrySize(HLST hlst, PVOID entry);
PVOID LstSetEntry(HLST hlst, ULONG position, const VOID* data, ULONG size);
PVOID LstAddEntry(HLST hlst, const VOID* data, ULONG size);
ULONG LstRemoveEntry(HLST hlst, PVOID entry);
PVOID LstEnumerate(HLST hlst, PFNLSTENUM callback, PVOID user);
ULONG LstQueryCount(HLST hlst);
ULONG LstQueryIndex(HLST hlst, PVOID entry);
PVOID LstQueryNextEntry(HLST hlst, PVOID entry);
PVOID LstQueryPrevEntry(HLST hlst, PVOID entry);
