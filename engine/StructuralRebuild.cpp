// The structural rebuild: evidence from one pass over the sectors, a few
// FAT assemblies, the directory and the mini FAT that fit each, a header,
// the reader's word on it, and of the saves that open, the latest.
#include "StructuralRebuild.h"

#include "ClassicRepair.h"
#include "CompoundReader.h"
#include "FatAssembler.h"
#include "Files.h"
#include "SaveHistory.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <new>
#include <set>

using namespace cfb;

namespace {

// ---------------------------------------------------------------------------
// Limits on how many candidates of each kind are weighed. What the search
// does with them is bounded by the work budget (WorkBudget.h).

const size_t kDirectoriesTried = 16;      // directory candidates weighed whole per FAT
const size_t kMiniFatsTried = 64;         // mini FAT candidates judged per directory
const int kReaderChecks = 12;             // headers the reader is asked about
const size_t kSavesKept = 8;              // structures that open, weighed against each other
const size_t kMaxDirectoryEntries = 1 << 20;

// The reader's verdict. A structure that did not fit in memory is no
// verdict on the file, so it ends the repair of this file as a whole
// rather than let the search take it for a structure that does not open.
CompoundVerdict ReadVerdict(CByteSource& source, const unsigned char* pHeader = nullptr,
                            CompoundLayout* pLayout = nullptr)
{
    CompoundVerdict verdict = CheckCompoundFile(source, pHeader, pLayout);
    if (verdict.bOutOfMemory)
        throw std::bad_alloc();
    return verdict;
}

// ---------------------------------------------------------------------------
// Chains through an assembled FAT.

// The chain from a sector, as far as its ENDOFCHAIN: how many sectors it
// has and the highest of them; none when it leaves the file, runs into a
// free or special sector, or loops.
struct ChainFacts {
    uint32_t nLength = 0;   // 0: no chain
    uint32_t nReach = 0;
};

class CChains {
public:
    CChains(const std::vector<uint32_t>& fat, uint32_t nSectors, CWorkBudget& budget)
        : m_fat(fat), m_nSectors(nSectors), m_budget(budget), m_pointed(nSectors, false),
          m_length(nSectors, UNKNOWN), m_reach(nSectors, 0)
    {
        const uint32_t nDescribed = (uint32_t)std::min<size_t>(fat.size(), nSectors);
        budget.Spend(nDescribed);
        for (uint32_t s = 0; s < nDescribed; s++)
            if (fat[s] < nSectors)
                m_pointed[fat[s]] = true;
    }

    uint32_t Next(uint32_t s) const { return s < m_fat.size() ? m_fat[s] : FREESECT; }

    // A sector that starts a chain: in use, and named by no FAT entry.
    bool IsStart(uint32_t s) const
    {
        const uint32_t v = Next(s);
        return s < m_nSectors && !m_pointed[s] && (v < m_nSectors || v == ENDOFCHAIN);
    }

    // Worked out once per sector for all the chains through it, so that
    // however many streams or directories name a chain, it is followed
    // once.
    ChainFacts Facts(uint32_t s)
    {
        ChainFacts facts;
        if (s >= m_nSectors)
            return facts;
        // Down the chain to its end, a sector already worked out, or a fault.
        std::vector<uint32_t> path;
        uint32_t t = s;
        uint32_t nTailLength = 0, nTailReach = 0;   // what follows the path
        bool bBroken = false;
        for (;;) {
            if (t == ENDOFCHAIN)
                break;
            if (t >= m_nSectors || m_length[t] == ON_PATH || m_length[t] == BROKEN) {
                bBroken = true;
                break;
            }
            if (m_length[t] != UNKNOWN) {
                nTailLength = m_length[t];
                nTailReach = m_reach[t];
                break;
            }
            m_length[t] = ON_PATH;
            path.push_back(t);
            t = Next(t);
        }
        m_budget.Spend(path.size());
        if (path.empty() && bBroken)
            return facts;   // t is s itself
        for (size_t i = path.size(); i-- > 0;) {
            const uint32_t p = path[i];
            if (bBroken) {
                m_length[p] = BROKEN;
                continue;
            }
            nTailLength++;
            nTailReach = std::max(nTailReach, p);
            m_length[p] = nTailLength;
            m_reach[p] = nTailReach;
        }
        if (m_length[s] < ON_PATH) {
            facts.nLength = m_length[s];
            facts.nReach = m_reach[s];
        }
        return facts;
    }

private:
    // m_length: sectors from here to the chain's end, or one of these.
    static constexpr uint32_t UNKNOWN = 0;
    static constexpr uint32_t ON_PATH = 0xFFFFFFFEu;
    static constexpr uint32_t BROKEN = 0xFFFFFFFFu;

