// The strict reader. It stops at the first problem and says where it is.
//
// What it holds in memory is bounded by the file: the FAT (K sectors, and
// K is refused when the file does not need that many), one owner per
// sector the FAT covers, the directory's sector list and one directory
// sector at a time, and the part of the mini FAT that covers the mini
// stream. Stream data is never read.
#include "CompoundReader.h"

#include "CompoundFile.h"
#include "EntryNames.h"
#include "StructureEvidence.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <set>
#include <stdexcept>
#include <utility>

using namespace cfb;

namespace {

// Storages nested deeper than this are refused: every stream's path
// repeats its storages' names, so an unbounded nesting would let a small
// directory ask for a great deal of memory. Real documents nest a few
// levels (ObjectPool, an embedded object, its own storages).
const int MAX_STORAGE_DEPTH = 32;

// Who holds a sector (or a mini sector): nobody, a part of the file's
// structure, or stream i as OWNER_FIRST_STREAM + i.
enum : uint32_t {
    OWNER_NONE,
    OWNER_FAT,
    OWNER_DIFAT,
    OWNER_DIRECTORY,
    OWNER_MINI_STREAM,
    OWNER_MINI_FAT,
    OWNER_FIRST_STREAM
};

// The header's 16-bit fields that a version-3 file with 512-byte sectors
// must hold exactly, with the value each must have as the refusal words it.
struct CFixedField {
    size_t nOffset;
    uint32_t nExpected;
    const char* pszName;
    bool bHex;
    const char* pszExpected;
};
const CFixedField kFixedFields[] = {
    {OFS_BYTE_ORDER, BYTE_ORDER_LITTLE_ENDIAN, "byte order", true, "0xFFFE"},
    {OFS_MAJOR_VERSION, MAJOR_VERSION_3, "major version", false, "3"},
    {OFS_SECTOR_SHIFT, SECTOR_SHIFT_512, "sector shift", false, "9 (512-byte sectors)"},
    {OFS_MINI_SECTOR_SHIFT, MINI_SECTOR_SHIFT_64, "mini sector shift", false, "6 (64-byte mini sectors)"},
};

// The first problem; thrown to end the reading at once.
struct CReaderProblem {
    std::string strText;
};

[[noreturn]] void Refuse(const std::string& strText)
{
    throw CReaderProblem{strText};
}

std::string Num(uint64_t n)
{
    return std::to_string(n);
}

// "1 sector", "9 sectors"; "1 entry", "8 entries".
std::string Count(uint64_t n, const char* pszOne, const char* pszMany = nullptr)
{
    if (n == 1)
        return Num(n) + " " + pszOne;
    return Num(n) + " " + (pszMany ? std::string(pszMany) : std::string(pszOne) + "s");
}

std::string Hex16(uint32_t v)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string s = "0x";
    for (int shift = 12; shift >= 0; shift -= 4)
        s += kDigits[(v >> shift) & 0xF];
    return s;
}

std::string Quoted(const std::string& s)
{
    return "\"" + s + "\"";
}

// One directory entry's fields, copied out of its sector.
struct DirEntry {
    int nType = 0;
    int nColour = 0;
    uint32_t nNameLength = 0;
    uint32_t left = NOSTREAM, right = NOSTREAM, child = NOSTREAM;
    uint32_t start = ENDOFCHAIN;
    uint32_t size = 0;
    uint64_t modified = 0;
    std::string strName;
};

// A table of chains through which chains are followed: the FAT over the
// file's sectors, or the mini FAT over the mini stream's mini sectors.
struct ChainSpace {
    const std::vector<uint32_t>* pNext;   // the next sector of each covered sector
    std::vector<uint32_t>* pOwner;        // who holds each covered sector
    uint64_t nLimit;                      // sectors that exist: the file's, or the mini stream's
    const char* pszUnit;                  // "sector" or "mini sector"
    std::string strOutside;               // how a chain leaves: "leaves the file"
    std::string strUncovered;             // why a sector past the table is refused
};

class CCompoundReader {
public:
    CCompoundReader(CByteSource& source, const unsigned char* pHeader) : m_source(source), m_pGivenHeader(pHeader) {}

    void Read(CompoundVerdict& verdict)
    {
        ReadHeader();
        ReadFatSectorList();
        ReadFat();
        ReadDirectoryChain();
        WalkTree();
        CheckMiniStream();
        CheckMiniFatChain();
        for (size_t i = 0; i < m_streams.size(); i++)
            CheckStream(i);
        CheckLastSector();
        CheckOneSave();
        for (const StreamFound& s : m_streams)
            verdict.streams.push_back(s.stream);
    }

    void DescribeLayout(CompoundLayout& layout) const
    {
        layout.fatSectors = m_fatSectors;
        layout.nDirectoryStart = m_dirSectors.front();
        layout.nRootModified = m_nRootModified;
        layout.roles.resize(m_owner.size());
        for (size_t s = 0; s < m_owner.size(); s++) {
            const uint32_t nOwner = m_owner[s];
            layout.roles[s] = nOwner == OWNER_NONE ? SectorRole::Free
                              : nOwner == OWNER_MINI_STREAM || nOwner >= OWNER_FIRST_STREAM ? SectorRole::Data
                                                                                             : SectorRole::Structure;
        }
        for (uint32_t s : m_spareSectors)
            layout.roles[s] = SectorRole::Free;
    }

