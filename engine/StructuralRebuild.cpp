// The structural rebuild: evidence from one pass over the sectors, a few
// FAT assemblies, the directory and the mini FAT that fit each, a header,
// the reader's word on it, and of the saves that open, the latest.
#include "StructuralRebuild.h"

#include "CompoundReader.h"
#include "FatAssembler.h"
#include "Files.h"
#include "HeaderRepair.h"
#include "SaveHistory.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <set>

using namespace cfb;

namespace {

// ---------------------------------------------------------------------------
// Limits, fixed so that no file makes the search long or large.

const size_t kDirectoriesTried = 16;      // directory candidates judged per FAT
const size_t kMiniFatsTried = 64;         // mini FAT candidates judged per directory
const int kReaderChecks = 12;             // headers the reader is asked about
const size_t kSavesKept = 8;              // structures that open, weighed against each other
const size_t kMaxDirectoryEntries = 1 << 20;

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

    // Every structure the reader opens is a save of the file; the latest
    // is chosen, when the evidence tells which it is.
    RebuildOutcome Run(Structure& chosen, std::vector<std::string>& explanation, std::string& strWhyNot);

private:
    // The directories and mini FATs that fit an assembly, best first, each
    // checked by the reader until one opens.
    bool FitAssembly(const Assembly& a, Structure& found, std::string& strWhyNot);
    bool ChooseMiniFat(const CChains& chains, const Assembly& a, Structure& st);