    const std::vector<uint32_t>& m_fat;
    uint32_t m_nSectors;
    CWorkBudget& m_budget;
    std::vector<bool> m_pointed;
    std::vector<uint32_t> m_length;
    std::vector<uint32_t> m_reach;
};

// ---------------------------------------------------------------------------
// A directory and what it asks of the rest.

struct StreamRef {
    uint32_t nStart;
    uint32_t nSize;
};

// What a directory candidate comes to: kept for every root judged, so a
// few numbers.
struct DirectoryFit {
    uint32_t nStart = 0;
    uint32_t nSectors = 0;           // its chain's length
    bool bSound = false;             // the tree and every chain it names hold
    size_t nStreams = 0;
    size_t nSmall = 0;               // streams in the mini stream
    uint32_t nReach = 0;             // the highest sector it uses
    uint32_t nMiniSectors = 0;       // 64-byte sectors of the mini stream
};

// What a directory names, for the one being fitted.
struct DirectoryStreams {
    std::vector<StreamRef> small;    // streams in the mini stream
    std::vector<uint32_t> large;     // the first sectors of the others and of the mini stream
};

// Reads a directory's entries one sector at a time, as the walk of its
// tree asks for them: a root whose tree names a few entries costs a few
// reads, however long its chain.
class CDirectoryEntries {
public:
    CDirectoryEntries(CByteSource& source, CChains& chains, uint32_t nStart, CWorkBudget& budget)
        : m_source(source), m_chains(chains), m_budget(budget), m_next(nStart)
    {
    }

