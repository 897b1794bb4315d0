// The one pass over the sectors that answers every scan of the repair.
#include "SectorSurvey.h"

#include "Files.h"
#include "SectorClassifiers.h"
#include "SectorReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace cfb;

namespace {

const int kOrdinals = HEADER_DIFAT_ENTRIES;   // the ordinals the repair tests: 0 to 108

void ClearBit(uint64_t* pBits, int k)
{
    pBits[k / 64] &= ~(uint64_t(1) << (k % 64));
}

// The ordinals of [nLow, nHigh] still in pBits, lowest first; -1 when none.
int NextUnmatched(const uint64_t* pBits, int nLow, int nHigh)
{
    for (int k = nLow; k <= nHigh;) {
        const uint64_t word = pBits[k / 64] >> (k % 64);
        if (word)
            return k + __builtin_ctzll(word) <= nHigh ? k + __builtin_ctzll(word) : -1;
        k = (k / 64 + 1) * 64;
    }
    return -1;
}

// Entry i of a sector, as GetLE32 reads it; a plain load where the
// machine is little-endian, so that several can be loaded at once.
inline uint32_t Entry(const unsigned char* pSector, int i)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint32_t v;
    memcpy(&v, pSector + 4 * i, sizeof v);
    return v;
#else
    return GetLE32(pSector + 4 * i);
#endif
}

// Whether entry i fits as IsFatSector counts it (i below 127): a special
// value (FREESECT, ENDOFCHAIN, FATSECT and DIFSECT are the four highest
// numbers), or the entry after it is one more.
inline int Fits(const unsigned char* pSector, int i)
{
    const uint32_t entry = Entry(pSector, i);
    return (entry >= DIFSECT) | (Entry(pSector, i + 1) - entry == 1u);
}

// IsFatSector, worked out without branches so that the compiler judges
// several entries at once: the survey judges every sector of the file, and
// this is most of its work. It stops after the first 80 entries when the
// 48 left could no longer make the sector FAT-looking, as with a sector of
// text or pictures. The engine's tests hold the survey's count to
// CountFatSectors, which uses IsFatSector, on every file they survey.
bool LooksLikeFat(const unsigned char* pSector)
{
    const int kFirst = 80;
    const int kLast = FAT_ENTRIES_PER_SECTOR - 1;   // fits only as a special value
    int nFit = 0;
    for (int i = 0; i < kFirst; i++)
        nFit += Fits(pSector, i);
    if (nFit + (FAT_ENTRIES_PER_SECTOR - kFirst) <= FAT_FITS_NEEDED)
        return false;
    for (int i = kFirst; i < kLast; i++)
        nFit += Fits(pSector, i);
    nFit += Entry(pSector, kLast) >= DIFSECT;
    return nFit > FAT_FITS_NEEDED;
}

// Reads up to nCount bytes, as many reads as it takes; fewer only at the
// end of the file.
size_t ReadUpTo(CFile& file, unsigned char* pBuffer, size_t nCount)
{
    size_t nGot = 0;
    while (nGot < nCount) {
        UINT n = file.Read(pBuffer + nGot, (UINT)(nCount - nGot));
        if (n == 0)
            break;
        nGot += n;
    }
    return nGot;
}

}  // namespace

CSectorSurvey::CSectorSurvey()
{
    std::fill(m_firstMatch, m_firstMatch + kOrdinals, -1);
    m_unmatched[0] = ~uint64_t(0);
    m_unmatched[1] = (uint64_t(1) << (kOrdinals - 64)) - 1;
}

void CSectorSurvey::Add(const unsigned char* pSector, int nSector)
{
    if (LooksLikeFat(pSector)) {
        m_nFatLooking++;
        MatchOrdinals(pSector, nSector);
    }
    // The type byte first: most sectors fail it, and the test is pure.
    if (m_nRootDirectory < 0 && pSector[DIR_OFS_OBJECT_TYPE] == OBJ_ROOT && IsDirectorySector(pSector))
        m_nRootDirectory = nSector;
}

void CSectorSurvey::AddRepeated(const unsigned char* pSector, int nFirst, int nCount)
{
    // Two judgements settle every first and second match; the rest only count.
    for (int i = 0; i < nCount && i < 2; i++)
        Add(pSector, nFirst + i);
    if (nCount > 2 && LooksLikeFat(pSector))
        m_nFatLooking += nCount - 2;
}