    CByteSource& m_source;
    const Evidence& m_ev;
    const unsigned char* m_pDamaged;
    int m_nChecks = 0;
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
    std::vector<bool> taken(m_ev.nSectors, false);
    for (const std::vector<uint32_t>* pSectors :
         {(const std::vector<uint32_t>*)&st.dir.used, &a.fatSectors, &a.difatSectors})
        for (uint32_t s : *pSectors)
            if (s < m_ev.nSectors)
                taken[s] = true;
    size_t nBest = 0, nTried = 0;
    std::vector<uint32_t> chain;
    for (uint32_t s = 0; s < m_ev.nSectors && nTried < kMiniFatsTried; s++) {
        if (taken[s] || !chains.IsStart(s) || !chains.Follow(s, chain))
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
    for (const RootSector& root : m_ev.roots) {
        const uint32_t r = root.nSector;
        if (!chains.IsStart(r))
            continue;
        DirectoryFit fit;
        JudgeDirectory(m_source, chains, r, fit);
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
        const CompoundVerdict verdict = CheckCompoundFile(m_source, st.save.header, &st.save.layout);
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
                          std::to_string(st.dir.chain.size()) + " sector(s)), a root entry with " +
                          std::to_string(st.dir.nStreams) + " stream(s) whose chains match their sizes");
    if (st.nMiniFat == ENDOFCHAIN)
        explanation.push_back("mini FAT: none, no stream lives in the mini stream");
    else
        explanation.push_back("mini FAT: the chain from sector " + std::to_string(st.nMiniFat) + " (" +
                              std::to_string(st.nMiniFatSectors) + " sector(s)), giving the " +
                              std::to_string(st.dir.small.size()) + " small stream(s) chains of their length");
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
    CFatAssembler assembler(m_source, m_ev, m_pDamaged);
    std::vector<Structure> saves;
    std::vector<std::vector<uint32_t>> tried;
    auto FitEach = [&](const std::vector<Assembly>& assemblies, const std::string& whyNone) {
        if (assemblies.empty() && !whyNone.empty())
            strWhyNot = whyNone;
        for (const Assembly& a : assemblies) {
            if (std::find(tried.begin(), tried.end(), a.fatSectors) != tried.end())
                continue;
            tried.push_back(a.fatSectors);
            Structure st;
            std::string why;
            if (!FitAssembly(a, st, why)) {
                strWhyNot = why;
                continue;
            }
            // The same save, its FAT's blank sectors in another order.
            const bool bKnown = std::any_of(saves.begin(), saves.end(), [&st](const Structure& s) {
                return s.dir.nStart == st.dir.nStart && s.assembly.fat == st.assembly.fat;
            });
            if (!bKnown && saves.size() < kSavesKept)
                saves.push_back(st);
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
    if (saves.empty())
        return RebuildOutcome::NoStructure;

    // The latest: the one the evidence calls later than every other.
    const CSaveHistory history(m_ev, m_pDamaged);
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
    std::vector<uint32_t> saveDirs;
    for (const Structure& st : saves)
        saveDirs.push_back(st.dir.nStart);
    std::vector<RemnantFat> remnants;
    for (const Assembly& a : ownMarks) {
        const bool bOfASave = std::any_of(saves.begin(), saves.end(),
                                          [&a](const Structure& st) { return st.assembly.fat == a.fat; });
        if (!bOfASave)
            remnants.push_back({a.fatSectors, a.fat});
    }
    strWhyNot = history.UnorderedRemnant(chosen.save.layout, saveDirs, remnants);
    if (!strWhyNot.empty()) {
        explanation.push_back("save: perhaps not the latest; " + strWhyNot);
        return RebuildOutcome::Unconfirmed;
    }
    return RebuildOutcome::Rebuilt;
}

}  // namespace

RebuildResult RebuildHeaderFromStructure(CByteSource& source)
{
    RebuildResult result;
    unsigned char damaged[HEADER_SIZE] = {};
    source.ReadAt(0, damaged, HEADER_SIZE);

    // A header that opens as one save is the file's own, the latest save's:
    // nothing is rebuilt, so nothing can take an earlier save's place.
    const CompoundVerdict own = CheckCompoundFile(source);
    if (own.bOpens) {
        result.outcome = RebuildOutcome::Sound;
        result.bFound = true;
        memcpy(result.header, damaged, HEADER_SIZE);
        result.explanation.push_back("header: sound, the file opens as it is with " +
                                     std::to_string(own.streams.size()) + " stream(s); nothing was rebuilt");
        return result;
    }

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
    GatherEvidence(source, ev);
    if (!ev.strTooMany.empty()) {
        result.strWhyNot = ev.strTooMany;
        return result;
    }

    Structure chosen;
    CSearch search(source, ev, damaged);
    result.outcome = search.Run(chosen, result.explanation, result.strWhyNot);
    if (result.outcome == RebuildOutcome::Rebuilt || result.outcome == RebuildOutcome::EarlierSave ||
        result.outcome == RebuildOutcome::Unconfirmed) {
        result.bFound = true;
        memcpy(result.header, chosen.save.header, HEADER_SIZE);
    }
    return result;
}

namespace {

// After the classic repair, weighed as a save the rebuild found: Rebuilt,
// EarlierSave or Unconfirmed, and why. Rebuilt when it does not open.
RebuildOutcome WeighClassicSave(CByteSource& source, const unsigned char* pDamaged, std::string& strWhy)
{
    CompoundLayout layout;
    const uint64_t nLength = source.Length();
    if (nLength <= (uint64_t)HEADER_SIZE || !CheckCompoundFile(source, nullptr, &layout).bOpens)
        return RebuildOutcome::Rebuilt;
    Evidence ev;
    ev.nSectors = (uint32_t)((nLength - HEADER_SIZE + SECTOR_SIZE - 1) / SECTOR_SIZE);
    GatherEvidence(source, ev);
    const CSaveHistory history(ev, pDamaged);
    strWhy = history.LaterSaveLost(layout);
    if (!strWhy.empty())
        return RebuildOutcome::EarlierSave;
    strWhy = history.UnorderedRemnant(layout, {layout.nDirectoryStart}, {});
    return strWhy.empty() ? RebuildOutcome::Rebuilt : RebuildOutcome::Unconfirmed;
}

}  // namespace

RebuildResult RepairByStructure(CFile& copy)
{
    CFileByteSource source(copy);
    RebuildResult result = RebuildHeaderFromStructure(source);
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
        const RebuildOutcome weighed = WeighClassicSave(source, damaged, why);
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