    // Entry i's 128 bytes; nullptr past the chain's end or once the budget is spent.
    const unsigned char* Entry(uint32_t i)
    {
        const uint32_t nIndex = i / DIR_ENTRIES_PER_SECTOR;
        while (m_chain.size() <= nIndex) {
            if (m_next == ENDOFCHAIN)
                return nullptr;
            m_chain.push_back(m_next);
            m_next = m_chains.Next(m_next);
        }
        if (m_nCached != nIndex) {
            if (!m_budget.SpendReads(1))
                return nullptr;
            ReadSectorAt(m_source, m_chain[nIndex], m_sector);
            m_nCached = nIndex;
        }
        return m_sector + (i % DIR_ENTRIES_PER_SECTOR) * DIR_ENTRY_SIZE;
    }

private:
    CByteSource& m_source;
    CChains& m_chains;
    CWorkBudget& m_budget;
    std::vector<uint32_t> m_chain;   // followed as far as asked
    uint32_t m_next;
    uint32_t m_nCached = UINT32_MAX;
    unsigned char m_sector[SECTOR_SIZE];
};

// Judges the directory whose chain starts at nStart: its root, a tree
// whose entries are each reached once, and a chain long enough for the
// mini stream and every stream at or over the cutoff. With pStreams, what
// it names is collected too.
void JudgeDirectory(CByteSource& source, CChains& chains, CWorkBudget& budget, uint32_t nStart, DirectoryFit& fit,
                    DirectoryStreams* pStreams = nullptr)
{
    fit = DirectoryFit();
    fit.nStart = nStart;
    const ChainFacts dirChain = chains.Facts(nStart);
    if (dirChain.nLength == 0 || (uint64_t)dirChain.nLength * DIR_ENTRIES_PER_SECTOR > kMaxDirectoryEntries)
        return;
    fit.nSectors = dirChain.nLength;
    uint32_t nReach = dirChain.nReach;
    const uint32_t nEntries = dirChain.nLength * DIR_ENTRIES_PER_SECTOR;
    CDirectoryEntries entries(source, chains, nStart, budget);
    const unsigned char* pRoot = entries.Entry(0);
    if (!pRoot || pRoot[DIR_OFS_OBJECT_TYPE] != OBJ_ROOT)
        return;
    const StreamRef ministream = {GetLE32(pRoot + DIR_OFS_START), GetLE32(pRoot + DIR_OFS_SIZE)};
    const uint32_t nRootChild = GetLE32(pRoot + DIR_OFS_CHILD);

    // The tree, depth first with an explicit stack; every entry once.
    budget.Spend(nEntries / 64);
    std::vector<bool> seen(nEntries, false);
    seen[0] = true;
    std::vector<uint32_t> stack;
    if (nRootChild != NOSTREAM)
        stack.push_back(nRootChild);
    std::vector<StreamRef> large = {ministream};
    while (!stack.empty()) {
        const uint32_t i = stack.back();
        stack.pop_back();
        if (i >= nEntries || seen[i] || !budget.Spend(1))
            return;
        seen[i] = true;
        const unsigned char* e = entries.Entry(i);
        if (!e)
            return;
        const unsigned char type = e[DIR_OFS_OBJECT_TYPE];
        const uint16_t nNameLength = GetLE16(e + DIR_OFS_NAME_LENGTH);
        if ((type != OBJ_STORAGE && type != OBJ_STREAM) || nNameLength > DIR_MAX_NAME_LENGTH ||
            nNameLength % 2 != 0 || e[DIR_OFS_COLOR] > 1)
            return;
        for (int ofs : {DIR_OFS_LEFT, DIR_OFS_RIGHT, DIR_OFS_CHILD}) {
            const uint32_t link = GetLE32(e + ofs);
            if (link == NOSTREAM)
                continue;
            if (ofs == DIR_OFS_CHILD && type != OBJ_STORAGE)
                return;
            stack.push_back(link);
        }
        if (type == OBJ_STREAM) {
            fit.nStreams++;
            const StreamRef ref = {GetLE32(e + DIR_OFS_START), GetLE32(e + DIR_OFS_SIZE)};
            if (ref.nSize < MINI_STREAM_CUTOFF) {
                fit.nSmall++;
                if (pStreams)
                    pStreams->small.push_back(ref);
            } else {
                large.push_back(ref);
            }
        }
    }

    // The mini stream and every stream at or over the cutoff: a chain long
    // enough for its size.
    fit.nMiniSectors = (uint32_t)CeilDiv(ministream.nSize, MINI_SECTOR_SIZE);
    for (const StreamRef& ref : large) {
        if (ref.nSize == 0)
            continue;
        const ChainFacts facts = chains.IsStart(ref.nStart) ? chains.Facts(ref.nStart) : ChainFacts();
        if ((uint64_t)facts.nLength * SECTOR_SIZE < ref.nSize)
            return;
        nReach = std::max(nReach, facts.nReach);
        if (pStreams)
            pStreams->large.push_back(ref.nStart);
    }
    fit.bSound = !budget.Spent();
    fit.nReach = fit.bSound ? nReach : 0;
}

// How many of the small streams a mini FAT gives a chain of their length
// inside the mini stream, no two sharing a mini sector.
size_t JudgeMiniFat(const std::vector<uint32_t>& miniFat, const std::vector<StreamRef>& small, uint32_t nMiniSectors)
{
    std::vector<bool> taken(nMiniSectors, false);
    size_t nGood = 0;
    for (const StreamRef& ref : small) {
        if (ref.nSize == 0) {
            nGood++;
            continue;
        }
        const uint64_t nNeeded = CeilDiv(ref.nSize, MINI_SECTOR_SIZE);
        uint64_t nLength = 0;
        bool bGood = true;
        for (uint32_t m = ref.nStart; m != ENDOFCHAIN; m = miniFat[m]) {
            if (m >= nMiniSectors || m >= miniFat.size() || taken[m]) {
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
    SaveFound save;   // its header, and once the reader opens it, where it keeps what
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
    unsigned char* h = st.save.header;
    memset(h, 0, HEADER_SIZE);
    StampFixedHeaderFields(h);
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
    CSearch(CByteSource& source, const Evidence& ev, const unsigned char* pDamaged, CWorkBudget& budget)
        : m_source(source), m_ev(ev), m_pDamaged(pDamaged), m_budget(budget),
          m_assembler(source, ev, pDamaged, budget)
    {
    }

    // Every structure the reader opens is a save of the file; the latest
    // is chosen, when the evidence tells which it is.
    RebuildOutcome Run(Structure& chosen, std::vector<std::string>& explanation, std::string& strWhyNot);

private:
    // The directories and mini FATs that fit an assembly, best first, each
    // checked by the reader until one opens.
    bool FitAssembly(const Assembly& a, Structure& found, std::string& strWhyNot);
    bool ChooseMiniFat(CChains& chains, const DirectoryStreams& streams, Structure& st);

    CByteSource& m_source;
    const Evidence& m_ev;
    const unsigned char* m_pDamaged;
    CWorkBudget& m_budget;
    CFatAssembler m_assembler;
    int m_nChecks = 0;
    // The first limit the search reached, in words ("stopped at ..."):
    // past it, candidates were left unweighed, and one of them may be the
    // latest save.
    std::string m_strLimitReached;
    void NoteLimit(const std::string& strWhat)
    {
        if (m_strLimitReached.empty())
            m_strLimitReached = strWhat;
    }
};

bool CSearch::ChooseMiniFat(CChains& chains, const DirectoryStreams& streams, Structure& st)
{
    st.nMiniFat = ENDOFCHAIN;
    st.nMiniFatSectors = 0;
    size_t nNeeding = 0;
    for (const StreamRef& ref : streams.small)
        nNeeding += ref.nSize > 0;
    if (nNeeding == 0)
        return true;   // nothing lives in the mini stream: no mini FAT needed

    // The chains that start in the file and are not the directory's or
    // the streams' (a FAT or DIFAT sector starts none: its entry is a mark).
    std::vector<uint32_t> taken(streams.large);
    taken.push_back(st.dir.nStart);
    std::sort(taken.begin(), taken.end());
    // Only the part of a chain that covers the mini stream is read: the
    // judgement looks no further, nor does a reader.
    const uint32_t nCovering = (uint32_t)CeilDiv(st.dir.nMiniSectors, FAT_ENTRIES_PER_SECTOR);
    size_t nBest = 0, nTried = 0;
    m_budget.Spend(m_ev.nSectors);
    unsigned char sector[SECTOR_SIZE];
    for (uint32_t s = 0; s < m_ev.nSectors && nTried < kMiniFatsTried && !m_budget.Spent(); s++) {
        if (!chains.IsStart(s) || std::binary_search(taken.begin(), taken.end(), s))
            continue;
        const ChainFacts facts = chains.Facts(s);
        if (facts.nLength == 0)
            continue;
        nTried++;
        std::vector<uint32_t> miniFat;
        const uint32_t nRead = std::min(facts.nLength, nCovering);
        m_budget.SpendReads(nRead);
        miniFat.reserve((size_t)nRead * FAT_ENTRIES_PER_SECTOR);
        uint32_t c = s;
        for (uint32_t i = 0; i < nRead; i++, c = chains.Next(c)) {
            ReadSectorAt(m_source, c, sector);
            FatEntries e = EntriesOf(sector);
            miniFat.insert(miniFat.end(), e.begin(), e.end());
        }
        const size_t nGood = JudgeMiniFat(miniFat, streams.small, st.dir.nMiniSectors);
        // More streams served wins; of equals, the later chain.
        if (nGood > 0 && nGood >= nBest) {
            nBest = nGood;
            st.nMiniFat = s;
            st.nMiniFatSectors = facts.nLength;
        }
    }
    return nBest == streams.small.size() && !m_budget.Spent();
}

bool CSearch::FitAssembly(const Assembly& a, Structure& found, std::string& strWhyNot)
{
    std::vector<uint32_t> fat;
    m_assembler.FatOf(a.fatSectors, fat);
    CChains chains(fat, m_ev.nSectors, m_budget);
    const uint32_t nHeaderDir = GetLE32(m_pDamaged + OFS_FIRST_DIR_SECTOR);
    std::vector<DirectoryFit> dirs;
    for (const RootSector& root : m_ev.roots) {
        const uint32_t r = root.nSector;
        if (m_budget.Spent())
            break;
        if (!chains.IsStart(r))
            continue;
        DirectoryFit fit;
        JudgeDirectory(m_source, chains, m_budget, r, fit);
        dirs.push_back(fit);
    }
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
        // Judged again, now keeping what it names.
        DirectoryStreams streams;
        JudgeDirectory(m_source, chains, m_budget, dir.nStart, st.dir, &streams);
        if (!st.dir.bSound)
            return false;   // the budget ran out
        if (!ChooseMiniFat(chains, streams, st)) {
            strWhyNot = "no mini FAT gives the small streams of the directory at sector " +
                        std::to_string(dir.nStart) + " their chains";
            continue;
        }
        WriteHeader(st);
        // A fixed number of whole reads of the structure for all the
        // assemblies. Damaged files often spend it on mixtures of saves
        // after their saves are found; it is no sign of a save missed.
        if (m_nChecks++ >= kReaderChecks) {
            strWhyNot = "no header tried opens";
            return false;
        }
        // The reader reads the FAT, the DIFAT and the directory, and keeps
        // an owner for each sector.
        m_budget.SpendReads(a.fatSectors.size() + a.difatSectors.size() + st.dir.nSectors);
        if (!m_budget.Spend(m_ev.nSectors))
            return false;
        const CompoundVerdict verdict = ReadVerdict(m_source, st.save.header, &st.save.layout);
        if (verdict.bOpens) {
            found = st;
            return true;
        }
        strWhyNot = "the best structure still does not read: " + verdict.strProblem;
    }
    return false;
}

void ExplainStructure(const Structure& st, std::vector<std::string>& explanation)
{
    const Assembly& a = st.assembly;
    explanation.push_back("FAT: " + std::to_string(a.fatSectors.size()) + " sector(s) (" + List(a.fatSectors) +
                          "), " + (a.bMarked ? "taken where the FAT marks itself" : "the FAT marking none of its own sectors") +
                          (a.bSearched ? ", ordered as its chains hold together" : ", ordered by where its marks and chains fall"));
    if (!a.difatSectors.empty())
        explanation.push_back("DIFAT: " + std::to_string(a.difatSectors.size()) + " sector(s) (" +
                              List(a.difatSectors) + "), listing the FAT sectors after the 109th");
    explanation.push_back("directory: the chain from sector " + std::to_string(st.dir.nStart) + " (" +
                          std::to_string(st.dir.nSectors) + " sector(s)), a root entry with " +
                          std::to_string(st.dir.nStreams) + " stream(s) whose chains match their sizes");
    if (st.nMiniFat == ENDOFCHAIN)
        explanation.push_back("mini FAT: none, no stream lives in the mini stream");
    else
        explanation.push_back("mini FAT: the chain from sector " + std::to_string(st.nMiniFat) + " (" +
                              std::to_string(st.nMiniFatSectors) + " sector(s)), giving the " +
                              std::to_string(st.dir.nSmall) + " small stream(s) chains of their length");
}

std::string Directories(const std::vector<Structure>& saves)
{
    std::vector<uint32_t> starts;
    for (const Structure& st : saves)
        starts.push_back(st.dir.nStart);
    std::sort(starts.begin(), starts.end());
    return (starts.size() > 1 ? "directories at sectors " : "directory at sector ") + List(starts);
}

RebuildOutcome CSearch::Run(Structure& chosen, std::vector<std::string>& explanation, std::string& strWhyNot)
{
    CFatAssembler& assembler = m_assembler;
    const CSaveHistory history(m_ev, m_pDamaged);
    std::vector<Structure> saves;   // those weighed against each other
    // Every save that opens, weighed or not: its directory and its FAT.
    struct SaveSeen {
        uint32_t nDirectory;
        Assembly assembly;
    };
    std::vector<SaveSeen> found;
    std::set<std::vector<uint32_t>> tried;   // the FATs fitted, by their sectors
    auto FitEach = [&](const std::vector<Assembly>& assemblies, const std::string& whyNone) {
        if (assemblies.empty() && !whyNone.empty())
            strWhyNot = whyNone;
        for (const Assembly& a : assemblies) {
            if (m_budget.Spent())
                return;
            if (!tried.insert(a.fatSectors).second)
                continue;
            Structure st;
            std::string why;
            if (!FitAssembly(a, st, why)) {
                strWhyNot = why;
                continue;
            }
            // The same save, its FAT's blank sectors in another order.
            const bool bKnown = std::any_of(found.begin(), found.end(), [&](const SaveSeen& seen) {
                return seen.nDirectory == st.dir.nStart && assembler.SameFat(seen.assembly, st.assembly);
            });
            if (bKnown)
                continue;
            found.push_back({st.dir.nStart, st.assembly});
            if (saves.size() < kSavesKept) {
                saves.push_back(st);
                continue;
            }
            // As many as are weighed: the new one takes the place of one it
            // is later than, or is let go when it is earlier than one; only
            // one that nothing orders against them is a save not weighed.
            std::string unused;
            auto earlier = std::find_if(saves.begin(), saves.end(), [&](const Structure& s) {
                return history.Later(st.save, s.save, unused) > 0;
            });
            if (earlier != saves.end())
                *earlier = st;
            else if (std::none_of(saves.begin(), saves.end(),
                                  [&](const Structure& s) { return history.Later(s.save, st.save, unused) > 0; }))
                NoteLimit("stopped weighing at " + std::to_string(kSavesKept) +
                          " saves that open, with more left unweighed");
        }
    };
    // Each save's FAT as its own marks give it, then the assemblies of
    // every copy of each FAT sector, for FATs that mark nothing or whose
    // marking sectors are lost. A FAT that marks itself whole but fits no
    // directory is what is left of a save whose directory is lost.
    std::string why;
    const std::vector<Assembly> ownMarks = assembler.AssembleByOwnMarks(why);
    FitEach(ownMarks, why);
    for (Preference pref : {Preference::Newest, Preference::Oldest, Preference::Header}) {
        why.clear();
        FitEach(assembler.Assemble(pref, why), why);
    }
    // A limit reached: what was not weighed may be the latest save.
    if (m_budget.Spent())
        NoteLimit("stopped at its limit of work for a file of " + std::to_string(m_ev.nSectors) +
                  " sectors, with candidates left unweighed");
    const std::string strStopped = m_strLimitReached.empty() ? std::string() : "the search " + m_strLimitReached;
    if (!strStopped.empty())
        explanation.push_back("search: " + m_strLimitReached);
    if (saves.empty()) {
        if (!strStopped.empty())
            strWhyNot = strStopped;
        return RebuildOutcome::NoStructure;
    }

    // The latest: the one the evidence calls later than every other.
    std::string strWhyLatest;
    size_t nLatest = saves.size();
    for (size_t i = 0; i < saves.size() && nLatest == saves.size(); i++) {
        std::string why;
        bool bLatest = true;
        for (size_t j = 0; j < saves.size() && bLatest; j++)
            bLatest = j == i || history.Later(saves[i].save, saves[j].save, why) > 0;
        if (bLatest) {
            nLatest = i;
            strWhyLatest = why;
        }
    }
    if (nLatest == saves.size()) {
        std::string why;
        history.Later(saves[0].save, saves[1].save, why);
        strWhyNot = std::to_string(saves.size()) + " saves fit (" + Directories(saves) +
                    ") and nothing tells which is the latest (" + why + ")";
        return RebuildOutcome::SavesUndecided;
    }
    chosen = saves[nLatest];
    ExplainStructure(chosen, explanation);
    if (saves.size() > 1)
        explanation.push_back("save: of " + std::to_string(saves.size()) + " whose structure opens (" +
                              Directories(saves) + "), the latest: " + strWhyLatest);
    strWhyNot = history.LaterSaveLost(chosen.save.layout);
    if (!strWhyNot.empty()) {
        explanation.push_back("save: an earlier one; " + strWhyNot);
        return RebuildOutcome::EarlierSave;
    }
    if (!strStopped.empty()) {
        strWhyNot = strStopped;
        return RebuildOutcome::Unconfirmed;
    }
    std::vector<uint32_t> saveDirs;
    for (const SaveSeen& seen : found)
        saveDirs.push_back(seen.nDirectory);
    std::vector<RemnantFat> remnants;
    for (const Assembly& a : ownMarks) {
        const bool bOfASave = std::any_of(found.begin(), found.end(), [&](const SaveSeen& seen) {
            return assembler.SameFat(seen.assembly, a);
        });
        if (!bOfASave)
            remnants.push_back({a.fatSectors});
    }
    strWhyNot = history.UnorderedRemnant(chosen.save.layout, saveDirs, remnants);
    if (!strWhyNot.empty()) {
        explanation.push_back("save: perhaps not the latest; " + strWhyNot);
        return RebuildOutcome::Unconfirmed;
    }
    return RebuildOutcome::Rebuilt;
}

// The rebuild, keeping the pass's evidence in ev (gathered only when the
// file's own header does not open) for the weighing of a classic repair.
RebuildResult Rebuild(CByteSource& source, Evidence& ev)
{
    RebuildResult result;
    unsigned char damaged[HEADER_SIZE] = {};
    source.ReadAt(0, damaged, HEADER_SIZE);

    // A header that opens as one save is the file's own, the latest save's:
    // nothing is rebuilt, so nothing can take an earlier save's place.
    const CompoundVerdict own = ReadVerdict(source);
    if (own.bOpens) {
        result.outcome = RebuildOutcome::Sound;
        result.bFound = true;
        memcpy(result.header, damaged, HEADER_SIZE);
        result.explanation.push_back("header: sound, the file opens as it is with " +
                                     std::to_string(own.streams.size()) + " stream(s); nothing was rebuilt");
        return result;
    }

    const uint64_t nLength = source.Length();
    const uint64_t nSectors = nLength > HEADER_SIZE ? CeilDiv(nLength - HEADER_SIZE, SECTOR_SIZE) : 0;
    if (nSectors == 0) {
        result.strWhyNot = "the file holds nothing after its header";
        return result;
    }
    if (nSectors > MAX_SECTOR_COUNT) {
        result.strWhyNot = "the file is too large for 512-byte sectors";
        return result;
    }
    ev.nSectors = (uint32_t)nSectors;
    GatherEvidence(source, ev);
    if (!ev.strTooMany.empty()) {
        result.strWhyNot = ev.strTooMany;
        return result;
    }

    Structure chosen;
    CWorkBudget budget(ev.nSectors);
    CSearch search(source, ev, damaged, budget);
    result.outcome = search.Run(chosen, result.explanation, result.strWhyNot);
    if (result.outcome == RebuildOutcome::Rebuilt || result.outcome == RebuildOutcome::EarlierSave ||
        result.outcome == RebuildOutcome::Unconfirmed) {
        result.bFound = true;
        memcpy(result.header, chosen.save.header, HEADER_SIZE);
    }
    return result;
}

// After the classic repair, weighed as a save the rebuild found: Rebuilt,
// EarlierSave or Unconfirmed, and why. Rebuilt when it does not open. ev:
// the rebuild's pass over the sectors, which the repair of the header
// leaves as they were; gathered now when the rebuild made none.
RebuildOutcome WeighClassicSave(CByteSource& source, const unsigned char* pDamaged, Evidence& ev, std::string& strWhy)
{
    CompoundLayout layout;
    const uint64_t nLength = source.Length();
    if (nLength <= (uint64_t)HEADER_SIZE || !ReadVerdict(source, nullptr, &layout).bOpens)
        return RebuildOutcome::Rebuilt;
    if (ev.nSectors == 0) {
        ev.nSectors = (uint32_t)CeilDiv(nLength - HEADER_SIZE, SECTOR_SIZE);
        GatherEvidence(source, ev);
    }
    const CSaveHistory history(ev, pDamaged);
    strWhy = history.LaterSaveLost(layout);
    if (!strWhy.empty())
        return RebuildOutcome::EarlierSave;
    strWhy = history.UnorderedRemnant(layout, {layout.nDirectoryStart}, {});
    return strWhy.empty() ? RebuildOutcome::Rebuilt : RebuildOutcome::Unconfirmed;
}

}  // namespace

RebuildResult RebuildHeaderFromStructure(CByteSource& source)
{
    Evidence ev;
    return Rebuild(source, ev);
}

RebuildResult RepairByStructure(CFile& copy)
{
    CFileByteSource source(copy);
    Evidence ev;
    RebuildResult result = Rebuild(source, ev);
    switch (result.outcome) {
    case RebuildOutcome::Sound:
    case RebuildOutcome::SavesUndecided:
        break;
    case RebuildOutcome::Rebuilt:
    case RebuildOutcome::EarlierSave:
    case RebuildOutcome::Unconfirmed:
        copy.Seek(0, CFile::begin);
        copy.Write(result.header, HEADER_SIZE);
        break;
    case RebuildOutcome::NoStructure: {
        unsigned char damaged[HEADER_SIZE] = {};
        source.ReadAt(0, damaged, HEADER_SIZE);
        // Nothing in the sectors fits a compound file: the classic repair
        // at least gives the file a header a tolerant reader may take.
        RepairCompoundHeader(copy);
        result.explanation.push_back("no structure fits (" + result.strWhyNot + "): the classic repair was made");
        std::string why;
        const RebuildOutcome weighed = WeighClassicSave(source, damaged, ev, why);
        if (weighed != RebuildOutcome::Rebuilt) {
            result.outcome = weighed;
            result.strWhyNot = why;
            result.explanation.push_back(std::string(weighed == RebuildOutcome::EarlierSave
                                                         ? "save: an earlier one; "
                                                         : "save: perhaps not the latest; ") +
                                         why);
        }
        break;
    }
    }
    return result;
}