    // Names are compared as readers compare them: letters in either case
    // are the same (writers differ: "WordDocument", "WORDDOCUMENT").
    static bool SameNameIgnoringCase(const std::string& a, const std::string& b)
    {
        auto fold = [](char c) { return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c; };
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                                  [&](char x, char y) { return fold(x) == fold(y); });
    }

    // The bytes of the stream at strPath, after Read has passed the file:
    // its chain is then known to be long enough, inside the file and its
    // own. False when the file has no such stream.
    bool ReadStream(const std::string& strPath, std::vector<unsigned char>& bytes)
    {
        bytes.clear();
        for (const StreamFound& found : m_streams) {
            if (!SameNameIgnoringCase(found.stream.strPath, strPath))
                continue;
            const uint64_t nSize = found.stream.nSize;
            bytes.resize((size_t)nSize);
            if (nSize == 0)
                return true;
            unsigned char sector[SECTOR_SIZE];
            if (!found.stream.bMini) {
                // A run of sectors one after the other is read at once:
                // writers lay most streams out so.
                uint64_t at = 0;
                for (uint32_t s = found.start; at < nSize;) {
                    uint32_t nRun = 1;
                    while (at + (uint64_t)nRun * SECTOR_SIZE < nSize && m_fat[s + nRun - 1] == s + nRun)
                        nRun++;
                    const size_t nWant = (size_t)std::min<uint64_t>((uint64_t)nRun * SECTOR_SIZE, nSize - at);
                    const size_t nGot = m_source.ReadAt(SectorPosition(s), bytes.data() + at, nWant);
                    // What lies past the end of a short last sector reads as zeros.
                    memset(bytes.data() + at + nGot, 0, nWant - nGot);
                    at += (uint64_t)nRun * SECTOR_SIZE;
                    s = m_fat[s + nRun - 1];
                }
                return true;
            }
            // Small streams lie in the mini stream, itself on the root's chain.
            std::vector<uint32_t> miniStream;
            for (uint32_t s = m_rootStart; miniStream.size() < CeilDiv(m_rootSize, SECTOR_SIZE); s = m_fat[s])
                miniStream.push_back(s);
            const uint32_t nPerSector = SECTOR_SIZE / MINI_SECTOR_SIZE;
            uint64_t at = 0;
            for (uint32_t m = found.start; at < nSize; m = m_miniFat[m], at += MINI_SECTOR_SIZE) {
                ReadFileSector(miniStream[m / nPerSector], sector);
                memcpy(bytes.data() + at, sector + (m % nPerSector) * MINI_SECTOR_SIZE,
                       (size_t)std::min<uint64_t>(MINI_SECTOR_SIZE, nSize - at));
            }
            return true;
        }
        return false;
    }

