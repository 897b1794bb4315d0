// The structural rebuild: evidence from one pass over the sectors, a few
// FAT assemblies, the directory and the mini FAT that fit each, a header,
// and the reader's word on it.
#include "StructuralRebuild.h"

#include "CompoundReader.h"
#include "StructureEvidence.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <set>

using namespace cfb;

namespace {

// ---------------------------------------------------------------------------
// Limits, fixed so that no file makes the search long or large.

// FAT candidates kept with their contents: four times the FAT the file
// needs, and some: room for stale copies, not for a file of lookalikes.
size_t MaxFatCandidates(uint32_t nSectors)
{
    return 4 * (size_t)((nSectors + FAT_ENTRIES_PER_SECTOR - 1) / FAT_ENTRIES_PER_SECTOR) + 64;
}
const size_t kMaxRootCandidates = 4096;
const size_t kMaxDifatCandidates = 4096;
const size_t kMaxBlankSectors = 64;
const size_t kDirectoriesTried = 16;      // directory candidates judged per FAT
const size_t kMiniFatsTried = 64;         // mini FAT candidates judged per directory
const int kReaderChecks = 12;             // headers the reader is asked about
const size_t kMaxDirectoryEntries = 1 << 20;
const int kMarkRounds = 4;                // rounds of choosing FAT sectors by their marks

const size_t kBlockSectors = 2048;        // sectors read at a time: 1 MiB

typedef std::array<uint32_t, FAT_ENTRIES_PER_SECTOR> FatEntries;

FatEntries EntriesOf(const unsigned char* pSector)
{
    FatEntries e;
    for (int i = 0; i < FAT_ENTRIES_PER_SECTOR; i++)
        e[i] = GetLE32(pSector + 4 * i);
    return e;
}

// ---------------------------------------------------------------------------
// The evidence of one pass.

struct FatCandidate {
    uint32_t nSector;
    int nOrdinal;       // voted by its contiguous chains; -1 when none
    FatEntries entries;
};

struct Evidence {
    uint32_t nSectors = 0;
    std::vector<FatCandidate> fat;     // in file order, blank ones left out
    std::vector<uint32_t> blank;       // the first blank FAT-looking sectors
    std::vector<uint32_t> roots;       // sectors that start with a root entry
    std::vector<uint32_t> difats;      // DIFAT-looking sectors
    std::string strTooMany;            // a limit was passed
};

void Gather(CByteSource& source, Evidence& ev)
{
    const size_t nMaxFat = MaxFatCandidates(ev.nSectors);
    std::vector<unsigned char> block(kBlockSectors * SECTOR_SIZE);
    for (uint32_t first = 0; first < ev.nSectors; first += (uint32_t)kBlockSectors) {
        const uint32_t nHere = std::min<uint32_t>((uint32_t)kBlockSectors, ev.nSectors - first);
        const size_t nGot = source.ReadAt((uint64_t)HEADER_SIZE + (uint64_t)first * SECTOR_SIZE, block.data(),
                                          (size_t)nHere * SECTOR_SIZE);
        // A partial last sector reads as padded with zeros, as readers take it.
        std::fill(block.begin() + (long)nGot, block.begin() + (long)nHere * SECTOR_SIZE, 0);
        for (uint32_t i = 0; i < nHere; i++) {
            const unsigned char* p = &block[(size_t)i * SECTOR_SIZE];
            const uint32_t s = first + i;
            // A blank sector (unused space, a free FAT sector) is nothing else.
            if (IsBlankFatSector(p)) {
                if (ev.blank.size() < kMaxBlankSectors)
                    ev.blank.push_back(s);
                continue;
            }
            if (IsFatCandidate(p, ev.nSectors)) {
                if (ev.fat.size() < nMaxFat) {
                    int nVotes = 0;
                    ev.fat.push_back({s, VotedFatOrdinal(p, ev.nSectors, nVotes), EntriesOf(p)});
                } else {
                    ev.strTooMany = "more sectors look like allocation tables than the file could hold";
                }
            }
            if (IsRootEntrySector(p) && ev.roots.size() < kMaxRootCandidates)
                ev.roots.push_back(s);
            if (IsDifatCandidate(p, ev.nSectors) && ev.difats.size() < kMaxDifatCandidates)
                ev.difats.push_back(s);
        }
        if (nGot < (size_t)nHere * SECTOR_SIZE)
            break;
    }
}

// ---------------------------------------------------------------------------
// A FAT assembled from the candidates: which sector holds each ordinal.

enum class Preference { Newest, Oldest, Header };

const char* PreferenceName(Preference pref)
{
    switch (pref) {
    case Preference::Newest: return "the later copy";
    case Preference::Oldest: return "the earlier copy";
    default: return "the damaged header's choice";
    }
}

struct Assembly {
    std::vector<uint32_t> fatSectors;     // by ordinal
    std::vector<uint32_t> difatSectors;   // in chain order
    std::vector<uint32_t> fat;            // the entries, 128 per FAT sector
    bool bMarked = false;                 // the FAT marks its own sectors
    Preference pref = Preference::Newest;
};

class CAssembler {
public:
    CAssembler(CByteSource& source, const Evidence& ev, const unsigned char* pDamaged)
        : m_source(source), m_ev(ev), m_pDamaged(pDamaged)
    {
        for (size_t c = 0; c < ev.fat.size(); c++) {
            m_bySector[ev.fat[c].nSector] = c;
            if (ev.fat[c].nOrdinal >= 0)
                m_byOrdinal[ev.fat[c].nOrdinal].push_back(c);
        }
    }

