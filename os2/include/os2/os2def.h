// Base types and macros of the OS/2 platform interface.
//
// Fixed-width on every host: ULONG and LONG are 32 bits, handles are 32-bit
// values from the platform's tables, and MPARAM / MRESULT are wide enough to
// carry an address.
#pragma once

#include <cstdint>

// Gives the OS/2 names to fixed-width host types and packs and unpacks the values that travel in
// messages. Handles are plain 32-bit numbers, while MPARAM and MRESULT are pointers, so a number
// put into one is first cut to its unsigned width and then widened through uintptr_t. The FROMMP
// and FROMMR macros undo what the MPFROM and MRFROM macros did, and sender and receiver must use
// matching pairs. The remaining macros split and join ordinary integers, and the structures hold
// coordinates.
typedef uint8_t UCHAR;
typedef char CHAR;
typedef uint8_t BYTE;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef int32_t LONG;
typedef uint32_t ULONG;
// A 32-bit integer and not the C++ bool: any nonzero value counts as true, so test it against
// zero, since a 2 would not equal TRUE.
typedef uint32_t BOOL;
typedef ULONG APIRET;
typedef void VOID;

typedef char* PSZ;
typedef const char* PCSZ;
typedef char* PCH;
typedef void* PVOID;
typedef UCHAR* PUCHAR;
typedef BYTE* PBYTE;
typedef SHORT* PSHORT;
typedef USHORT* PUSHORT;
typedef LONG* PLONG;
typedef ULONG* PULONG;
typedef BOOL* PBOOL;

typedef ULONG LHANDLE;
typedef LHANDLE HAB;
typedef LHANDLE HMQ;
typedef LHANDLE HWND;
typedef LHANDLE HPS;
typedef LHANDLE HBITMAP;
typedef LHANDLE HPOINTER;
typedef LHANDLE HMODULE;
typedef LHANDLE HEV;
typedef LHANDLE HDIR;
typedef LHANDLE HFILE;
typedef LHANDLE HSWITCH;
typedef LHANDLE HOBJECT;
typedef LHANDLE HPROGRAM;
typedef ULONG TID;
typedef ULONG PID;
typedef ULONG ERRORID;
typedef HWND* PHWND;
typedef TID* PTID;
typedef PID* PPID;
typedef HEV* PHEV;
typedef HDIR* PHDIR;

#define NULLHANDLE ((LHANDLE)0)
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Message parameters and results carry either numbers or addresses.
typedef void* MPARAM;
typedef void* MRESULT;
typedef MPARAM* PMPARAM;

#define MPVOID ((MPARAM)0)
#define MPFROMP(p) ((MPARAM)(p))
#define MPFROMHWND(h) ((MPARAM)(uintptr_t)(ULONG)(h))
#define MPFROMCHAR(c) ((MPARAM)(uintptr_t)(USHORT)(c))
#define MPFROMSHORT(s) ((MPARAM)(uintptr_t)(USHORT)(s))
// The first value goes to the low half: MPFROM2SHORT(1, 2) gives 0x00020001. The USHORT casts keep
// a negative s1 from spreading its sign over s2; -1 becomes 0xFFFF.
#define MPFROM2SHORT(s1, s2) ((MPARAM)(uintptr_t)(((ULONG)(USHORT)(s1)) | (((ULONG)(USHORT)(s2)) << 16)))
#define MPFROMSH2CH(s, c1, c2) \
  ((MPARAM)(uintptr_t)(((ULONG)(USHORT)(s)) | ((ULONG)(UCHAR)(c1) << 16) | ((ULONG)(UCHAR)(c2) << 24)))
#define MPFROMLONG(l) ((MPARAM)(uintptr_t)(ULONG)(l))

#define PVOIDFROMMP(mp) ((PVOID)(mp))
#define HWNDFROMMP(mp) ((HWND)(ULONG)(uintptr_t)(mp))
#define CHAR1FROMMP(mp) ((UCHAR)(uintptr_t)(mp))
#define CHAR2FROMMP(mp) ((UCHAR)((uintptr_t)(mp) >> 8))
#define CHAR3FROMMP(mp) ((UCHAR)((uintptr_t)(mp) >> 16))
#define CHAR4FROMMP(mp) ((UCHAR)((uintptr_t)(mp) >> 24))
#define SHORT1FROMMP(mp) ((USHORT)(uintptr_t)(mp))
#define SHORT2FROMMP(mp) ((USHORT)((ULONG)(uintptr_t)(mp) >> 16))
// Keeps the low 32 bits only. An address must be read with PVOIDFROMMP, or a 64-bit host loses its
// upper half.
#define LONGFROMMP(mp) ((ULONG)(uintptr_t)(mp))

#define MRFROMP(p) ((MRESULT)(p))
#define MRFROMSHORT(s) ((MRESULT)(uintptr_t)(USHORT)(s))
#define MRFROM2SHORT(s1, s2) ((MRESULT)(uintptr_t)(((ULONG)(USHORT)(s1)) | (((ULONG)(USHORT)(s2)) << 16)))
#define MRFROMLONG(l) ((MRESULT)(uintptr_t)(ULONG)(l))
#define PVOIDFROMMR(mr) ((PVOID)(mr))
#define SHORT1FROMMR(mr) ((USHORT)(uintptr_t)(mr))
#define SHORT2FROMMR(mr) ((USHORT)((ULONG)(uintptr_t)(mr) >> 16))
#define LONGFROMMR(mr) ((ULONG)(uintptr_t)(mr))

// The shift binds tighter than the OR, so only h moves up: MAKEULONG(0x1234, 0x5678) gives
// 0x56781234.
#define MAKEULONG(l, h) ((ULONG)(((USHORT)(l)) | ((ULONG)((USHORT)(h))) << 16))
#define MAKELONG(l, h) ((LONG)MAKEULONG(l, h))
// Both arguments have to be below 0x100, or the low one runs into the high byte. MAKEUSHORT(0x34,
// 0x12) gives 0x1234.
#define MAKEUSHORT(l, h) (((USHORT)(l)) | ((USHORT)(h)) << 8)
#define LOUSHORT(l) ((USHORT)((ULONG)(l)))
#define HIUSHORT(l) ((USHORT)(((ULONG)(l) >> 16) & 0xffff))
// Drops the severity held in the high half: 0x00081001 gives 0x1001.
#define ERRORIDERROR(e) (LOUSHORT(e))

typedef struct _POINTL {
  LONG x;
  LONG y;
} POINTL, *PPOINTL;

// The y axis points up, so yBottom is the smaller value and comes before yTop; the height is yTop
// - yBottom.
typedef struct _RECTL {
  LONG xLeft;
  LONG yBottom;
  LONG xRight;
  LONG yTop;
} RECTL, *PRECTL;

typedef struct _SIZEL {
  LONG cx;
  LONG cy;
} SIZEL, *PSIZEL;

typedef LONG COLOR;

#define CCHMAXPATH 260
#define CCHMAXPATHCOMP 256
#define MAXNAMEL 60