private:
    struct StreamFound {
        CompoundStream stream;
        uint32_t start;
    };

    uint32_t HeaderField(int nOffset) const { return GetLE32(m_header + nOffset); }

    // Reads sector s (< N) whole; a short last sector reads as zeros past
    // the end of the file.
    void ReadFileSector(uint32_t s, unsigned char* pBuffer)
    {
        ReadSectorAt(m_source, s, pBuffer);
    }

    void ReadHeader()
    {
        const uint64_t nLength = m_source.Length();
        if (m_pGivenHeader) {
            memcpy(m_header, m_pGivenHeader, HEADER_SIZE);
        } else {
            if (nLength < (uint64_t)HEADER_SIZE)
                Refuse("not a compound file (" + Count(nLength, "byte") + ", shorter than a header)");
            memset(m_header, 0, HEADER_SIZE);
            m_source.ReadAt(0, m_header, HEADER_SIZE);
        }
        if (memcmp(m_header, SIGNATURE, sizeof SIGNATURE) != 0)
            Refuse("not a compound file (no signature)");
        for (const CFixedField& field : kFixedFields) {
            const uint32_t nValue = GetLE16(m_header + field.nOffset);
            if (nValue != field.nExpected)
                Refuse(std::string("the header's ") + field.pszName + " is " +
                       (field.bHex ? Hex16(nValue) : Num(nValue)) + ", not " + field.pszExpected);
        }
        // Readers take the cutoff from the header: with another, they read
        // the small streams from the FAT's sectors, not the mini stream.
        const uint32_t nCutoff = HeaderField(OFS_MINI_CUTOFF);
        if (nCutoff != MINI_STREAM_CUTOFF)
            Refuse("the header's mini stream cutoff is " + Num(nCutoff) + ", not " + Num(MINI_STREAM_CUTOFF));

        // A partial last sector counts: readers pad it with zeros.
        const uint64_t nSectors = nLength <= (uint64_t)HEADER_SIZE ? 0 : CeilDiv(nLength - HEADER_SIZE, SECTOR_SIZE);
        if (nSectors > MAX_SECTOR_COUNT)
            Refuse("the file is too large to address (" + Count(nSectors, "sector") + ", at most " +
                   Num(MAX_SECTOR_COUNT) + ")");
        m_nSectors = (uint32_t)nSectors;
    }

    std::string ShortDifat() const
    {
        return "the DIFAT lists " + Num(m_fatSectors.size()) + " of the " + Count(m_nFatCount, "FAT sector") +
               " the header counts";
    }

    // The next FAT sector of the list, from the header or a DIFAT sector.
    void AddFatSector(uint32_t s)
    {
        if (s == FREESECT)
            Refuse(ShortDifat());
        if (s >= m_nSectors)
            Refuse("FAT sector " + Num(s) + " (ordinal " + Num(m_fatSectors.size()) + ") lies outside the file");
        m_fatSectors.push_back(s);
    }

    void ReadFatSectorList()
    {
        m_nFatCount = HeaderField(OFS_NUM_FAT_SECTORS);
        if (m_nFatCount == 0)
            Refuse("the header counts no FAT sectors");
        // Every FAT sector is a sector of the file, so a hostile count
        // cannot make the reader allocate more than the file's size. A FAT
        // may have more sectors than the file needs: some writers (files of
        // PowerPoint's among them) keep a FAT sector that covers nothing.
        if (m_nFatCount > m_nSectors)
            Refuse("the header counts " + Count(m_nFatCount, "FAT sector") + ", more than the file's " +
                   Count(m_nSectors, "sector"));
        for (int j = 0; j < HEADER_DIFAT_ENTRIES && m_fatSectors.size() < m_nFatCount; j++)
            AddFatSector(HeaderField(OFS_DIFAT + 4 * j));

        // The DIFAT sectors, as many as the count needs and the header allows.
        const uint32_t nDifatCount = HeaderField(OFS_NUM_DIFAT);
        uint32_t next = HeaderField(OFS_FIRST_DIFAT);
        std::set<uint32_t> visited;
        unsigned char sector[SECTOR_SIZE];
        while (m_fatSectors.size() < m_nFatCount) {
            if (m_difatSectors.size() >= nDifatCount || next == ENDOFCHAIN)
                Refuse(ShortDifat());
            if (next >= m_nSectors)
                Refuse("the DIFAT chain leaves the file at sector " + Num(next));
            if (!visited.insert(next).second)
                Refuse("the DIFAT chain loops at sector " + Num(next));
            m_difatSectors.push_back(next);
            ReadFileSector(next, sector);
            int e = 0;
            for (; e < DIFAT_ENTRIES_PER_SECTOR && m_fatSectors.size() < m_nFatCount; e++)
                AddFatSector(GetLE32(sector + 4 * e));
            next = GetLE32(sector + 4 * DIFAT_ENTRIES_PER_SECTOR);
            if (m_fatSectors.size() == m_nFatCount) {
                for (; e < DIFAT_ENTRIES_PER_SECTOR; e++)
                    RefuseEntryAfterTheList(GetLE32(sector + 4 * e),
                                            "entry " + Num(e) + " of DIFAT sector " + Num(m_difatSectors.back()));
                if (next != ENDOFCHAIN && next != FREESECT)
                    Refuse("the last DIFAT sector (" + Num(m_difatSectors.back()) + ") names a next one, sector " +
                           Num(next));
            }
        }
        RefuseRepeatedStructureSectors();

        // Readers take the list up to its first free entry and check the
        // header's DIFAT fields against the FAT's size: what follows the
        // last FAT sector must be free, the DIFAT counted exactly.
        for (int j = (int)std::min<uint32_t>(m_nFatCount, HEADER_DIFAT_ENTRIES); j < HEADER_DIFAT_ENTRIES; j++)
            RefuseEntryAfterTheList(HeaderField(OFS_DIFAT + 4 * j), "the header's DIFAT entry " + Num(j));
        const uint64_t nDifatNeeded = m_nFatCount > (uint32_t)HEADER_DIFAT_ENTRIES
                                          ? CeilDiv(m_nFatCount - HEADER_DIFAT_ENTRIES, DIFAT_ENTRIES_PER_SECTOR)
                                          : 0;
        if (nDifatCount != nDifatNeeded)
            Refuse("the header counts " + Count(nDifatCount, "DIFAT sector") + ", but a FAT of " +
                   Count(m_nFatCount, "sector") + " needs " + Num(nDifatNeeded));
        const uint32_t nFirstDifat = HeaderField(OFS_FIRST_DIFAT);
        if (nDifatNeeded == 0 && nFirstDifat != ENDOFCHAIN && nFirstDifat != FREESECT)
            Refuse("the header locates a DIFAT sector at " + Num(nFirstDifat) + ", but a FAT of " +
                   Count(m_nFatCount, "sector") + " needs none");
    }

    // An entry after the last FAT sector of the list must be free: a reader
    // would take any other for one more FAT sector.
    static void RefuseEntryAfterTheList(uint32_t v, const std::string& strWhere)
    {
        if (v != FREESECT)
            Refuse(strWhere + " follows the last FAT sector but holds " +
                   (MarkName(v) ? std::string(MarkName(v)) : Num(v)) + ", not FREESECT");
    }

    std::string Role(size_t nRole) const
    {
        return nRole < m_fatSectors.size() ? "FAT sector ordinal " + Num(nRole)
                                           : "DIFAT sector " + Num(nRole - m_fatSectors.size());
    }

    // No sector may be listed twice among the FAT and DIFAT sectors.
    void RefuseRepeatedStructureSectors() const
    {
        std::vector<std::pair<uint32_t, size_t>> listed;   // sector, role
        listed.reserve(m_fatSectors.size() + m_difatSectors.size());
        for (size_t i = 0; i < m_fatSectors.size(); i++)
            listed.emplace_back(m_fatSectors[i], i);
        for (size_t d = 0; d < m_difatSectors.size(); d++)
            listed.emplace_back(m_difatSectors[d], m_fatSectors.size() + d);
        std::sort(listed.begin(), listed.end());
        for (size_t i = 1; i < listed.size(); i++) {
            if (listed[i].first == listed[i - 1].first)
                Refuse("the DIFAT lists sector " + Num(listed[i].first) + " twice: as " +
                       Role(listed[i - 1].second) + " and as " + Role(listed[i].second));
        }
    }

    void ReadFat()
    {
        // Only the entries of the file's own sectors are kept: those of a FAT
        // sector that covers nothing (a header may count as many FAT sectors
        // as the file has) are never looked at, so the FAT held is 4 bytes a
        // sector of the file, whatever the count.
        const uint64_t nEntries = std::min<uint64_t>((uint64_t)m_nFatCount * FAT_ENTRIES_PER_SECTOR,
                                                     CeilDiv(m_nSectors, FAT_ENTRIES_PER_SECTOR) * FAT_ENTRIES_PER_SECTOR);
        // Only a file of terabytes has a FAT that a 32-bit program cannot index.
        if (nEntries > m_fat.max_size())
            Refuse("the FAT (" + Count(m_nFatCount, "sector") + ") is too large to hold in memory");
        m_fat.resize((size_t)nEntries);
        unsigned char sector[SECTOR_SIZE];
        for (size_t j = 0; j < m_fatSectors.size(); j++) {
            ReadFileSector(m_fatSectors[j], sector);
            for (int e = 0; e < FAT_ENTRIES_PER_SECTOR && j * FAT_ENTRIES_PER_SECTOR + e < m_fat.size(); e++)
                m_fat[j * FAT_ENTRIES_PER_SECTOR + e] = GetLE32(sector + 4 * e);
            int nVotes = 0;
            const int nVoted = VotedFatOrdinal(sector, m_nSectors, nVotes);
            if (nVotes >= STRONG_ORDINAL_VOTES && (size_t)nVoted != j && m_nMisplacedFat == NO_MISPLACED_FAT) {
                m_nMisplacedFat = j;
                m_nMisplacedFatVoted = (uint32_t)nVoted;
            }
        }
        // Sectors past the FAT's reach can hold no chain; the FAT's entries
        // for sectors past the file are never looked at.
        const size_t nCovered = (size_t)std::min<uint64_t>(m_nSectors, m_fat.size());
        m_owner.assign(nCovered, OWNER_NONE);
        for (uint32_t s : m_fatSectors)
            if (s < nCovered)
                m_owner[s] = OWNER_FAT;
        for (uint32_t s : m_difatSectors)
            if (s < nCovered)
                m_owner[s] = OWNER_DIFAT;
        m_fileSpace = {&m_fat, &m_owner, m_nSectors, "sector", "leaves the file",
                       "which the FAT (" + Count(m_nFatCount, "sector") + ") does not cover"};
    }

    std::string OwnerName(uint32_t nOwner) const
    {
        switch (nOwner) {
        case OWNER_FAT: return "the FAT";
        case OWNER_DIFAT: return "the DIFAT";
        case OWNER_DIRECTORY: return "the directory chain";
        case OWNER_MINI_STREAM: return "the mini stream";
        case OWNER_MINI_FAT: return "the mini FAT chain";
        default: return "stream " + Quoted(m_streams[nOwner - OWNER_FIRST_STREAM].stream.strPath);
        }
    }

    // Follows the chain from start to ENDOFCHAIN, marking its sectors as
    // nOwner's; returns its length. Each step marks a sector not marked
    // before, so the walk ends within the table.
    // With nNeeded, the sectors of the file past the first nNeeded are
    // kept as spare: a writer may end a chain in a sector more than the
    // stream's size needs, and its bytes are no part of the stream.
    uint64_t FollowChain(const ChainSpace& space, uint32_t start, uint32_t nOwner, const std::string& strWhat,
                         std::vector<uint32_t>* pSectors = nullptr, uint64_t nNeeded = UINT64_MAX)
    {
        const std::vector<uint32_t>& next = *space.pNext;
        std::vector<uint32_t>& owner = *space.pOwner;
        const std::string strUnit = space.pszUnit;
        uint64_t nLength = 0;
        uint32_t previous = 0;
        for (uint32_t s = start; s != ENDOFCHAIN; previous = s, s = next[s]) {
            if (s >= space.nLimit) {
                const char* pszMark = MarkName(s);
                if (pszMark && nLength == 0)
                    Refuse(strWhat + " starts with " + pszMark);
                if (pszMark)
                    Refuse(strWhat + " breaks off after " + strUnit + " " + Num(previous) + ": its entry is " +
                           pszMark);
                Refuse(strWhat + " " + space.strOutside + " at " + strUnit + " " + Num(s));
            }
            if (s >= owner.size())
                Refuse(strWhat + " reaches " + strUnit + " " + Num(s) + ", " + space.strUncovered);
            if (owner[s] == nOwner)
                Refuse(strWhat + " loops at " + strUnit + " " + Num(s));
            if (owner[s] != OWNER_NONE)
                Refuse(strWhat + " shares " + strUnit + " " + Num(s) + " with " + OwnerName(owner[s]));
            owner[s] = nOwner;
            if (nLength >= nNeeded)
                m_spareSectors.push_back(s);
            nLength++;
            if (pSectors)
                pSectors->push_back(s);
        }
        return nLength;
    }

    void ReadDirectoryChain()
    {
        const uint32_t first = HeaderField(OFS_FIRST_DIR_SECTOR);
        FollowChain(m_fileSpace, first, OWNER_DIRECTORY, "the directory chain", &m_dirSectors);
        if (m_dirSectors.empty())
            Refuse("the header locates no directory (First Directory Sector Location is ENDOFCHAIN)");
        // Entry numbers from MAX_SECTOR_COUNT up are marks, as sector numbers are.
        m_nEntries = (uint32_t)std::min<uint64_t>((uint64_t)m_dirSectors.size() * DIR_ENTRIES_PER_SECTOR,
                                                  MAX_SECTOR_COUNT);
    }

    DirEntry Entry(uint32_t id)
    {
        const size_t nSector = id / DIR_ENTRIES_PER_SECTOR;
        if (nSector != m_nCachedDirSector) {
            ReadFileSector(m_dirSectors[nSector], m_dirSector);
            m_nCachedDirSector = nSector;
        }
        const unsigned char* p = m_dirSector + (id % DIR_ENTRIES_PER_SECTOR) * DIR_ENTRY_SIZE;
        DirEntry e;
        e.nType = p[DIR_OFS_OBJECT_TYPE];
        e.nColour = p[DIR_OFS_COLOR];
        e.nNameLength = GetLE16(p + DIR_OFS_NAME_LENGTH);
        e.left = GetLE32(p + DIR_OFS_LEFT);
        e.right = GetLE32(p + DIR_OFS_RIGHT);
        e.child = GetLE32(p + DIR_OFS_CHILD);
        e.start = GetLE32(p + DIR_OFS_START);
        e.size = GetLE32(p + DIR_OFS_SIZE);
        e.modified = GetLE64(p + DIR_OFS_MODIFIED);
        if (e.nNameLength <= DIR_MAX_NAME_LENGTH)
            e.strName = EntryName(p, e.nNameLength);
        return e;
    }

    static void RefuseBadNameOrColour(uint32_t id, const DirEntry& e)
    {
        if (e.nNameLength % 2 != 0 || e.nNameLength > DIR_MAX_NAME_LENGTH)
            Refuse("entry " + Num(id) + " has a name length of " + Num(e.nNameLength) +
                   "; it must be even and at most 64");
        if (e.nColour != COLOR_RED && e.nColour != COLOR_BLACK)
            Refuse("entry " + Num(id) + " has colour flag " + Num(e.nColour) + "; it must be 0 (red) or 1 (black)");
    }

    // A link to the tree's next entry: where it comes from, for the words.
    struct Link {
        uint32_t id;
        uint32_t from;
        const char* pszAs;   // "left sibling", "right sibling", "child"
        size_t nStorage;     // the storage it lies in, an index into m_storagePaths
    };
    // A step of the walk: take the linked entry, or list it once its left
    // subtree is done (a walk in order).
    struct Step {
        Link link;
        bool bList;
        DirEntry entry;
    };

    void WalkTree()
    {
        const DirEntry root = Entry(0);
        if (root.nType != OBJ_ROOT)
            Refuse("no root entry at the start of the directory (sector " + Num(m_dirSectors[0]) + ")");
        RefuseBadNameOrColour(0, root);
        m_rootStart = root.start;
        m_rootSize = root.size;
        m_nRootModified = root.modified;

        std::vector<bool> reached(m_nEntries);
        reached[0] = true;
        m_storagePaths.push_back("");
        m_storageDepths.push_back(0);
        // An explicit stack: a tree may be as deep as it has entries.
        std::vector<Step> stack;
        stack.push_back({{root.child, 0, "child", 0}, false, {}});
        while (!stack.empty()) {
            Step step = std::move(stack.back());
            stack.pop_back();
            const Link& link = step.link;
            if (step.bList) {
                ListEntry(link, step.entry, stack);
                continue;
            }
            if (link.id == NOSTREAM)
                continue;
            if (link.id >= m_nEntries)
                Refuse("entry " + Num(link.from) + " names a " + link.pszAs + " " + Num(link.id) +
                       ", outside the directory (" + Count(m_nEntries, "entry", "entries") + ")");
            if (reached[link.id])
                Refuse("the directory tree reaches entry " + Num(link.id) + " twice (as the " + link.pszAs +
                       " of entry " + Num(link.from) + ")");
            reached[link.id] = true;
            DirEntry e = Entry(link.id);
            if (e.nType != OBJ_STORAGE && e.nType != OBJ_STREAM)
                Refuse("entry " + Num(link.id) + " in the directory tree has object type " + Num(e.nType) +
                       ", neither a storage (1) nor a stream (2)");
            RefuseBadNameOrColour(link.id, e);
            const Link right = {e.right, link.id, "right sibling", link.nStorage};
            const Link left = {e.left, link.id, "left sibling", link.nStorage};
            stack.push_back({right, false, {}});
            stack.push_back({link, true, std::move(e)});
            stack.push_back({left, false, {}});
        }
    }

    // A stream joins the list; a storage's children are walked next.
    void ListEntry(const Link& link, const DirEntry& e, std::vector<Step>& stack)
    {
        const std::string strPath = m_storagePaths[link.nStorage] + e.strName;
        if (e.nType == OBJ_STREAM) {
            StreamFound found;
            found.stream.strPath = strPath;
            found.stream.nSize = e.size;
            found.stream.bMini = e.size < MINI_STREAM_CUTOFF;
            found.start = e.start;
            m_streams.push_back(std::move(found));
            return;
        }
        const int nDepth = m_storageDepths[link.nStorage] + 1;
        if (nDepth > MAX_STORAGE_DEPTH)
            Refuse("storages nest more than " + Num(MAX_STORAGE_DEPTH) + " deep at entry " + Num(link.id));
        m_storagePaths.push_back(strPath + "/");
        m_storageDepths.push_back(nDepth);
        stack.push_back({{e.child, link.id, "child", m_storagePaths.size() - 1}, false, {}});
    }

    // The root's stream, which holds the small streams.
    void CheckMiniStream()
    {
        if (m_rootSize == 0)
            return;
        const uint64_t nNeeded = CeilDiv(m_rootSize, SECTOR_SIZE);
        const uint64_t nLength =
            FollowChain(m_fileSpace, m_rootStart, OWNER_MINI_STREAM, "the mini stream", nullptr, nNeeded);
        if (nLength < nNeeded)
            Refuse("the mini stream needs " + Count(nNeeded, "sector") + " but its chain has " + Num(nLength));
        m_nMiniSectors = (uint32_t)CeilDiv(m_rootSize, MINI_SECTOR_SIZE);
    }

    // The header's Number of Mini FAT Sectors may be higher than the chain
    // is long: readers take such files (the classic repair can count the
    // mini FAT high). Too low a count is refused where the small streams
    // are read (LoadMiniFat).
    void CheckMiniFatChain()
    {
        FollowChain(m_fileSpace, HeaderField(OFS_FIRST_MINIFAT), OWNER_MINI_FAT, "the mini FAT chain",
                    &m_miniFatSectors);
    }

    // Reads the part of the mini FAT that covers the mini stream, when the
    // first small stream needs it. The header must count at least that
    // part: readers read as many mini FAT sectors as it counts, and with
    // too few they read the small streams empty.
    void LoadMiniFat()
    {
        if (m_bMiniFatLoaded)
            return;
        m_bMiniFatLoaded = true;
        const uint64_t nCovering = CeilDiv(m_nMiniSectors, FAT_ENTRIES_PER_SECTOR);
        const uint32_t nCounted = HeaderField(OFS_NUM_MINIFAT);
        if (nCounted < nCovering)
            Refuse("the header counts " + Count(nCounted, "mini FAT sector") + ", but the mini stream's " +
                   Count(m_nMiniSectors, "mini sector") + " need " + Num(nCovering));
        const size_t nRead = (size_t)std::min<uint64_t>(m_miniFatSectors.size(),
                                                        CeilDiv(m_nMiniSectors, FAT_ENTRIES_PER_SECTOR));
        m_miniFat.resize(nRead * FAT_ENTRIES_PER_SECTOR);
        unsigned char sector[SECTOR_SIZE];
        for (size_t k = 0; k < nRead; k++) {
            ReadFileSector(m_miniFatSectors[k], sector);
            for (int e = 0; e < FAT_ENTRIES_PER_SECTOR; e++)
                m_miniFat[k * FAT_ENTRIES_PER_SECTOR + e] = GetLE32(sector + 4 * e);
        }
        m_miniOwner.assign(std::min<size_t>(m_nMiniSectors, m_miniFat.size()), OWNER_NONE);
        m_miniSpace = {&m_miniFat, &m_miniOwner, m_nMiniSectors, "mini sector",
                       "leaves the mini stream (" + Count(m_nMiniSectors, "mini sector") + ")",
                       "which the mini FAT (" + Count(m_miniFatSectors.size(), "sector") + ") does not cover"};
    }

    void CheckStream(size_t i)
    {
        const StreamFound& found = m_streams[i];
        const uint64_t nSize = found.stream.nSize;
        if (nSize == 0)
            return;   // an empty stream's start is not looked at
        const std::string strName = Quoted(found.stream.strPath);
        const uint32_t nOwner = OWNER_FIRST_STREAM + (uint32_t)i;
        if (!found.stream.bMini) {
            const uint64_t nNeeded = CeilDiv(nSize, SECTOR_SIZE);
            const uint64_t nLength =
                FollowChain(m_fileSpace, found.start, nOwner, "the chain of stream " + strName, nullptr, nNeeded);
            if (nLength < nNeeded)
                Refuse("stream " + strName + " needs " + Count(nNeeded, "sector") + " but its chain has " +
                       Num(nLength));
            return;
        }
        LoadMiniFat();
        const uint64_t nLength = FollowChain(m_miniSpace, found.start, nOwner, "the mini chain of stream " + strName);
        const uint64_t nNeeded = CeilDiv(nSize, MINI_SECTOR_SIZE);
        if (nLength < nNeeded)
            Refuse("stream " + strName + " needs " + Count(nNeeded, "mini sector") + " but its mini chain has " +
                   Num(nLength));
    }

    // A file whose length is no multiple of 512 ends inside its last
    // sector. Readers differ on such a sector: some pad it with zeros,
    // others read only what is there and lose the rest of a directory or
    // a table. So nothing the structure needs may lie past the end: no
    // FAT, DIFAT, directory or mini FAT sector, and no byte of a stream's
    // data.
    void CheckLastSector()
    {
        const uint64_t nLength = m_source.Length();
        const uint64_t nInLast = nLength <= (uint64_t)HEADER_SIZE ? 0 : (nLength - HEADER_SIZE) % SECTOR_SIZE;
        if (nInLast == 0 || m_nSectors == 0)
            return;
        const uint32_t last = m_nSectors - 1;
        const uint32_t nOwner = last < m_owner.size() ? m_owner[last] : OWNER_NONE;
        if (nOwner == OWNER_NONE)
            return;
        const std::string strCut = "the file ends " + Count(nInLast, "byte") + " into sector " + Num(last) + ", ";
        uint32_t start;
        uint64_t nSize;
        std::string strWhat;
        if (nOwner == OWNER_MINI_STREAM) {
            start = m_rootStart;
            nSize = m_rootSize;
            strWhat = "the mini stream";
        } else if (nOwner >= OWNER_FIRST_STREAM) {
            const StreamFound& found = m_streams[nOwner - OWNER_FIRST_STREAM];
            start = found.start;
            nSize = found.stream.nSize;
            strWhat = "stream " + Quoted(found.stream.strPath);
        } else {
            Refuse(strCut + "which holds " + OwnerName(nOwner));
        }
        // The sector's place in its stream's chain, and the bytes of the
        // stream it must hold.
        uint64_t nIndex = 0;
        for (uint32_t s = start; s != last; s = m_fat[s])
            nIndex++;
        const uint64_t nNeeded = nSize > nIndex * SECTOR_SIZE ? nSize - nIndex * SECTOR_SIZE : 0;
        if (nNeeded > nInLast)
            Refuse(strCut + "but " + strWhat + " needs " + Count(std::min<uint64_t>(nNeeded, SECTOR_SIZE), "byte") +
                   " of it");
    }

    // The FAT, the DIFAT and the tree must tell the story of one save. A
    // writer frees the structure of the save before and writes the new one
    // elsewhere, so an older save's FAT or directory may lie in the file
    // beside the live one; a header that mixes them can still open, with
    // the wrong streams. Sound files of every writer we know pass: the
    // marks FATSECT and DIFSECT name exactly the FAT and DIFAT sectors (a
    // FAT may mark none of its own, as some writers leave it), every sector
    // the FAT allocates belongs to a chain of the tree, and each FAT sector
    // stands at the ordinal its contiguous chains show.
    void CheckOneSave()
    {
        const size_t nCovered = m_owner.size();
        const bool bFatMarksItself = std::any_of(m_fatSectors.begin(), m_fatSectors.end(), [&](uint32_t s) {
            return s < nCovered && m_fat[s] == FATSECT;
        });
        for (size_t j = 0; j < m_fatSectors.size(); j++) {
            const uint32_t s = m_fatSectors[j];
            if (s >= nCovered)
                continue;
            if (IsSectorNumber(m_fat[s]))
                Refuse("FAT sector " + Num(s) + " (ordinal " + Num(j) +
                       ") is a link of a chain in the FAT (its entry is " + Num(m_fat[s]) + ")");
            if (bFatMarksItself && m_fat[s] != FATSECT)
                Refuse("the FAT marks its sectors FATSECT, but not sector " + Num(s) + " (ordinal " + Num(j) +
                       "), which the DIFAT lists: the FAT is not of one save");
        }
        for (uint32_t s : m_difatSectors)
            if (s < nCovered && IsSectorNumber(m_fat[s]))
                Refuse("DIFAT sector " + Num(s) + " is a link of a chain in the FAT (its entry is " + Num(m_fat[s]) +
                       ")");
        for (size_t s = 0; s < nCovered; s++) {
            const uint32_t v = m_fat[s];
            const uint32_t nOwner = m_owner[s];
            if (v == FATSECT && nOwner != OWNER_FAT && nOwner != OWNER_DIFAT)
                Refuse("the FAT marks sector " + Num(s) +
                       " FATSECT, but the DIFAT does not list it: the FAT is not of one save");
            if (v == DIFSECT && nOwner != OWNER_DIFAT)
                Refuse("the FAT marks sector " + Num(s) + " DIFSECT, but the DIFAT chain does not hold it");
            if (v != FREESECT && nOwner == OWNER_NONE)
                Refuse("sector " + Num(s) + " is in use in the FAT, but no stream of the directory holds it: "
                       "the FAT and the directory are not of one save");
        }
        if (m_nMisplacedFat != NO_MISPLACED_FAT)
            Refuse("FAT sector " + Num(m_fatSectors[m_nMisplacedFat]) + " stands at ordinal " + Num(m_nMisplacedFat) +
                   ", but its chains are those of ordinal " + Num(m_nMisplacedFatVoted) +
                   ": the DIFAT lists the FAT out of order");
    }

    CByteSource& m_source;
    const unsigned char* m_pGivenHeader;
    unsigned char m_header[HEADER_SIZE] = {};
    uint32_t m_nSectors = 0;   // N: the sectors after the header, a partial last one included

    uint32_t m_nFatCount = 0;   // K
    std::vector<uint32_t> m_fatSectors;     // by ordinal
    std::vector<uint32_t> m_difatSectors;   // in chain order
    std::vector<uint32_t> m_fat;
    std::vector<uint32_t> m_owner;          // by sector, for the sectors the FAT covers
    std::vector<uint32_t> m_spareSectors;   // of chains, past what their streams' sizes need
    // The first FAT sector whose contiguous chains show another ordinal.
    static const size_t NO_MISPLACED_FAT = (size_t)-1;
    size_t m_nMisplacedFat = NO_MISPLACED_FAT;
    uint32_t m_nMisplacedFatVoted = 0;
    ChainSpace m_fileSpace = {};

    std::vector<uint32_t> m_dirSectors;
    uint32_t m_nEntries = 0;
    size_t m_nCachedDirSector = (size_t)-1;
    unsigned char m_dirSector[SECTOR_SIZE] = {};
    std::vector<std::string> m_storagePaths;   // "" for the root, then "Storage/" ...
    std::vector<int> m_storageDepths;
    std::vector<StreamFound> m_streams;

    uint32_t m_rootStart = ENDOFCHAIN;
    uint32_t m_rootSize = 0;
    uint64_t m_nRootModified = 0;
    uint32_t m_nMiniSectors = 0;   // the mini stream's length in mini sectors
    std::vector<uint32_t> m_miniFatSectors;
    bool m_bMiniFatLoaded = false;
    std::vector<uint32_t> m_miniFat;
    std::vector<uint32_t> m_miniOwner;
    ChainSpace m_miniSpace = {};
};

}  // namespace