    bool Assemble(Preference pref, Assembly& a, std::string& strWhyNot);

private:
    // The candidate of an ordinal that the preference picks, among those
    // allowed (all when allowed is empty).
    int Pick(int k, Preference pref, const std::set<uint32_t>& allowed) const;
    // The FAT sectors that the chosen ones mark FATSECT (or DIFSECT).
    std::set<uint32_t> Marks(const std::vector<int>& chosen, uint32_t mark) const;
    // The entries of a FAT sector: a candidate's, or read now.
    bool EntriesAt(uint32_t nSector, FatEntries& entries);
    bool FindDifatChain(Assembly& a, std::string& strWhyNot);

    CByteSource& m_source;
    const Evidence& m_ev;
    const unsigned char* m_pDamaged;
    std::map<uint32_t, size_t> m_bySector;
    std::map<int, std::vector<size_t>> m_byOrdinal;
};

int CAssembler::Pick(int k, Preference pref, const std::set<uint32_t>& allowed) const
{
    auto it = m_byOrdinal.find(k);
    if (it == m_byOrdinal.end())
        return -1;
    std::vector<size_t> pool;
    for (size_t c : it->second)
        if (allowed.empty() || allowed.count(m_ev.fat[c].nSector))
            pool.push_back(c);
    if (pool.empty())
        return -1;
    if (pref == Preference::Header && k < HEADER_DIFAT_ENTRIES) {
        const uint32_t named = GetLE32(m_pDamaged + OFS_DIFAT + 4 * k);
        for (size_t c : pool)
            if (m_ev.fat[c].nSector == named)
                return (int)c;
    }
    // Candidates are in file order.
    return (int)(pref == Preference::Oldest ? pool.front() : pool.back());
}

std::set<uint32_t> CAssembler::Marks(const std::vector<int>& chosen, uint32_t mark) const
{
    std::set<uint32_t> marked;
    for (size_t k = 0; k < chosen.size(); k++) {
        if (chosen[k] < 0)
            continue;
        const FatEntries& e = m_ev.fat[(size_t)chosen[k]].entries;
        for (int i = 0; i < FAT_ENTRIES_PER_SECTOR; i++) {
            const uint64_t s = (uint64_t)k * FAT_ENTRIES_PER_SECTOR + (uint64_t)i;
            if (e[i] == mark && s < m_ev.nSectors)
                marked.insert((uint32_t)s);
        }
    }
    return marked;
}

bool CAssembler::EntriesAt(uint32_t nSector, FatEntries& entries)
{
    auto it = m_bySector.find(nSector);
    if (it != m_bySector.end()) {
        entries = m_ev.fat[it->second].entries;
        return true;
    }
    unsigned char sector[SECTOR_SIZE] = {};
    m_source.ReadAt((uint64_t)HEADER_SIZE + (uint64_t)nSector * SECTOR_SIZE, sector, SECTOR_SIZE);
    if (!IsFatCandidate(sector, m_ev.nSectors))
        return false;
    entries = EntriesOf(sector);
    return true;
}

bool CAssembler::Assemble(Preference pref, Assembly& a, std::string& strWhyNot)
{
    a = Assembly();
    a.pref = pref;
    int nHighest = -1;
    for (const auto& group : m_byOrdinal)
        nHighest = std::max(nHighest, group.first);
    const uint32_t nNeeded = (m_ev.nSectors + FAT_ENTRIES_PER_SECTOR - 1) / FAT_ENTRIES_PER_SECTOR;
    // Ordinals past what the file needs are sparse lookalikes, not its FAT.
    const int nOrdinals = (int)std::min<uint32_t>(nNeeded, (uint32_t)(nHighest + 1));
    if (nOrdinals <= 0) {
        strWhyNot = "no sector looks like a FAT sector";
        return false;
    }

    // The preferred copy of each ordinal, then, while the FAT marks its own
    // sectors, the copies it marks: a live FAT marks itself, a stale copy
    // lies where the live FAT says free.
    std::vector<int> chosen((size_t)nOrdinals, -1);
    for (int k = 0; k < nOrdinals; k++)
        chosen[(size_t)k] = Pick(k, pref, std::set<uint32_t>());
    std::set<uint32_t> marks;
    for (int round = 0; round < kMarkRounds; round++) {
        marks = Marks(chosen, FATSECT);
        if (marks.empty())
            break;
        bool bChanged = false;
        for (int k = 0; k < nOrdinals; k++) {
            const int c = Pick(k, pref, marks);
            if (c >= 0 && c != chosen[(size_t)k]) {
                chosen[(size_t)k] = c;
                bChanged = true;
            }
        }
        if (!bChanged)
            break;
    }
    a.bMarked = !marks.empty();

    // As many FAT sectors as describe the whole file, or as the FAT marks
    // if more (the marks of an ordinal without chains are not seen yet).
    const size_t nFat = std::max<size_t>(std::max<size_t>(marks.size(), nNeeded), (size_t)nOrdinals);
    a.fatSectors.assign(nFat, FREESECT);
    std::set<uint32_t> used;
    for (int k = 0; k < nOrdinals; k++) {
        if (chosen[(size_t)k] >= 0) {
            a.fatSectors[(size_t)k] = m_ev.fat[(size_t)chosen[(size_t)k]].nSector;
            used.insert(a.fatSectors[(size_t)k]);
        }
    }
    // Ordinals without chains to show them (a FAT sector whose sectors are
    // all free, or its own and the DIFAT's): first the marked sectors left
    // over, then the FAT-looking sectors without chains, in file order,
    // then, in a FAT that marks nothing, blank sectors, which describe free
    // sectors all the same. A sector in the range it would describe must
    // say so of itself: FATSECT where the FAT marks, FREESECT otherwise.
    // Past the 109th the DIFAT sectors say which sector holds each.
    std::vector<uint32_t> spare;
    for (uint32_t s : marks)
        if (!used.count(s))
            spare.push_back(s);
    for (const FatCandidate& c : m_ev.fat)
        if (c.nOrdinal < 0 && !used.count(c.nSector) && !marks.count(c.nSector))
            spare.push_back(c.nSector);
    if (!a.bMarked)
        for (uint32_t s : m_ev.blank)
            if (!used.count(s))
                spare.push_back(s);
    const uint32_t nSelfMark = a.bMarked ? FATSECT : FREESECT;
    for (size_t k = 0; k < std::min<size_t>(nFat, HEADER_DIFAT_ENTRIES); k++) {
        if (a.fatSectors[k] != FREESECT)
            continue;
        for (uint32_t& s : spare) {
            FatEntries e;
            const bool bInRange = s / FAT_ENTRIES_PER_SECTOR == k;
            if (s == FREESECT || !EntriesAt(s, e) || (bInRange && e[s % FAT_ENTRIES_PER_SECTOR] != nSelfMark))
                continue;
            a.fatSectors[k] = s;
            used.insert(s);
            s = FREESECT;   // taken
            break;
        }
        if (a.fatSectors[k] == FREESECT) {
            strWhyNot = "FAT sector " + std::to_string(k) + " of " + std::to_string(nFat) + " is not to be found";
            return false;
        }
    }

    if (nFat > (size_t)HEADER_DIFAT_ENTRIES && !FindDifatChain(a, strWhyNot))
        return false;

    a.fat.assign(nFat * FAT_ENTRIES_PER_SECTOR, FREESECT);
    for (size_t k = 0; k < nFat; k++) {
        FatEntries e;
        if (!EntriesAt(a.fatSectors[k], e)) {
            strWhyNot = "sector " + std::to_string(a.fatSectors[k]) + ", taken for FAT sector " + std::to_string(k) +
                        ", does not look like one";
            return false;
        }
        std::copy(e.begin(), e.end(), a.fat.begin() + (long)(k * FAT_ENTRIES_PER_SECTOR));
    }
    return true;
}

// The DIFAT sectors list the FAT sectors from ordinal 109 on, and a reader
// takes them from there: the chain that lists the assembly's sectors, or
// most of them, is the DIFAT, and its listing decides those ordinals.
bool CAssembler::FindDifatChain(Assembly& a, std::string& strWhyNot)
{
    const size_t nFat = a.fatSectors.size();
    const size_t nDifat = (nFat - HEADER_DIFAT_ENTRIES + DIFAT_ENTRIES_PER_SECTOR - 1) / DIFAT_ENTRIES_PER_SECTOR;
    auto Listing = [this](uint32_t s, std::array<uint32_t, FAT_ENTRIES_PER_SECTOR>& e) {
        unsigned char sector[SECTOR_SIZE] = {};
        m_source.ReadAt((uint64_t)HEADER_SIZE + (uint64_t)s * SECTOR_SIZE, sector, SECTOR_SIZE);
        e = EntriesOf(sector);
    };
    // The first DIFAT sector: the candidate listing the most of the
    // assembly's sectors 109 to 235 in their places.
    uint32_t nFirst = FREESECT;
    int nBest = 0;
    for (uint32_t d : m_ev.difats) {
        FatEntries e;
        Listing(d, e);
        int nMatches = 0;
        for (int j = 0; j < DIFAT_ENTRIES_PER_SECTOR && HEADER_DIFAT_ENTRIES + (size_t)j < nFat; j++)
            nMatches += e[(size_t)j] == a.fatSectors[HEADER_DIFAT_ENTRIES + (size_t)j];
        if (nMatches > nBest) {
            nBest = nMatches;
            nFirst = d;
        }
    }
    if (nFirst == FREESECT) {
        strWhyNot = "the FAT needs " + std::to_string(nFat) + " sectors, but no DIFAT sector lists those past the 109th";
        return false;
    }
    // Follow it; its listing stands for ordinals 109 and up.
    uint32_t d = nFirst;
    size_t k = HEADER_DIFAT_ENTRIES;
    for (size_t i = 0; i < nDifat; i++) {
        if (d >= m_ev.nSectors || std::find(a.difatSectors.begin(), a.difatSectors.end(), d) != a.difatSectors.end()) {
            strWhyNot = "the DIFAT chain from sector " + std::to_string(nFirst) + " breaks off";
            return false;
        }
        a.difatSectors.push_back(d);
        FatEntries e;
        Listing(d, e);
        for (int j = 0; j < DIFAT_ENTRIES_PER_SECTOR && k < nFat; j++, k++)
            a.fatSectors[k] = e[(size_t)j];
        d = e[DIFAT_ENTRIES_PER_SECTOR];
    }
    return true;
}

// ---------------------------------------------------------------------------
// Chains through an assembled FAT.

class CChains {
public:
    CChains(const Assembly& a, uint32_t nSectors) : m_a(a), m_nSectors(nSectors), m_pointed(nSectors, false)
    {
        const uint32_t nDescribed = (uint32_t)std::min<size_t>(a.fat.size(), nSectors);
        for (uint32_t s = 0; s < nDescribed; s++)
            if (a.fat[s] < nSectors)
                m_pointed[a.fat[s]] = true;
    }

