// Judging one 512-byte sector held in memory by its content alone.
#pragma once

#include <cstdint>

// A FAT sector has more than this many of its 128 entries fitting a chain
// (the next entry one more) or holding a special value.
const int FAT_FITS_NEEDED = 54;
// EstimateFatOrdinal keeps the entries below this as they are.
const uint32_t KEPT_ENTRY_LIMIT = 512;
// EstimateFatOrdinal divides its sum by 128 twice.
const uint32_t ESTIMATE_DIVISOR = 128 * 128;
// A directory sector passes more than this many of the 12 name, type and
// colour tests of its four entries.
const int DIRECTORY_TESTS_NEEDED = 7;

// True when the sector looks like a FAT sector (more than FAT_FITS_NEEDED
// of its 128 entries fit a chain or hold a special value).
bool IsFatSector(const unsigned char* pSector);

// The ordinal the sector would have within the FAT, tested against nOrdinal.
int EstimateFatOrdinal(const unsigned char* pSector, int nOrdinal);

// True when the sector looks like a directory sector (more than
// DIRECTORY_TESTS_NEEDED of the 12 name, type and colour tests of its four
// entries pass).
bool IsDirectorySector(const unsigned char* pSector);

// Number of UTF-16 code units before the first one whose low-order byte is
// zero, starting at pEntry. nBytesLeft is how many bytes of the sector lie
// at and after pEntry; the count never looks past them.
int CountNameChars(const unsigned char* pEntry, int nBytesLeft);