namespace {

// Runs the reader over source and then read(reader): the verdict, with the
// reader's refusal or the machine's lack of memory in words.
template <class ReadMore>
CompoundVerdict RunReader(CByteSource& source, const unsigned char* pHeader, ReadMore read)
{
    CompoundVerdict verdict;
    try {
        CCompoundReader reader(source, pHeader);
        reader.Read(verdict);
        read(reader);
        verdict.bOpens = true;
    } catch (const CReaderProblem& problem) {
        verdict.strProblem = problem.strText;
        verdict.streams.clear();
    } catch (const std::bad_alloc&) {
        // A file of terabytes, or a huge one that claims a deep structure.
        verdict.strProblem = "the file's structure is too large to hold in memory";
        verdict.bOutOfMemory = true;
        verdict.streams.clear();
    }
    return verdict;
}

}  // namespace

CompoundVerdict ReadCompoundStreams(CByteSource& source, const std::vector<std::string>& paths,
                                    std::vector<std::vector<unsigned char>>& bytes)
{
    bytes.assign(paths.size(), {});
    const CompoundVerdict verdict = RunReader(source, nullptr, [&](CCompoundReader& reader) {
        for (size_t i = 0; i < paths.size(); i++)
            reader.ReadStream(paths[i], bytes[i]);
    });
    if (!verdict.bOpens)
        bytes.assign(paths.size(), {});
    return verdict;
}

CompoundVerdict CheckCompoundFile(CByteSource& source, const unsigned char* pHeader, CompoundLayout* pLayout)
{
    return RunReader(source, pHeader, [&](CCompoundReader& reader) {
        if (pLayout)
            reader.DescribeLayout(*pLayout);
    });
}

CompoundVerdict CheckCompoundFile(CFile& file)
{
    CFileByteSource source(file);
    return CheckCompoundFile(source);
}