// The ordinals k for which EstimateFatOrdinal(sector, k) returns k. Its sum
// for ordinal k is C + 128 m k, where m counts the entries of 512 or more
// and C is the sum of the entries below 512 plus the indices of the others;
// for k up to 108 it stays below 2^31, so the estimate is the sum divided
// by 16384, rounded down. It equals k exactly for the k with
//   d k <= C < d k + 16384,   d = 16384 - 128 m = 128 (128 - m),
// one run of ordinals, found without testing them one by one.
void CSectorSurvey::MatchOrdinals(const unsigned char* pSector, int nSector)
{
    // Every first match and the second of ordinal 0 found: nothing to add.
    if (!(m_unmatched[0] | m_unmatched[1]) && m_nSecondMatchOfZero >= 0)
        return;
    uint32_t nLarge = 0, nC = 0;
    for (int i = 0; i < FAT_ENTRIES_PER_SECTOR; i++) {
        const uint32_t entry = Entry(pSector, i);
        const uint32_t bKept = entry < KEPT_ENTRY_LIMIT;
        nC += bKept ? entry : (uint32_t)i;
        nLarge += 1 - bKept;
    }
    const uint32_t d = ESTIMATE_DIVISOR - (uint32_t)FAT_ENTRIES_PER_SECTOR * nLarge;
    int nLow, nHigh;
    if (d == 0) {
        // Every entry replaced: the sum is 16384 k + 8128, every ordinal matches.
        if (nC >= ESTIMATE_DIVISOR)
            return;
        nLow = 0;
        nHigh = kOrdinals - 1;
    } else {
        nLow = nC < ESTIMATE_DIVISOR ? 0 : (int)((nC - ESTIMATE_DIVISOR) / d + 1);
        nHigh = (int)std::min<uint32_t>(nC / d, kOrdinals - 1);
    }
    if (nLow > nHigh)
        return;

    if (nLow == 0 && m_firstMatch[0] >= 0 && m_nSecondMatchOfZero < 0)
        m_nSecondMatchOfZero = nSector;
    for (int k = NextUnmatched(m_unmatched, nLow, nHigh); k >= 0; k = NextUnmatched(m_unmatched, k + 1, nHigh)) {
        m_firstMatch[k] = nSector;
        ClearBit(m_unmatched, k);
    }
}

int CSectorSurvey::FindFatSector(int nOrdinal, bool bSkipFirst) const
{
    if (nOrdinal < 0 || nOrdinal >= kOrdinals)
        return -1;
    if (bSkipFirst)
        return nOrdinal == 0 ? m_nSecondMatchOfZero : -1;
    return m_firstMatch[nOrdinal];
}

void SurveyFile(CFile& file, CSectorSurvey& survey, int nBlockSectors)
{
    file.Seek(HEADER_SIZE, CFile::begin);
    const int n = ScanLength(file);
    if (n <= 0)
        return;
    nBlockSectors = std::max(1, std::min(nBlockSectors, n));
    std::vector<unsigned char> block((size_t)nBlockSectors * SECTOR_SIZE);
    // The scans' buffer as the reading rule leaves it: zeros before the
    // first read, then always the last sector read.
    unsigned char buffer[SECTOR_SIZE] = {};
    for (int s = 0; s < n;) {
        const int nWant = std::min(nBlockSectors, n - s);
        const size_t nGot = ReadUpTo(file, block.data(), (size_t)nWant * SECTOR_SIZE);
        const int nWhole = (int)(nGot / SECTOR_SIZE);
        for (int i = 0; i < nWhole; i++)
            survey.Add(&block[(size_t)i * SECTOR_SIZE], s + i);
        s += nWhole;
        if (nWhole > 0)
            memcpy(buffer, &block[(size_t)(nWhole - 1) * SECTOR_SIZE], SECTOR_SIZE);
        if (nWhole < nWant) {
            // The file ended in this block: the bytes it still gave go over
            // the last sector's, and every later read gets nothing.
            memcpy(buffer, &block[(size_t)nWhole * SECTOR_SIZE], nGot % SECTOR_SIZE);
            survey.AddRepeated(buffer, s, n - s);
            break;
        }
    }
}
