// Judging one 512-byte sector held in memory by its content alone.
#pragma once

// True when the sector looks like a FAT sector (more than 54 of its 128
// entries fit a chain or hold a special value).
bool IsFatSector(const unsigned char* pSector);

// The ordinal the sector would have within the FAT, tested against nOrdinal.
int EstimateFatOrdinal(const unsigned char* pSector, int nOrdinal);

// True when the sector looks like a directory sector (more than 7 of the
// 12 name, type and colour tests of its four entries pass).
bool IsDirectorySector(const unsigned char* pSector);

// Number of UTF-16 code units before the first one whose low-order byte is
// zero, starting at pEntry. nBytesLeft is how many bytes of the sector lie
// at and after pEntry; the count never looks past them.
int CountNameChars(const unsigned char* pEntry, int nBytesLeft);
