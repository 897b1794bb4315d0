// The structural rebuild's judgements of one sector.
#include "StructureEvidence.h"

#include "CompoundFile.h"

#include <algorithm>

using namespace cfb;

namespace {

// Whether the sector numbers among the first nEntries entries, specials
// left out, are all different.
bool SectorsDistinct(const unsigned char* pSector, int nEntries)
{
    uint32_t named[FAT_ENTRIES_PER_SECTOR];
    int n = 0;
    for (int i = 0; i < nEntries; i++) {
        const uint32_t e = GetLE32(pSector + 4 * i);
        if (IsSpecialValue(e))
            continue;
        // Runs of one value (a sector of zeros) end it at once.
        if (n > 0 && named[n - 1] == e)
            return false;
        named[n++] = e;
    }
    std::sort(named, named + n);
    return std::adjacent_find(named, named + n) == named + n;
}

}  // namespace

bool IsFatCandidate(const unsigned char* pSector, uint32_t nSectors)
{
    // Text, pictures and compressed data fail at the first few entries,
    // and so do runs of one value (a sector of zeros).
    for (int i = 0; i < FAT_ENTRIES_PER_SECTOR; i++) {
        const uint32_t e = GetLE32(pSector + 4 * i);
        if ((e >= nSectors && !IsSpecialValue(e)) || (i > 0 && e == GetLE32(pSector + 4 * (i - 1)) && !IsSpecialValue(e)))
            return false;
    }
    return SectorsDistinct(pSector, FAT_ENTRIES_PER_SECTOR);
}

bool IsBlankFatSector(const unsigned char* pSector)
{
    for (int i = 0; i < FAT_ENTRIES_PER_SECTOR; i++)
        if (GetLE32(pSector + 4 * i) != FREESECT)
            return false;
    return true;
}

int VotedFatOrdinal(const unsigned char* pSector, uint32_t nSectors, int& nVotes)
{
    int votes[FAT_ENTRIES_PER_SECTOR];
    int n = 0;
    for (int i = 0; i < FAT_ENTRIES_PER_SECTOR; i++) {
        const uint32_t e = GetLE32(pSector + 4 * i);
        if (e >= nSectors || e < (uint32_t)i + 1 || (e - (uint32_t)i - 1) % FAT_ENTRIES_PER_SECTOR != 0)
            continue;
        votes[n++] = (int)((e - (uint32_t)i - 1) / FAT_ENTRIES_PER_SECTOR);
    }
    std::sort(votes, votes + n);
    int nBest = -1;
    nVotes = 0;
    for (int i = 0; i < n;) {
        int j = i;
        while (j < n && votes[j] == votes[i])
            j++;
        if (j - i > nVotes) {   // the lowest ordinal wins a tie
            nVotes = j - i;
            nBest = votes[i];
        }
        i = j;
    }
    return nBest;
}

bool IsRootEntrySector(const unsigned char* pSector)
{
    const uint16_t nNameLength = GetLE16(pSector + DIR_OFS_NAME_LENGTH);
    return pSector[DIR_OFS_OBJECT_TYPE] == OBJ_ROOT && pSector[DIR_OFS_COLOR] <= 1 &&
           nNameLength <= DIR_MAX_NAME_LENGTH && nNameLength % 2 == 0 &&
           GetLE32(pSector + DIR_OFS_LEFT) == NOSTREAM && GetLE32(pSector + DIR_OFS_RIGHT) == NOSTREAM;
}

bool IsDifatCandidate(const unsigned char* pSector, uint32_t nSectors)
{
    const int kListed = FAT_ENTRIES_PER_SECTOR - 1;   // entry 127 is the next DIFAT sector
    bool bFree = false;
    int nNamed = 0;
    for (int i = 0; i < kListed; i++) {
        const uint32_t e = GetLE32(pSector + 4 * i);
        if (e == FREESECT) {
            bFree = true;
            continue;
        }
        // A sector named twice in a row (a sector of zeros) ends it at once.
        if (bFree || e >= nSectors || (nNamed > 0 && e == GetLE32(pSector + 4 * (i - 1))))
            return false;
        nNamed++;
    }
    const uint32_t next = GetLE32(pSector + 4 * kListed);
    if (nNamed == 0 || (next >= nSectors && next != ENDOFCHAIN && next != FREESECT))
        return false;
    return SectorsDistinct(pSector, kListed);
}
