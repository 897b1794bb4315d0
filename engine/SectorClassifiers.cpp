// The four classifiers: pure functions of the bytes of one 512-byte sector.
#include "SectorClassifiers.h"

#include "CompoundFile.h"

#include <cstdint>

using namespace cfb;

bool IsFatSector(const unsigned char* pSector)
{
    int nFit = 0;
    for (int i = 0; i < FAT_ENTRIES_PER_SECTOR; i++) {
        uint32_t entry = GetLE32(pSector + 4 * i);
        bool bFits = IsSpecialValue(entry);
        // Entry 127 has no successor inside the sector, so it fits only by
        // holding a special value; nothing past the sector is read for it.
        if (!bFits && i + 1 < FAT_ENTRIES_PER_SECTOR)
            bFits = GetLE32(pSector + 4 * (i + 1)) == entry + 1u;  // wraps at 2^32
        if (bFits)
            nFit++;
    }
    return nFit > FAT_FITS_NEEDED;
}

int EstimateFatOrdinal(const unsigned char* pSector, int nOrdinal)
{
    // Summed as unsigned so that wrap-around is defined, then read back as
    // the signed 32-bit total.
    uint32_t sum = 0;
    const uint32_t base = (uint32_t)nOrdinal * (uint32_t)FAT_ENTRIES_PER_SECTOR;
    for (int i = 0; i < FAT_ENTRIES_PER_SECTOR; i++) {
        uint32_t entry = GetLE32(pSector + 4 * i);
        sum += entry < KEPT_ENTRY_LIMIT ? entry : base + (uint32_t)i;
    }
    int32_t total = (int32_t)sum;
    // Two signed divisions that truncate, as the estimate is defined.
    const int32_t kHalfDivisor = 128;   // ESTIMATE_DIVISOR taken in two steps
    static_assert(kHalfDivisor * kHalfDivisor == (int32_t)ESTIMATE_DIVISOR, "the estimate's divisor");
    return (int)(total / kHalfDivisor / kHalfDivisor);
}

int CountNameChars(const unsigned char* pEntry, int nBytesLeft)
{
    // Only the low-order byte of each UTF-16 unit is looked at. When the
    // sector ends before a unit with a zero low byte, the count is the
    // number of units seen up to the end of the sector.
    int nCount = 0;
    while (2 * nCount < nBytesLeft && pEntry[2 * nCount] != 0)
        nCount++;
    return nCount;
}

bool IsDirectorySector(const unsigned char* pSector)
{
    int nPassed = 0;
    for (int off = 0; off < SECTOR_SIZE; off += DIR_ENTRY_SIZE) {
        const unsigned char* pEntry = pSector + off;
        int nNameLength = GetLE16(pEntry + DIR_OFS_NAME_LENGTH);
        if (CountNameChars(pEntry, SECTOR_SIZE - off) == nNameLength / 2 - 1)
            nPassed++;
        if (pEntry[DIR_OFS_OBJECT_TYPE] <= OBJ_ROOT)
            nPassed++;
        if (pEntry[DIR_OFS_COLOR] == 0 || pEntry[DIR_OFS_COLOR] == 1)
            nPassed++;
    }
    return nPassed > DIRECTORY_TESTS_NEEDED;
}