    uint32_t Next(uint32_t s) const { return s < m_a.fat.size() ? m_a.fat[s] : FREESECT; }

    // A sector that starts a chain: in use, and named by no FAT entry.
    bool IsStart(uint32_t s) const
    {
        const uint32_t v = Next(s);
        return s < m_nSectors && !m_pointed[s] && (v < m_nSectors || v == ENDOFCHAIN);
    }

    // The chain from s to its ENDOFCHAIN; false when it leaves the file,
    // runs into a free or special sector, or loops.
    bool Follow(uint32_t s, std::vector<uint32_t>& chain) const
    {
        chain.clear();
        while (s != ENDOFCHAIN) {
            if (s >= m_nSectors || chain.size() >= m_nSectors)
                return false;
            chain.push_back(s);
            s = Next(s);
        }
        return !chain.empty();
    }

private:
    const Assembly& m_a;
    uint32_t m_nSectors;
    std::vector<bool> m_pointed;
};

// ---------------------------------------------------------------------------
// A directory and what it asks of the rest.

struct StreamRef {
    uint32_t nStart;
    uint32_t nSize;
};

struct DirectoryFit {
    uint32_t nStart = 0;
    std::vector<uint32_t> chain;
    bool bSound = false;             // the tree and every chain it names hold
    size_t nStreams = 0;
    std::vector<StreamRef> small;    // streams in the mini stream
    std::vector<uint32_t> used;      // the sectors of its chains
    uint32_t nReach = 0;             // the highest sector it uses
    uint32_t nMiniSectors = 0;       // 64-byte sectors of the mini stream
};

uint32_t Le32At(const std::vector<unsigned char>& b, size_t off)
{
    return GetLE32(&b[off]);
}

void JudgeDirectory(CByteSource& source, const CChains& chains, uint32_t nStart, DirectoryFit& fit)
{
    fit = DirectoryFit();
    fit.nStart = nStart;
    if (!chains.Follow(nStart, fit.chain) || fit.chain.size() * DIR_ENTRIES_PER_SECTOR > kMaxDirectoryEntries)
        return;
    std::vector<unsigned char> dir(fit.chain.size() * SECTOR_SIZE, 0);
    for (size_t i = 0; i < fit.chain.size(); i++)
        source.ReadAt((uint64_t)HEADER_SIZE + (uint64_t)fit.chain[i] * SECTOR_SIZE, &dir[i * SECTOR_SIZE], SECTOR_SIZE);
    const uint32_t nEntries = (uint32_t)(fit.chain.size() * DIR_ENTRIES_PER_SECTOR);
    auto Entry = [](uint32_t i) { return (size_t)i * DIR_ENTRY_SIZE; };
    if (dir[Entry(0) + DIR_OFS_OBJECT_TYPE] != OBJ_ROOT)
        return;
    fit.used = fit.chain;

    // The tree, depth first with an explicit stack; every entry once.
    std::vector<bool> seen(nEntries, false);
    std::vector<uint32_t> stack;
    seen[0] = true;
    const uint32_t nRootChild = Le32At(dir, Entry(0) + DIR_OFS_CHILD);
    if (nRootChild != NOSTREAM)
        stack.push_back(nRootChild);
    std::vector<StreamRef> big;
    while (!stack.empty()) {
        const uint32_t i = stack.back();
        stack.pop_back();
        if (i >= nEntries || seen[i])
            return;
        seen[i] = true;
        const size_t e = Entry(i);
        const unsigned char type = dir[e + DIR_OFS_OBJECT_TYPE];
        const uint16_t nNameLength = GetLE16(&dir[e + DIR_OFS_NAME_LENGTH]);
        if ((type != OBJ_STORAGE && type != OBJ_STREAM) || nNameLength > DIR_MAX_NAME_LENGTH ||
            nNameLength % 2 != 0 || dir[e + DIR_OFS_COLOR] > 1)
            return;
        for (int ofs : {DIR_OFS_LEFT, DIR_OFS_RIGHT, DIR_OFS_CHILD}) {
            const uint32_t link = Le32At(dir, e + (size_t)ofs);
            if (link == NOSTREAM)
                continue;
            if (ofs == DIR_OFS_CHILD && type != OBJ_STORAGE)
                return;
            stack.push_back(link);
        }
        if (type == OBJ_STREAM) {
            fit.nStreams++;
            const StreamRef ref = {Le32At(dir, e + DIR_OFS_START), Le32At(dir, e + DIR_OFS_SIZE)};
            (ref.nSize < MINI_STREAM_CUTOFF ? fit.small : big).push_back(ref);
        }
    }

    // The mini stream and every stream at or over the cutoff: a chain long
    // enough for its size.
    const StreamRef ministream = {Le32At(dir, Entry(0) + DIR_OFS_START), Le32At(dir, Entry(0) + DIR_OFS_SIZE)};
    fit.nMiniSectors = (uint32_t)(((uint64_t)ministream.nSize + MINI_SECTOR_SIZE - 1) / MINI_SECTOR_SIZE);
    big.push_back(ministream);
    std::vector<uint32_t> chain;
    for (const StreamRef& ref : big) {
        if (ref.nSize == 0)
            continue;
        if (!chains.IsStart(ref.nStart) || !chains.Follow(ref.nStart, chain) ||
            (uint64_t)chain.size() * SECTOR_SIZE < ref.nSize)
            return;
        fit.used.insert(fit.used.end(), chain.begin(), chain.end());
    }
    fit.nReach = *std::max_element(fit.used.begin(), fit.used.end());
    fit.bSound = true;
}

// How many of the small streams a mini FAT gives a chain of their length
// inside the mini stream, no two sharing a mini sector.
size_t JudgeMiniFat(const std::vector<uint32_t>& miniFat, const DirectoryFit& dir)
{
    std::vector<bool> taken(dir.nMiniSectors, false);
    size_t nGood = 0;
    for (const StreamRef& ref : dir.small) {
        if (ref.nSize == 0) {
            nGood++;
            continue;
        }
        const uint64_t nNeeded = ((uint64_t)ref.nSize + MINI_SECTOR_SIZE - 1) / MINI_SECTOR_SIZE;
        uint64_t nLength = 0;
        bool bGood = true;
        for (uint32_t m = ref.nStart; m != ENDOFCHAIN; m = miniFat[m]) {
            if (m >= dir.nMiniSectors || m >= miniFat.size() || taken[m]) {
                bGood = false;
                break;
            }
            taken[m] = true;
            nLength++;
        }
        nGood += bGood && nLength >= nNeeded;
    }
    return nGood;
}

// ---------------------------------------------------------------------------
// The search.

struct Structure {
    Assembly assembly;
    DirectoryFit dir;
    uint32_t nMiniFat = ENDOFCHAIN;
    uint32_t nMiniFatSectors = 0;
    unsigned char header[HEADER_SIZE] = {};
};

// Directories that hold before those that don't, then the one reaching
// furthest, then the later one, then the damaged header's.
bool BetterDirectory(const DirectoryFit& a, const DirectoryFit& b, uint32_t nHeaderDir)
{
    if (a.bSound != b.bSound)
        return a.bSound;
    if (a.nReach != b.nReach)
        return a.nReach > b.nReach;
    if (a.nStart != b.nStart)
        return (a.nStart == nHeaderDir) == (b.nStart == nHeaderDir) ? a.nStart > b.nStart : a.nStart == nHeaderDir;
    return false;
}

void WriteHeader(Structure& st)
{
    unsigned char* h = st.header;
    static const unsigned char kFixed[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    memset(h, 0, HEADER_SIZE);
    memcpy(h, kFixed, sizeof kFixed);
    h[0x18] = 0x3E;                  // Minor Version
    h[0x1A] = 0x03;                  // Major Version
    h[0x1C] = 0xFE;                  // Byte Order FFFE
    h[0x1D] = 0xFF;
    h[0x1E] = 0x09;                  // Sector Shift: 512 bytes
    h[0x20] = 0x06;                  // Mini Sector Shift: 64 bytes
    const Assembly& a = st.assembly;
    SetLE32(h + OFS_NUM_FAT_SECTORS, (uint32_t)a.fatSectors.size());
    SetLE32(h + OFS_FIRST_DIR_SECTOR, st.dir.nStart);
    SetLE32(h + OFS_MINI_CUTOFF, MINI_STREAM_CUTOFF);
    SetLE32(h + OFS_FIRST_MINIFAT, st.nMiniFat);
    SetLE32(h + OFS_NUM_MINIFAT, st.nMiniFatSectors);
    SetLE32(h + OFS_FIRST_DIFAT, a.difatSectors.empty() ? ENDOFCHAIN : a.difatSectors.front());
    SetLE32(h + OFS_NUM_DIFAT, (uint32_t)a.difatSectors.size());
    for (int k = 0; k < HEADER_DIFAT_ENTRIES; k++)
        SetLE32(h + OFS_DIFAT + 4 * k, (size_t)k < a.fatSectors.size() ? a.fatSectors[(size_t)k] : FREESECT);
}

std::string List(const std::vector<uint32_t>& sectors)
{
    std::string s;
    const size_t nShown = std::min<size_t>(sectors.size(), 8);
    for (size_t i = 0; i < nShown; i++)
        s += (i ? ", " : "") + std::to_string(sectors[i]);
    if (sectors.size() > nShown)
        s += ", ... " + std::to_string(sectors.back());
    return s;
}

class CSearch {
public:
    CSearch(CByteSource& source, const Evidence& ev, const unsigned char* pDamaged)
        : m_source(source), m_ev(ev), m_pDamaged(pDamaged)
    {
    }

    // The best structure the reader opens; false with the reason otherwise.
    bool Run(Structure& best, std::vector<std::string>& explanation, std::string& strWhyNot);

private:
    // The directories and mini FATs that fit an assembly, best first, each
    // checked by the reader until one opens.
    bool FitAssembly(const Assembly& a, Structure& found, std::string& strWhyNot);
    bool ChooseMiniFat(const CChains& chains, const Assembly& a, Structure& st);

    CByteSource& m_source;
    const Evidence& m_ev;
    const unsigned char* m_pDamaged;
    int m_nChecks = 0;
    size_t m_nDirectoriesSeen = 0;
};

bool CSearch::ChooseMiniFat(const CChains& chains, const Assembly& a, Structure& st)
{
    st.nMiniFat = ENDOFCHAIN;
    st.nMiniFatSectors = 0;
    size_t nNeeding = 0;
    for (const StreamRef& ref : st.dir.small)
        nNeeding += ref.nSize > 0;
    if (nNeeding == 0)
        return true;   // nothing lives in the mini stream: no mini FAT needed

    // The chains that start in the file and are not the directory's,
    // the streams', the FAT's or the DIFAT's.
    std::set<uint32_t> taken(st.dir.used.begin(), st.dir.used.end());
    taken.insert(a.fatSectors.begin(), a.fatSectors.end());
    taken.insert(a.difatSectors.begin(), a.difatSectors.end());
    size_t nBest = 0, nTried = 0;
    std::vector<uint32_t> chain;
    for (uint32_t s = 0; s < m_ev.nSectors && nTried < kMiniFatsTried; s++) {
        if (taken.count(s) || !chains.IsStart(s) || !chains.Follow(s, chain))
            continue;
        nTried++;
        std::vector<uint32_t> miniFat;
        miniFat.reserve(chain.size() * FAT_ENTRIES_PER_SECTOR);
        unsigned char sector[SECTOR_SIZE];
        for (uint32_t c : chain) {
            memset(sector, 0, sizeof sector);
            m_source.ReadAt((uint64_t)HEADER_SIZE + (uint64_t)c * SECTOR_SIZE, sector, SECTOR_SIZE);
            FatEntries e = EntriesOf(sector);
            miniFat.insert(miniFat.end(), e.begin(), e.end());
        }
        const size_t nGood = JudgeMiniFat(miniFat, st.dir);
        // More streams served wins; of equals, the later chain.
        if (nGood > 0 && nGood >= nBest) {
            nBest = nGood;
            st.nMiniFat = s;
            st.nMiniFatSectors = (uint32_t)chain.size();
        }
    }
    return nBest == st.dir.small.size();
}

bool CSearch::FitAssembly(const Assembly& a, Structure& found, std::string& strWhyNot)
{
    CChains chains(a, m_ev.nSectors);
    const uint32_t nHeaderDir = GetLE32(m_pDamaged + OFS_FIRST_DIR_SECTOR);
    std::vector<DirectoryFit> dirs;
    for (uint32_t r : m_ev.roots) {
        if (!chains.IsStart(r))
            continue;
        DirectoryFit fit;
        JudgeDirectory(m_source, chains, r, fit);
        dirs.push_back(fit);
    }
    m_nDirectoriesSeen = std::max(m_nDirectoriesSeen, dirs.size());
    if (dirs.empty()) {
        strWhyNot = "no chain of this FAT starts with a root entry";
        return false;
    }
    std::sort(dirs.begin(), dirs.end(),
              [nHeaderDir](const DirectoryFit& x, const DirectoryFit& y) { return BetterDirectory(x, y, nHeaderDir); });
    if (dirs.size() > kDirectoriesTried)
        dirs.resize(kDirectoriesTried);
    for (const DirectoryFit& dir : dirs) {
        if (!dir.bSound) {
            strWhyNot = "no directory whose tree and chains hold (the best starts at sector " +
                        std::to_string(dir.nStart) + ")";
            return false;
        }
        Structure st;
        st.assembly = a;
        st.dir = dir;
        if (!ChooseMiniFat(chains, a, st)) {
            strWhyNot = "no mini FAT gives the small streams of the directory at sector " +
                        std::to_string(dir.nStart) + " their chains";
            continue;
        }
        WriteHeader(st);
        if (m_nChecks++ >= kReaderChecks) {
            strWhyNot = "no header tried opens";
            return false;
        }
        const CompoundVerdict verdict = CheckCompoundFile(m_source, st.header);
        if (verdict.bOpens) {
            found = st;
            return true;
        }
        strWhyNot = "the best structure still does not read: " + verdict.strProblem;
    }
    return false;
}

bool CSearch::Run(Structure& best, std::vector<std::string>& explanation, std::string& strWhyNot)
{
    CAssembler assembler(m_source, m_ev, m_pDamaged);
    bool bFound = false;
    std::vector<std::vector<uint32_t>> tried;
    for (Preference pref : {Preference::Newest, Preference::Oldest, Preference::Header}) {
        Assembly a;
        std::string why;
        if (!assembler.Assemble(pref, a, why)) {
            strWhyNot = why;
            continue;
        }
        if (std::find(tried.begin(), tried.end(), a.fatSectors) != tried.end())
            continue;
        tried.push_back(a.fatSectors);
        Structure st;
        if (!FitAssembly(a, st, why)) {
            strWhyNot = why;
            continue;
        }
        if (!bFound || st.dir.nReach > best.dir.nReach) {
            best = st;
            bFound = true;
        }
    }
    if (!bFound)
        return false;

    const Assembly& a = best.assembly;
    explanation.push_back("FAT: " + std::to_string(a.fatSectors.size()) + " sector(s) (" + List(a.fatSectors) +
                          "), ordered by their contiguous chains" +
                          (a.bMarked ? " and taken where the FAT marks itself" : ", the FAT marking none of its own sectors") +
                          (tried.size() > 1 ? "; of the copies, " + std::string(PreferenceName(a.pref)) : ""));
    if (!a.difatSectors.empty())
        explanation.push_back("DIFAT: " + std::to_string(a.difatSectors.size()) + " sector(s) (" +
                              List(a.difatSectors) + "), listing the FAT sectors after the 109th");
    explanation.push_back("directory: the chain from sector " + std::to_string(best.dir.nStart) + " (" +
                          std::to_string(best.dir.chain.size()) + " sector(s)), a root entry with " +
                          std::to_string(best.dir.nStreams) + " stream(s) whose chains match their sizes" +
                          (m_nDirectoriesSeen > 1 ? "; of " + std::to_string(m_nDirectoriesSeen) +
                                                        " root entries, the one reaching furthest (sector " +
                                                        std::to_string(best.dir.nReach) + ")"
                                                  : ""));
    if (best.nMiniFat == ENDOFCHAIN)
        explanation.push_back("mini FAT: none, no stream lives in the mini stream");
    else
        explanation.push_back("mini FAT: the chain from sector " + std::to_string(best.nMiniFat) + " (" +
                              std::to_string(best.nMiniFatSectors) + " sector(s)), giving the " +
                              std::to_string(best.dir.small.size()) + " small stream(s) chains of their length");
    return true;
}

}  // namespace

RebuildResult RebuildHeaderFromStructure(CByteSource& source)
{
    RebuildResult result;
    unsigned char damaged[HEADER_SIZE] = {};
    source.ReadAt(0, damaged, HEADER_SIZE);

    const uint64_t nLength = source.Length();
    const uint64_t nSectors = nLength > HEADER_SIZE ? (nLength - HEADER_SIZE + SECTOR_SIZE - 1) / SECTOR_SIZE : 0;
    if (nSectors == 0) {
        result.strWhyNot = "the file holds nothing after its header";
        return result;
    }
    if (nSectors > MAX_SECTOR_COUNT) {
        result.strWhyNot = "the file is too large for 512-byte sectors";
        return result;
    }
    Evidence ev;
    ev.nSectors = (uint32_t)nSectors;
    Gather(source, ev);
    if (!ev.strTooMany.empty()) {
        result.strWhyNot = ev.strTooMany;
        return result;
    }

    Structure best;
    CSearch search(source, ev, damaged);
    if (!search.Run(best, result.explanation, result.strWhyNot))
        return result;
    result.bFound = true;
    memcpy(result.header, best.header, HEADER_SIZE);
    return result;
}
