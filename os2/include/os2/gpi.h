// Graphics (PMGPI): presentation spaces, bitmaps and fonts.
#pragma once

#include "os2/os2def.h"

// Colour indexes, of the graphics and the windows alike.
#define CLR_BACKGROUND 0
#define CLR_BLUE 1
#define CLR_RED 2
#define CLR_PINK 3
#define CLR_GREEN 4
#define CLR_CYAN 5
#define CLR_YELLOW 6
#define CLR_NEUTRAL 7
#define CLR_DARKGRAY 8
#define CLR_DARKBLUE 9
#define CLR_DARKRED 10
#define CLR_DARKPINK 11
#define CLR_DARKGREEN 12
#define CLR_DARKCYAN 13
#define CLR_BROWN 14
#define CLR_PALEGRAY 15
// The negative values lie outside the indexes 0 to 15, so one signed LONG can hold either a
// palette index or one of these special colours. Storing a colour in an unsigned or 16-bit field
// would lose that distinction.
#define CLR_BLACK (-1)
#define CLR_WHITE (-2)
#define CLR_DEFAULT (-3)
#define CLR_ERROR (-255)

// Bitmap header of the 1.x form (12 bytes) that GpiQueryBitmapParameters fills.
typedef struct _BITMAPINFOHEADER {
  // The size of the header in bytes, set before the structure is used. It tells this 12-byte form
  // from the 64-byte one, which begins with the same field but has a 32-bit cx and cy.
  ULONG cbFix;
  USHORT cx;
  USHORT cy;
  USHORT cPlanes;
  USHORT cBitCount;
} BITMAPINFOHEADER, *PBITMAPINFOHEADER;

// Bitmap header of the 2.x form (64 bytes).
typedef struct _BITMAPINFOHEADER2 {
  ULONG cbFix;
  ULONG cx;
  ULONG cy;
  USHORT cPlanes;
  USHORT cBitCount;
  ULONG ulCompression;
  ULONG cbImage;
  ULONG cxResolution;
  ULONG cyResolution;
  ULONG cclrUsed;
  ULONG cclrImportant;
  USHORT usUnits;
  USHORT usReserved;
  USHORT usRecording;
  USHORT usRendering;
  ULONG cSize1;
  ULONG cSize2;
  ULONG ulColorEncoding;
  ULONG ulIdentifier;
} BITMAPINFOHEADER2, *PBITMAPINFOHEADER2;
// The fields add up without padding: 16 bytes up to cBitCount, 24 up to cclrImportant, 8 for the
// four USHORTs and 16 for the last four ULONGs.
static_assert(sizeof(BITMAPINFOHEADER2) == 64, "BITMAPINFOHEADER2 is 64 bytes");

#define BCA_UNCOMP 0
#define BCA_RLE8 1
#define BCA_RLE4 2

typedef struct _PANOSE {
  BYTE bFamilyType;
  BYTE bSerifStyle;
  BYTE bWeight;
  BYTE bProportion;
  BYTE bContrast;
  BYTE bStrokeVariation;
  BYTE bArmStyle;
  BYTE bLetterform;
  BYTE bMidline;
  BYTE bXHeight;
  BYTE fbPassedISO;
  BYTE fbFailedISO;
} PANOSE;

#define FACESIZE 32

typedef struct _FONTMETRICS {
  // Both names are fixed arrays of 32 bytes that include the terminating zero, so at most 31
  // characters fit.
  CHAR szFamilyname[FACESIZE];
  CHAR szFacename[FACESIZE];
  USHORT idRegistry;
  USHORT usCodePage;
  LONG lEmHeight;
  LONG lXHeight;
  LONG lMaxAscender;
  LONG lMaxDescender;
  LONG lLowerCaseAscent;
  LONG lLowerCaseDescent;
  LONG lInternalLeading;
  LONG lExternalLeading;
  LONG lAveCharWidth;
  LONG lMaxCharInc;
  LONG lEmInc;
  LONG lMaxBaselineExt;
  SHORT sCharSlope;
  SHORT sInlineDir;
  SHORT sCharRot;
  USHORT usWeightClass;
  USHORT usWidthClass;
  SHORT sXDeviceRes;
  SHORT sYDeviceRes;
  SHORT sFirstChar;
  SHORT sLastChar;
  SHORT sDefaultChar;
  SHORT sBreakChar;
  SHORT sNominalPointSize;
  SHORT sMinimumPointSize;
  SHORT sMaximumPointSize;
  USHORT fsType;
  USHORT fsDefn;
  USHORT fsSelection;
  USHORT fsCapabilities;
  LONG lSubscriptXSize;
  LONG lSubscriptYSize;
  LONG lSubscriptXOffset;
  LONG lSubscriptYOffset;
  LONG lSuperscriptXSize;
  LONG lSuperscriptYSize;
  LONG lSuperscriptXOffset;
  LONG lSuperscriptYOffset;
  LONG lUnderscoreSize;
  LONG lUnderscorePosition;
  LONG lStrikeoutSize;
  LONG lStrikeoutPosition;
  SHORT sKerningPairs;
  SHORT sFamilyClass;
  LONG lMatch;
  LONG FamilyNameAtom;
  LONG FaceNameAtom;
  PANOSE panose;
} FONTMETRICS, *PFONTMETRICS;
// The sum is 64 for the names, 4, 48, 36, 48, 4, 12 and the 12 single bytes of PANOSE. Reordering
// or widening a field can add padding and break the layout.
static_assert(sizeof(FONTMETRICS) == 228, "FONTMETRICS is 228 bytes");

// These equal FALSE and TRUE, so a result can be tested either way.
#define GPI_ERROR 0
#define GPI_OK 1

BOOL GpiQueryBitmapParameters(HBITMAP hbm, PBITMAPINFOHEADER pbmpData);
BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics);
BOOL GpiSetColor(HPS hps, LONG lColor);
// Failure is CLR_ERROR (-255) and not 0, because 0 is the valid colour CLR_BACKGROUND.
LONG GpiQueryColor(HPS hps);
BOOL GpiDeleteBitmap(HBITMAP hbm);
