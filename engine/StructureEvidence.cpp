// The structural rebuild's judgements of one sector, and the pass that
// gathers them over the whole file.
#include "StructureEvidence.h"

#include "CompoundFile.h"
#include "SectorSurvey.h"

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

// ---------------------------------------------------------------------------

namespace {

// Candidates kept with their contents, and blank sectors kept by number:
// four times the FAT the file needs, and some; room for stale copies, not
// for a file of lookalikes.
size_t MaxFatCandidates(uint32_t nSectors)
{
    return 4 * (size_t)CeilDiv(nSectors, FAT_ENTRIES_PER_SECTOR) + 64;
}
// Sectors read at a time: the blocks of the classic repair's survey.
const size_t kBlockSectors = SURVEY_BLOCK_SECTORS;

}  // namespace

FatEntries EntriesOf(const unsigned char* pSector)
{
    FatEntries e;
    for (int i = 0; i < FAT_ENTRIES_PER_SECTOR; i++)
        e[(size_t)i] = GetLE32(pSector + 4 * i);
    return e;
}

void GatherEvidence(CByteSource& source, Evidence& ev)
{
    const size_t nMaxFat = MaxFatCandidates(ev.nSectors);
    std::vector<unsigned char> block(kBlockSectors * SECTOR_SIZE);
    for (uint32_t first = 0; first < ev.nSectors; first += (uint32_t)kBlockSectors) {
        const uint32_t nHere = std::min<uint32_t>((uint32_t)kBlockSectors, ev.nSectors - first);
        const size_t nGot = source.ReadAt(SectorPosition(first), block.data(),
                                          (size_t)nHere * SECTOR_SIZE);
        // A partial last sector reads as padded with zeros, as readers take it.
        std::fill(block.begin() + (long)nGot, block.begin() + (long)nHere * SECTOR_SIZE, 0);
        for (uint32_t i = 0; i < nHere; i++) {
            const unsigned char* p = &block[(size_t)i * SECTOR_SIZE];
            const uint32_t s = first + i;
            // A blank sector (unused space, a free FAT sector) is nothing else.
            if (IsBlankFatSector(p)) {
                if (ev.blank.size() < nMaxFat)
                    ev.blank.push_back(s);
                continue;
            }
            // Past the limit, one more candidate is all it takes to say so.
            if ((ev.fat.size() < nMaxFat || ev.strTooMany.empty()) && IsFatCandidate(p, ev.nSectors)) {
                if (ev.fat.size() < nMaxFat) {
                    int nVotes = 0;
                    const int nOrdinal = VotedFatOrdinal(p, ev.nSectors, nVotes);
                    ev.fat.push_back({s, nOrdinal, nVotes, EntriesOf(p)});
                } else {
                    ev.strTooMany = "more sectors look like allocation tables than the file could hold";
                }
            }
            // Every one is kept: the live directory may lie after any
            // number of lookalikes, and so may the DIFAT.
            if (IsRootEntrySector(p))
                ev.roots.push_back({GetLE64(p + DIR_OFS_MODIFIED), s, GetLE32(p + DIR_OFS_CHILD) != NOSTREAM});
            if (IsDifatCandidate(p, ev.nSectors))
                ev.difats.push_back(s);
        }
        if (nGot < (size_t)nHere * SECTOR_SIZE)
            break;
    }
}

bool EvidenceEntries(const Evidence& ev, uint32_t nSector, FatEntries& entries)
{
    // Both lists are in file order.
    auto it = std::lower_bound(ev.fat.begin(), ev.fat.end(), nSector,
                               [](const FatCandidate& c, uint32_t s) { return c.nSector < s; });
    if (it != ev.fat.end() && it->nSector == nSector) {
        entries = it->entries;
        return true;
    }
    if (!std::binary_search(ev.blank.begin(), ev.blank.end(), nSector))
        return false;
    entries.fill(FREESECT);
    return true;
}
