// The salvage's map, one header at a time: the FAT the header lists, the
// directory its chain holds, the tree made again from the entries that can
// be, every stream's sectors, and the new file written from the best map.
#include "Salvage.h"

#include "CompoundFile.h"
#include "CompoundWriter.h"
#include "EntryNames.h"
#include "SectorClassifiers.h"
#include "StreamsByContent.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

namespace cfb {

namespace {

// Bytes put in front of a compound file (a mail gateway's or a download's
// header) are searched this far.
const uint64_t kSignatureWindow = 64 * 1024;
// A FAT entry whose FAT sector was lost: one of the two reserved values,
// which no writer puts in a FAT.
const uint32_t LOST_ENTRY = 0xFFFFFFFBu;
// Who holds a sector (or a mini sector): nobody, the file's structure, or
// stream i as OWNER_FIRST_STREAM + i.
const uint32_t OWNER_NONE = 0;
const uint32_t OWNER_STRUCTURE = 1;
const uint32_t OWNER_FIRST_STREAM = 2;
// Storages nested deeper than this are put under the root (real documents
// nest a few levels).
const int kMaxStorageDepth = 32;

std::string Num(uint64_t n)
{
    return std::to_string(n);
}

// The source from nStart on: a file with bytes in front of its signature.
class COffsetSource : public CByteSource {
public:
    COffsetSource(CByteSource& source, uint64_t nStart) : m_source(source), m_nStart(nStart) {}
    uint64_t Length() override
    {
        const uint64_t n = m_source.Length();
        return n > m_nStart ? n - m_nStart : 0;
    }
    size_t ReadAt(uint64_t nOffset, unsigned char* pBuffer, size_t nCount) override
    {
        return m_source.ReadAt(m_nStart + nOffset, pBuffer, nCount);
    }

private:
    CByteSource& m_source;
    uint64_t m_nStart;
};

struct Entry {
    std::u16string name;
    int nType = OBJ_UNUSED;
    uint32_t left = NOSTREAM, right = NOSTREAM, child = NOSTREAM;
    uint32_t start = ENDOFCHAIN;
    uint64_t nSize = 0;
    unsigned char clsid[16] = {};
    uint32_t nStateBits = 0;
    uint64_t nCreated = 0, nModified = 0;
    bool bUsable = false;     // a storage or stream that can be
    bool bSizeUnknown = false;  // a stream whose entry gives more bytes than the file holds
};

// The space a chain runs in: the file's sectors or the mini stream's.
struct ChainSpace {
    const std::vector<uint32_t>* pNext;   // the FAT or the mini FAT; LOST_ENTRY or missing where unknown
    std::vector<uint32_t>* pOwner;
    uint32_t nLimit;                      // how many sectors there are
    const char* pszUnit;                  // "sector", "mini sector"
    // The links all chains may still follow: chains that share sectors
    // could otherwise make the work grow with their number, not the file.
    uint64_t* pStepsLeft;
};

struct Followed {
    std::vector<uint32_t> sectors;
    bool bGuessed = false;
    std::string strWhy;   // why sectors were guessed, or why it stops short
};

// Follows a chain from start for nNeeded sectors, taking each for nOwner.
// Where the next link cannot be taken (a loop, a sector outside the space
// or another's, a lost entry), the sector after the last one taken is,
// when it is free: writers allocate in runs. When it is not, a link to
// another stream's sector is followed all the same, the sector read by
// both (as a tolerant reader reads it). Where the table ends the chain
// early, it ends there.
enum class Guess {
    None,        // no sector is guessed
    Run,         // the sector after the last one taken, past the structure's
    Leftovers    // the next sector no one has taken: a chain that grew
                 // while the others were written, as the mini stream does
};

Followed Follow(ChainSpace& space, uint32_t start, uint64_t nNeeded, uint32_t nOwner, Guess guess = Guess::Run)
{
    Followed f;
    std::vector<uint32_t>& owner = *space.pOwner;
    const std::vector<uint32_t>& next = *space.pNext;
    const std::string unit = space.pszUnit;
    uint32_t cur = start;
    bool bShared = false;   // cur is another stream's, reached by the table's link
    while (f.sectors.size() < nNeeded) {
        if (*space.pStepsLeft == 0) {
            f.strWhy = "its chain was followed no further: the work the file allows was done";
            break;
        }
        --*space.pStepsLeft;
        if (!IsSectorNumber(cur) || cur >= space.nLimit) {
            f.strWhy = f.sectors.empty() ? "it starts at " + unit + " " + Num(cur) + ", which does not exist"
                                         : "its chain leaves the file at " + unit + " " + Num(cur);
            break;
        }
        const bool bMine = owner[cur] == nOwner && f.sectors.empty();   // its start, claimed before
        if (f.sectors.empty() && owner[cur] >= OWNER_FIRST_STREAM && !bMine) {
            // Its start is another's start too: read by both.
            f.strWhy = "its chain shares " + unit + " " + Num(cur) + " with another stream";
            f.bGuessed = bShared = true;
        }
        if (owner[cur] != OWNER_NONE && !bMine && !bShared) {
            f.strWhy = "its chain runs into " + unit + " " + Num(cur) + ", which is another's";
            break;
        }
        if (!bShared)
            owner[cur] = nOwner;
        bShared = false;
        f.sectors.push_back(cur);
        if (f.sectors.size() == nNeeded)
            break;
        const uint32_t link = cur < next.size() ? next[cur] : LOST_ENTRY;
        if (link == ENDOFCHAIN) {
            f.strWhy = "its chain ends after " + Num(f.sectors.size()) + " of " + Num(nNeeded) + " " + unit + "s";
            break;
        }
        if (IsSectorNumber(link) && link < space.nLimit && owner[link] == OWNER_NONE) {
            cur = link;
            continue;
        }
        std::string why;
        if (link == LOST_ENTRY)
            why = "its chain goes through a lost FAT sector at " + unit + " " + Num(cur);
        else if (IsSectorNumber(link) && link < space.nLimit && owner[link] == nOwner)
            why = "its chain loops back to " + unit + " " + Num(link);
        else if (IsSectorNumber(link) && link < space.nLimit)
            why = "its chain runs into " + unit + " " + Num(link) + ", which is another's";
        else
            why = "its chain is broken at " + unit + " " + Num(cur);
        // The structure's sectors lie among a stream's runs (a FAT sector
        // every 128 sectors): the run goes on after them.
        uint32_t after = cur + 1;
        while (after < space.nLimit && (owner[after] == OWNER_STRUCTURE ||
                                        (guess == Guess::Leftovers && owner[after] != OWNER_NONE)))
            after++;
        if (guess == Guess::None || after >= space.nLimit || owner[after] != OWNER_NONE) {
            if (IsSectorNumber(link) && link < space.nLimit && owner[link] >= OWNER_FIRST_STREAM &&
                owner[link] != nOwner) {
                if (!f.bGuessed)
                    f.strWhy = "its chain shares " + unit + " " + Num(link) + " with another stream";
                f.bGuessed = true;
                bShared = true;
                cur = link;
                continue;
            }
            f.strWhy = why;
            break;
        }
        if (!f.bGuessed)
            f.strWhy = why + "; the " + unit + "s that follow were taken";
        f.bGuessed = true;
        cur = after;
    }
    return f;
}

class CMap {
public:
    CMap(CByteSource& source, const unsigned char* pHeader) : m_source(source)
    {
        memcpy(m_header, pHeader, HEADER_SIZE);
        m_nLength = source.Length();
        m_nSectors = m_nLength > HEADER_SIZE ? (uint32_t)std::min<uint64_t>(CeilDiv(m_nLength - HEADER_SIZE, SECTOR_SIZE),
                                                                            MAX_SECTOR_COUNT)
                                              : 0;
        m_owner.assign(m_nSectors, OWNER_NONE);
        // Each sector and mini sector once, and as much again for chains that share.
        m_nStepsLeft = 32 * (uint64_t)m_nSectors + 4096;
    }

    // Maps the file; false (with strWhyNot) when it finds no stream at all.
    bool Build()
    {
        ReadFat();
        ReadDirectory();
        MakeTree();
        if (m_bRootMade)
            FindMiniStreamByContent();
        MapStreams();
        LeaveOutLostStreams(m_tree);
        FindStreamsByContent();
        if (m_streams.empty() && m_bRootMade) {
            m_strWhyNot = "no directory was found, and no stream by its content";
            return false;
        }
        return true;
    }

    int WholeStreams() const { return m_nWhole; }
    int FullStreams() const { return m_nFull; }
    size_t StreamsBack() const { return m_streams.size(); }
    uint64_t KeptBytes() const { return m_nKept; }
    const std::string& WhyNot() const { return m_strWhyNot; }

    void Describe(SalvageResult& result) const
    {
        result.streams = m_streams;
        result.notes.insert(result.notes.end(), m_notes.begin(), m_notes.end());
        result.bEveryStreamWhole = m_bNothingMoved && m_nWhole == (int)m_streams.size();
        result.bEveryEntryBack = !m_bRootMade && m_nDropped == 0 && m_nFull == (int)m_streams.size();
    }

    void Write(CFile& out) { WriteCompoundFile(m_source, m_tree, out); }

private:
    uint32_t HeaderField(int nOffset) const { return GetLE32(m_header + nOffset); }

    // Sectors are read a block at a time: the scans go over every sector,
    // forwards and backwards, and one read a sector would cost more than
    // the rest of the salvage.
    void ReadSector(uint32_t s, unsigned char* pBuffer)
    {
        const uint32_t nBlock = s / kCacheSectors;
        if (!m_bCacheValid || nBlock != m_nCachedBlock) {
            m_cache.resize((size_t)kCacheSectors * SECTOR_SIZE);
            const size_t nGot = m_source.ReadAt(SectorPosition(nBlock * kCacheSectors), m_cache.data(), m_cache.size());
            memset(m_cache.data() + nGot, 0, m_cache.size() - nGot);
            m_nCachedBlock = nBlock;
            m_bCacheValid = true;
        }
        memcpy(pBuffer, m_cache.data() + (size_t)(s % kCacheSectors) * SECTOR_SIZE, SECTOR_SIZE);
    }

    // How many of the sector's bytes the file holds: fewer than a sector
    // for the last one of a file cut short.
    size_t BytesInFile(uint32_t s) const
    {
        const uint64_t nAt = SectorPosition(s);
        return nAt >= m_nLength ? 0 : (size_t)std::min<uint64_t>(m_nLength - nAt, SECTOR_SIZE);
    }

    bool TakeStructure(uint32_t s)
    {
        if (!IsSectorNumber(s) || s >= m_nSectors || m_owner[s] != OWNER_NONE)
            return false;
        m_owner[s] = OWNER_STRUCTURE;
        return true;
    }

    // The FAT sectors the header and the DIFAT chain list, in order; each
    // read when it reads as a FAT, else its entries lost.
    void ReadFat()
    {
        std::vector<uint32_t> fatSectors;
        for (int i = 0; i < HEADER_DIFAT_ENTRIES; i++)
            fatSectors.push_back(GetLE32(m_header + OFS_DIFAT + 4 * i));
        // DIFAT sectors only for a FAT longer than the header's list, and
        // none that starts a stream known by its content.
        uint32_t difat = IsSectorNumber(fatSectors.back()) ? HeaderField(OFS_FIRST_DIFAT) : ENDOFCHAIN;
        unsigned char sector[SECTOR_SIZE];
        while (IsSectorNumber(difat) && difat < m_nSectors) {
            ReadSector(difat, sector);
            if (KindOfStreamStart(sector, SECTOR_SIZE) != StreamKind::Unknown || !TakeStructure(difat))
                break;
            for (int i = 0; i < DIFAT_ENTRIES_PER_SECTOR; i++)
                fatSectors.push_back(GetLE32(sector + 4 * i));
            difat = GetLE32(sector + 4 * DIFAT_ENTRIES_PER_SECTOR);
        }
        // What the listed FAT covers, the file before a cut included.
        const size_t nCovered =
            FAT_ENTRIES_PER_SECTOR * (size_t)std::count_if(fatSectors.begin(), fatSectors.end(), IsSectorNumber);
        // The FAT never needs more sectors than cover the file.
        const size_t nUseful = (size_t)CeilDiv(m_nSectors, FAT_ENTRIES_PER_SECTOR);
        while (!fatSectors.empty() && (fatSectors.size() > nUseful || !IsSectorNumber(fatSectors.back())))
            fatSectors.pop_back();
        m_fat.assign(fatSectors.size() * FAT_ENTRIES_PER_SECTOR, LOST_ENTRY);
        uint32_t nLost = 0;
        for (size_t k = 0; k < fatSectors.size(); k++) {
            const uint32_t s = fatSectors[k];
            if (!TakeStructure(s)) {
                nLost++;
                continue;
            }
            ReadSector(s, sector);
            // The last sector cut short: judged as if its missing entries
            // were free, which they are not taken to be.
            const size_t nPresent = BytesInFile(s);
            memset(sector + nPresent, 0xFF, SECTOR_SIZE - nPresent);
            // A guessed header may list the start of a stream known by its
            // content (a document's information block reads much like a
            // FAT): that sector is the stream's.
            if (nPresent < kFewestFatBytes || !(IsFatSector(sector) || HoldsFatEntries(sector, nCovered)) ||
                KindOfStreamStart(sector, SECTOR_SIZE) != StreamKind::Unknown) {
                m_owner[s] = OWNER_NONE;
                nLost++;
                continue;
            }
            for (int e = 0; e < FAT_ENTRIES_PER_SECTOR && 4 * (size_t)e + 4 <= nPresent; e++)
                m_fat[k * FAT_ENTRIES_PER_SECTOR + e] = GetLE32(sector + 4 * e);
        }
        m_fat.resize(std::max<size_t>(m_fat.size(), m_nSectors), LOST_ENTRY);
        if (nLost)
            m_notes.push_back("FAT: " + Num(nLost) + " of its " + Num(fatSectors.size()) +
                              " sectors lost or not a FAT; their chains taken as runs");
    }

    // Whether a sector the header lists reads as a FAT sector where the
    // classifier, which wants runs, does not: every entry
    // a special value or a sector the FAT covers (a file cut short has
    // chains that run past its end), and no sector the successor of two
    // (chains never join). A FAT of a file saved many times, its chains in
    // pieces, is one; a zeroed sector, text or a stream's data is not.
    static bool HoldsFatEntries(const unsigned char* pSector, size_t nCovered)
    {
        std::vector<uint32_t> successors;
        for (int e = 0; e < FAT_ENTRIES_PER_SECTOR; e++) {
            const uint32_t entry = GetLE32(pSector + 4 * e);
            if (IsSpecialValue(entry))
                continue;
            if (entry >= nCovered)
                return false;
            successors.push_back(entry);
        }
        std::sort(successors.begin(), successors.end());
        return std::adjacent_find(successors.begin(), successors.end()) == successors.end();
    }

    static bool HasRootEntry(const unsigned char* pSector)
    {
        return pSector[DIR_OFS_OBJECT_TYPE] == OBJ_ROOT && IsDirectorySector(pSector);
    }

    bool InUse(uint32_t s) const { return IsSectorNumber(m_fat[s]) || m_fat[s] == ENDOFCHAIN; }

    // The last sector of the file that starts with a root entry and that
    // the FAT does not call free (a free one is an earlier save's), else
    // NOSTREAM.
    uint32_t FindRootSector()
    {
        unsigned char sector[SECTOR_SIZE];
        for (uint32_t s = m_nSectors; s-- > 0;) {
            if (m_owner[s] != OWNER_NONE || !(InUse(s) || m_fat[s] == LOST_ENTRY))
                continue;
            ReadSector(s, sector);
            if (HasRootEntry(sector) && BytesInFile(s) >= DIR_ENTRY_SIZE)
                return s;
        }
        return NOSTREAM;
    }

    // The directory's sectors from the header's start, along the FAT, and
    // where the FAT is lost or broken, the sectors that follow while they
    // read as directory sectors. Without a root at the header's start, the
    // last sector in use that starts with one; without any, the header's
    // chain all the same, under a root made anew; without that either, no
    // directory: what is found by content is all.
    void ReadDirectory()
    {
        unsigned char sector[SECTOR_SIZE];
        uint32_t start = HeaderField(OFS_FIRST_DIR_SECTOR);
        const bool bInRange = IsSectorNumber(start) && start < m_nSectors && m_owner[start] == OWNER_NONE;
        bool bRoot = false;
        if (bInRange) {
            ReadSector(start, sector);
            bRoot = HasRootEntry(sector) && BytesInFile(start) >= DIR_ENTRY_SIZE;
        }
        if (!bRoot) {
            const uint32_t found = FindRootSector();
            if (found != NOSTREAM) {
                start = found;
                bRoot = true;
                m_notes.push_back("directory: the header does not locate it; taken from sector " + Num(start) +
                                  ", the last in use that starts with a root entry");
            } else if (bInRange && InUse(start)) {
                m_notes.push_back("directory: its first sector (" + Num(start) +
                                  ") holds no root entry; what the rest of it names is put under a new root");
            } else {
                start = NOSTREAM;
                m_notes.push_back("directory: not found");
            }
            m_bNothingMoved = false;
        }
        std::vector<uint32_t> dirSectors;
        uint32_t cur = start;
        bool bGuessed = false;
        while (TakeStructure(cur)) {
            dirSectors.push_back(cur);
            const uint32_t link = m_fat[cur];
            if (link == ENDOFCHAIN)
                break;
            if (IsSectorNumber(link) && link < m_nSectors && m_owner[link] == OWNER_NONE) {
                cur = link;
                continue;
            }
            const uint32_t after = cur + 1;
            if (after >= m_nSectors || m_owner[after] != OWNER_NONE)
                break;
            ReadSector(after, sector);
            if (!HoldsEntries(sector))
                break;
            bGuessed = true;
            cur = after;
        }
        if (bGuessed)
            m_notes.push_back("directory: its chain is broken; the directory sectors that follow were taken");
        ReadEntries(dirSectors);
        if (!dirSectors.empty() && m_fat[dirSectors.back()] == LOST_ENTRY)
            FindRestOfDirectory(dirSectors.back());
        if (!bRoot) {
            // A root of its own: no mini stream, nothing under it yet.
            if (m_entries.empty())
                m_entries.emplace_back();
            Entry root;
            root.nType = OBJ_ROOT;
            root.bUsable = true;
            m_entries[0] = root;
            m_bRootMade = true;
        }
    }

    // Where the directory's chain runs into a lost part of the FAT and its
    // entries link to more entries than were read: the directory sectors
    // that part of the FAT held, in the file's order after the last one
    // read (a directory grows into sectors later in the file), until the
    // links are covered. None that starts with a root entry: that is a
    // directory of its own, an earlier save's.
    void FindRestOfDirectory(uint32_t last)
    {
        unsigned char sector[SECTOR_SIZE];
        uint32_t nTaken = 0;
        size_t nLinked = EntriesLinkedTo(0);
        for (uint32_t s = last + 1; s < m_nSectors && m_entries.size() < nLinked; s++) {
            if (m_owner[s] != OWNER_NONE || m_fat[s] != LOST_ENTRY || BytesInFile(s) < SECTOR_SIZE)
                continue;
            ReadSector(s, sector);
            if (!HoldsEntries(sector) || HasRootEntry(sector))
                continue;
            TakeStructure(s);
            const size_t nRead = m_entries.size();
            ReadEntries({s});
            nLinked = std::max(nLinked, EntriesLinkedTo(nRead));
            nTaken++;
        }
        if (nTaken)
            m_notes.push_back("directory: its chain goes through a lost FAT sector; " + Num(nTaken) +
                              " more directory sectors were taken from that part of the file");
    }

    // Whether a sector reads as directory entries, one at least in use:
    // each entry unused or a storage or stream whose name fits its length.
    // (A zeroed or padding sector passes the classifier's looser test.)
    static bool HoldsEntries(const unsigned char* pSector)
    {
        if (!IsDirectorySector(pSector))
            return false;
        int nInUse = 0;
        for (int i = 0; i < DIR_ENTRIES_PER_SECTOR; i++) {
            const unsigned char* p = pSector + i * DIR_ENTRY_SIZE;
            const int nType = p[DIR_OFS_OBJECT_TYPE];
            if (nType == OBJ_UNUSED)
                continue;
            const uint32_t nNameLength = GetLE16(p + DIR_OFS_NAME_LENGTH);
            if ((nType != OBJ_STORAGE && nType != OBJ_STREAM) || nNameLength < 4 || nNameLength > DIR_MAX_NAME_LENGTH ||
                nNameLength % 2 != 0 || EntryNameUnits(p, nNameLength).size() != nNameLength / 2 - 1)
                return false;
            nInUse++;
        }
        return nInUse > 0;
    }

    // One more than the highest entry a usable entry from the first on
    // links to: the entries the directory holds, as far as their links
    // say. A file of n sectors holds no more than four times as many.
    size_t EntriesLinkedTo(size_t first) const
    {
        const uint64_t nLimit = (uint64_t)m_nSectors * DIR_ENTRIES_PER_SECTOR;
        size_t nLinked = 0;
        for (size_t id = first; id < m_entries.size(); id++)
            if (const Entry& e = m_entries[id]; e.bUsable)
                for (uint32_t id : {e.left, e.right, e.child})
                    if (id < nLimit)
                        nLinked = std::max<size_t>(nLinked, (size_t)id + 1);
        return nLinked;
    }

    void ReadEntries(const std::vector<uint32_t>& dirSectors)
    {
        unsigned char sector[SECTOR_SIZE];
        for (uint32_t s : dirSectors) {
            ReadSector(s, sector);
            const size_t nPresent = BytesInFile(s);
            for (int i = 0; i < DIR_ENTRIES_PER_SECTOR; i++) {
                const unsigned char* p = sector + i * DIR_ENTRY_SIZE;
                Entry e;
                if ((size_t)(i + 1) * DIR_ENTRY_SIZE > nPresent) {
                    // The end of the file cuts the entry: its place and
                    // size are gone, and a stream read without them would
                    // come back empty under its name.
                    if (std::any_of(p, (const unsigned char*)sector + nPresent, [](unsigned char b) { return b != 0; })) {
                        m_notes.push_back("entry " + Num(m_entries.size()) + " is cut short by the end of the file; dropped");
                        m_bNothingMoved = false;
                        m_nDropped++;
                    }
                    m_entries.push_back(std::move(e));
                    continue;
                }
                e.nType = p[DIR_OFS_OBJECT_TYPE];
                const uint32_t nNameLength = GetLE16(p + DIR_OFS_NAME_LENGTH);
                e.name = EntryNameUnits(p, std::min<uint32_t>(nNameLength, DIR_MAX_NAME_LENGTH));
                e.left = GetLE32(p + DIR_OFS_LEFT);
                e.right = GetLE32(p + DIR_OFS_RIGHT);
                e.child = GetLE32(p + DIR_OFS_CHILD);
                e.start = GetLE32(p + DIR_OFS_START);
                e.nSize = GetLE32(p + DIR_OFS_SIZE);
                memcpy(e.clsid, p + DIR_OFS_CLSID, sizeof e.clsid);
                e.nStateBits = GetLE32(p + DIR_OFS_STATE_BITS);
                e.nCreated = GetLE64(p + DIR_OFS_CREATED);
                e.nModified = GetLE64(p + DIR_OFS_MODIFIED);
                const size_t id = m_entries.size();
                e.bUsable = Judge(id, e, nNameLength);
                m_entries.push_back(std::move(e));
            }
        }
    }

    // Whether an entry can be a storage or stream (the root one at 0); an
    // entry in use that cannot be is named in the notes. A stream whose
    // size is more than the file holds is kept, its size not believed.
    bool Judge(size_t id, Entry& e, uint32_t nNameLength)
    {
        if (id == 0)
            return true;   // the root, checked when the directory was found
        if (e.nType == OBJ_UNUSED)
            return false;
        std::string why;
        const bool bNameFits = nNameLength % 2 == 0 && nNameLength >= 4 && nNameLength <= DIR_MAX_NAME_LENGTH &&
                               e.name.size() == nNameLength / 2 - 1;
        if (e.nType != OBJ_STORAGE && e.nType != OBJ_STREAM && bNameFits) {
            // A type byte gone bad in an entry otherwise whole: what it
            // links to and holds says which it was.
            const int nWas = e.nType;
            e.nType = e.child != NOSTREAM && e.nSize == 0 ? OBJ_STORAGE : OBJ_STREAM;
            m_notes.push_back("entry " + Num(id) + " \"" + Utf8OfUnits(e.name) + "\" has object type " + Num(nWas) +
                              "; taken as a " + (e.nType == OBJ_STORAGE ? "storage" : "stream") +
                              ", as its links and size say");
            m_bNothingMoved = false;
        }
        if (e.nType != OBJ_STORAGE && e.nType != OBJ_STREAM)
            why = "has object type " + Num(e.nType) + ", neither a storage nor a stream";
        else if (nNameLength % 2 != 0 || nNameLength < 4 || nNameLength > DIR_MAX_NAME_LENGTH ||
                 e.name.size() != nNameLength / 2 - 1)
            why = "has a name length of " + Num(nNameLength) + " that its name does not fit";
        if (why.empty()) {
            e.bSizeUnknown = e.nType == OBJ_STREAM && e.nSize >= MINI_STREAM_CUTOFF && e.nSize > m_nLength;
            return true;
        }
        m_notes.push_back("entry " + Num(id) + (e.name.empty() ? "" : " \"" + Utf8OfUnits(e.name) + "\"") + " " + why +
                          "; dropped");
        m_bNothingMoved = false;   // what it held is not known
        m_nDropped++;
        return false;
    }

    struct Node {
        uint32_t id;
        std::vector<size_t> children;     // indexes into m_nodes
        int nDepth;
        std::set<std::u16string> names;  // the children's names as FoldedName gives them
    };

    // A name as the format compares names: two names equal so are one.
    static std::u16string FoldedName(const std::u16string& name)
    {
        std::u16string folded;
        for (char16_t c : name)
            folded += UpperUnit(c);
        return folded;
    }

    // The tree from the root's child, each entry once; then every usable
    // entry the walk did not reach, under the root with what it holds.
    void MakeTree()
    {
        m_reached.assign(m_entries.size(), false);
        m_reached[0] = true;
        m_nodes.push_back({0, {}, 0, {}});
        Walk(m_entries[0].child, 0);
        // First the tops of what is left over, those no usable entry links
        // to, so that a storage left over keeps what it holds; then any
        // left over still (entries that only link to each other).
        std::vector<bool> linked(m_entries.size(), false);
        for (const Entry& e : m_entries)
            if (e.bUsable)
                for (uint32_t link : {e.left, e.right, e.child})
                    if (link < m_entries.size())
                        linked[link] = true;
        // A storage whose child link was cut has lost what it holds; the
        // tops left over go to such storages first, in order, then to the
        // root.
        size_t nNextStorage = 0;
        for (bool bTopsOnly : {true, false})
            for (uint32_t id = 1; id < m_entries.size(); id++) {
                if (m_reached[id] || !m_entries[id].bUsable || (bTopsOnly && linked[id]))
                    continue;
                size_t nParent = 0;
                std::string where = "the root";
                if (bTopsOnly && nNextStorage < m_childless.size()) {
                    nParent = m_childless[nNextStorage++];
                    where = "storage \"" + Utf8OfUnits(m_entries[m_nodes[nParent].id].name) +
                            "\", whose child link was broken";
                }
                m_notes.push_back("entry " + Num(id) + " \"" + Utf8OfUnits(m_entries[id].name) +
                                  "\" is not in the directory tree; put under " + where);
                m_bNothingMoved = false;
                Walk(id, nParent);
            }
    }

    // Adds the entry at top and its siblings, and their storages' children
    // below them, to node nParent; links that lead nowhere usable are cut.
    void Walk(uint32_t top, size_t nParent)
    {
        struct Link {
            uint32_t id;
            size_t nParent;   // the node it goes under
            bool bChild;      // a storage's child link, not a sibling's
        };
        std::vector<Link> stack = {{top, nParent, false}};
        while (!stack.empty()) {
            const Link link = stack.back();
            stack.pop_back();
            const uint32_t id = link.id;
            if (id == NOSTREAM)
                continue;
            if (id >= m_entries.size() || m_reached[id] || !m_entries[id].bUsable) {
                CutLink(id);
                if (link.bChild && link.nParent != 0)
                    m_childless.push_back(link.nParent);
                continue;
            }
            m_reached[id] = true;
            const Entry& e = m_entries[id];
            if (!PlaceUnder(link.nParent, id))
                continue;
            const size_t node = m_nodes.size() - 1;
            stack.push_back({e.left, link.nParent, false});
            stack.push_back({e.right, link.nParent, false});
            if (e.nType == OBJ_STORAGE)
                stack.push_back({e.child, node, true});
        }
    }

    void CutLink(uint32_t id)
    {
        if (id >= m_entries.size()) {
            m_notes.push_back("a link to entry " + Num(id) + ", outside the directory (" + Num(m_entries.size()) +
                              " entries), was cut");
            m_bNothingMoved = false;
        } else if (m_reached[id]) {
            m_notes.push_back("a second link to entry " + Num(id) + " was cut");
            m_bNothingMoved = false;
        } else {
            m_bNothingMoved = false;   // a link to a dropped entry, named when it was dropped
        }
    }

    // Makes a node for the entry under parent, unless parent holds one of
    // its name already (a stale entry of an earlier save, or a copy).
    bool PlaceUnder(size_t parent, uint32_t id)
    {
        const Entry& e = m_entries[id];
        int nDepth = m_nodes[parent].nDepth + 1;
        if (nDepth > kMaxStorageDepth) {
            parent = 0;
            nDepth = 1;
            m_bNothingMoved = false;
        }
        if (!m_nodes[parent].names.insert(FoldedName(e.name)).second) {
            m_notes.push_back("entry " + Num(id) + " \"" + Utf8OfUnits(e.name) +
                              "\" has the name of another in the same storage; dropped");
            m_bNothingMoved = false;
            m_nDropped++;
            return false;
        }
        m_nodes.push_back({id, {}, nDepth, {}});
        m_nodes[parent].children.push_back(m_nodes.size() - 1);
        return true;
    }

    // Every stream's sectors: the structure's first, then the starts of
    // all streams (so that no broken chain takes another's first sector),
    // the mini stream, the big streams and the small ones.
    void MapStreams()
    {
        const Entry& root = m_entries[0];
        std::vector<size_t> streams;   // node indexes, in the order of a walk
        CollectStreams(streams);

        // Claims: the mini FAT's chain, the mini stream's start, each big
        // stream's start.
        ReadMiniFat();
        const uint32_t nRootOwner = OWNER_FIRST_STREAM + (uint32_t)m_streams.size();
        if (root.nSize > 0 && IsSectorNumber(root.start) && root.start < m_nSectors &&
            m_owner[root.start] == OWNER_NONE)
            m_owner[root.start] = nRootOwner;
        for (size_t i = 0; i < streams.size(); i++) {
            const Entry& e = m_entries[m_nodes[streams[i]].id];
            if (e.nSize >= MINI_STREAM_CUTOFF && IsSectorNumber(e.start) && e.start < m_nSectors &&
                m_owner[e.start] == OWNER_NONE)
                m_owner[e.start] = OWNER_FIRST_STREAM + (uint32_t)i;
        }

        // The big streams first, then the mini stream: where the FAT is
        // lost, its chain is guessed from the sectors they leave, as it
        // grew among them while they were written.
        ChainSpace fileSpace = {&m_fat, &m_owner, m_nSectors, "sector", &m_nStepsLeft};
        for (size_t i = 0; i < streams.size(); i++)
            if (!IsSmall(m_entries[m_nodes[streams[i]].id]))
                MapStream(i, streams[i], fileSpace);
        Followed& container = m_container;
        if (root.nSize > 0)
            container = Follow(fileSpace, root.start, CeilDiv(root.nSize, SECTOR_SIZE), nRootOwner, Guess::Leftovers);
        if (!container.strWhy.empty())
            m_notes.push_back("mini stream: " + container.strWhy);
        const uint32_t nMiniSectors = (uint32_t)std::min<uint64_t>(
            (uint64_t)container.sectors.size() * (SECTOR_SIZE / MINI_SECTOR_SIZE), CeilDiv(root.nSize, MINI_SECTOR_SIZE));
        std::vector<uint32_t>& miniOwner = m_miniOwner;
        miniOwner.assign(nMiniSectors, OWNER_NONE);
        for (size_t i = 0; i < streams.size(); i++) {
            const Entry& e = m_entries[m_nodes[streams[i]].id];
            if (IsSmall(e) && e.start < nMiniSectors && miniOwner[e.start] == OWNER_NONE)
                miniOwner[e.start] = OWNER_FIRST_STREAM + (uint32_t)i;
        }
        ChainSpace miniSpace = {&m_miniFat, &miniOwner, nMiniSectors, "mini sector", &m_nStepsLeft};
        for (size_t i = 0; i < streams.size(); i++)
            if (IsSmall(m_entries[m_nodes[streams[i]].id]))
                MapStream(i, streams[i], miniSpace);
    }

    // A stream the mini stream holds.
    static bool IsSmall(const Entry& e) { return e.nSize > 0 && e.nSize < MINI_STREAM_CUTOFF && !e.bSizeUnknown; }

    // The i-th stream of the walk (at node) in its space, with its fate.
    void MapStream(size_t i, size_t node, ChainSpace& space)
    {
        const Entry& e = m_entries[m_nodes[node].id];
        const Entry& root = m_entries[0];
        const Followed& container = m_container;
        SalvagedStream& out = m_streams[i];
        CompoundNode& written = *m_written[node];
        if (e.nSize == 0) {
            out.fate = StreamFate::Whole;
            m_nWhole++;
            m_nFull++;
            return;
        }
        const bool bMini = IsSmall(e);
        const uint32_t nOwner = OWNER_FIRST_STREAM + (uint32_t)i;
        if (e.bSizeUnknown) {
            // As far as its chain goes, as a tolerant reader reads it;
            // no sector is guessed for a stream of no known length.
            const Followed f = Follow(space, e.start, m_nSectors, nOwner, Guess::None);
            out.nKept = FileExtents(f.sectors, (uint64_t)f.sectors.size() * SECTOR_SIZE, written.data);
            out.fate = out.nKept ? StreamFate::Cut : StreamFate::Lost;
            if (!out.nKept)
                m_lost.insert(&written);
            out.strWhy = "its entry gives a size of " + Num(e.nSize) +
                         " bytes, more than the whole file; kept as far as its chain goes";
            m_nKept += out.nKept;
            m_bNothingMoved = false;
            return;
        }
        const Followed f = Follow(space, e.start, CeilDiv(e.nSize, bMini ? MINI_SECTOR_SIZE : SECTOR_SIZE), nOwner);
        out.nKept = bMini ? MiniExtents(f.sectors, container.sectors, e.nSize, written.data)
                          : FileExtents(f.sectors, e.nSize, written.data);
        if (out.nKept == e.nSize) {
            // A small stream is only as sure as the mini stream's own
            // chain, which holds its bytes.
            const bool bContainerGuessed = bMini && container.bGuessed;
            out.fate = f.bGuessed || bContainerGuessed ? StreamFate::Guessed : StreamFate::Whole;
            out.strWhy = bContainerGuessed && f.strWhy.empty() ? "the mini stream's chain was guessed" : f.strWhy;
        } else {
            out.fate = out.nKept ? StreamFate::Cut : StreamFate::Lost;
            if (!out.nKept)
                m_lost.insert(&written);
            out.strWhy = f.strWhy.empty() ? "the file ends inside it" : f.strWhy;
            if (bMini && container.sectors.size() * SECTOR_SIZE < root.nSize && f.strWhy.empty())
                out.strWhy = "the mini stream is cut short";
        }
        if (out.fate == StreamFate::Whole)
            m_nWhole++;
        if (out.nKept == e.nSize)
            m_nFull++;
        m_nKept += out.nKept;
    }

    // The chains no entry holds, once: in-use sectors no FAT entry links
    // to, and in a lost part of the FAT, sectors that start as a stream
    // known by its content does. Each with what its first bytes say.
    const std::vector<std::pair<uint32_t, StreamKind>>& ChainStarts()
    {
        if (m_bStartsFound)
            return m_starts;
        m_bStartsFound = true;
        std::vector<bool> linked(m_nSectors, false);
        for (uint32_t s = 0; s < m_nSectors; s++)
            if (IsSectorNumber(m_fat[s]) && m_fat[s] < m_nSectors)
                linked[m_fat[s]] = true;
        unsigned char sector[SECTOR_SIZE];
        for (uint32_t s = 0; s < m_nSectors; s++) {
            if (m_owner[s] != OWNER_NONE || linked[s] || !(InUse(s) || m_fat[s] == LOST_ENTRY))
                continue;
            ReadSector(s, sector);
            const StreamKind kind = KindOfStreamStart(sector, SECTOR_SIZE);
            if (kind != StreamKind::Unknown || InUse(s))
                m_starts.push_back({s, kind});
        }
        return m_starts;
    }

    // With the root lost, the mini stream it located: of the chains no
    // entry holds, the one whose bytes agree best with what is known of the
    // small streams: a class stream or property set at its start (and the
    // chain longer than that stream), and each small stream whose entry is
    // left and whose name says what it starts with, starting so at its
    // place in the chain.
    void FindMiniStreamByContent()
    {
        struct Known {
            uint64_t nOffset;
            StreamKind kind;
        };
        std::vector<Known> known;
        for (const Entry& e : m_entries)
            if (e.bUsable && e.nType == OBJ_STREAM && e.nSize > 0 && e.nSize < MINI_STREAM_CUTOFF)
                for (StreamKind kind : {StreamKind::SummaryInformation, StreamKind::DocumentSummaryInformation,
                                        StreamKind::CompObj, StreamKind::Ole})
                    if (FoldedName(e.name) == FoldedName(StreamNameOf(kind)))
                        known.push_back({(uint64_t)e.start * MINI_SECTOR_SIZE, kind});
        // A small stream's entry that agrees says more than the chain's
        // start: a property set of 4096 bytes or more is a chain of its own
        // that starts so too.
        const int kStartAgrees = 1;
        const int kEntryAgrees = 2;
        uint32_t nBest = NOSTREAM;
        int nBestScore = 0;
        uint64_t nBestLength = 0;
        unsigned char sector[SECTOR_SIZE];
        uint64_t nStepsLeft = 4 * (uint64_t)m_nSectors + 1024;
        for (const auto& start : ChainStarts()) {
            if (start.second == StreamKind::WordDocument || m_fat[start.first] == LOST_ENTRY)
                continue;
            std::vector<uint32_t> chain;
            for (uint32_t cur = start.first; IsSectorNumber(cur) && cur < m_nSectors && nStepsLeft > 0;
                 cur = m_fat[cur], nStepsLeft--)
                chain.push_back(cur);
            int nScore = 0;
            if (start.second != StreamKind::Unknown) {
                ReadSector(start.first, sector);
                const uint64_t nOwn = OwnLengthOf(start.second, sector, SECTOR_SIZE);
                if (chain.size() > CeilDiv(nOwn, SECTOR_SIZE) && !PaddedAfter(chain, nOwn))
                    nScore += kStartAgrees;
            }
            for (const Known& k : known) {
                const uint64_t nIndex = k.nOffset / SECTOR_SIZE;
                if (nIndex >= chain.size())
                    continue;
                ReadSector(chain[(size_t)nIndex], sector);
                const size_t nIn = (size_t)(k.nOffset % SECTOR_SIZE);
                if (KindOfStreamStart(sector + nIn, SECTOR_SIZE - nIn) == k.kind)
                    nScore += kEntryAgrees;
            }
            if (nScore > nBestScore || (nScore == nBestScore && nScore > 0 && chain.size() > nBestLength)) {
                nBest = start.first;
                nBestScore = nScore;
                nBestLength = chain.size();
            }
        }
        if (nBest == NOSTREAM)
            return;
        m_entries[0].start = nBest;
        m_entries[0].nSize = nBestLength * SECTOR_SIZE;
        m_notes.push_back("mini stream: its entry is lost; found at sector " + Num(nBest) + " by its content");
    }

    // Whether the chain holds only zeros from the end of a stream nOwn bytes
    // long (to its mini sector's end) as far as a small stream could reach:
    // a stream padded out to the cutoff, as writers pad a short property
    // set kept in the file's own sectors, and not a mini stream that
    // starts with that stream and holds others after it.
    bool PaddedAfter(const std::vector<uint32_t>& chain, uint64_t nOwn)
    {
        if (nOwn == 0)
            return false;
        const uint64_t nFrom = CeilDiv(nOwn, MINI_SECTOR_SIZE) * MINI_SECTOR_SIZE;
        const uint64_t nTo = std::min<uint64_t>((uint64_t)chain.size() * SECTOR_SIZE, MINI_STREAM_CUTOFF);
        unsigned char sector[SECTOR_SIZE];
        for (uint64_t at = nFrom; at < nTo; at = (at / SECTOR_SIZE + 1) * SECTOR_SIZE) {
            ReadSector(chain[(size_t)(at / SECTOR_SIZE)], sector);
            if (std::any_of(sector + at % SECTOR_SIZE, sector + SECTOR_SIZE, [](unsigned char b) { return b != 0; }))
                return false;
        }
        return nFrom < nTo;
    }

    // The chains no entry holds, known by their first bytes: Word's
    // document stream and, named by its information block, its table
    // stream; the property sets and the class stream. Each under the
    // root, unless the root holds one of its name. The tree's nodes are
    // no longer looked at by address after MapStreams.
    void FindStreamsByContent()
    {
        unsigned char sector[SECTOR_SIZE];
        std::vector<std::pair<uint32_t, StreamKind>> starts;   // chains no one took since, known by content
        std::vector<uint32_t> unknown;                          // the same, their content not known
        for (const auto& start : ChainStarts()) {
            if (m_owner[start.first] != OWNER_NONE)
                continue;
            if (start.second != StreamKind::Unknown)
                starts.push_back(start);
            else
                unknown.push_back(start.first);
        }
        // Of several document streams (embedded documents have their own),
        // the one whose block says it is the longest.
        uint32_t nDocument = NOSTREAM;
        FibFacts fib;
        for (const auto& start : starts) {
            if (start.second != StreamKind::WordDocument)
                continue;
            ReadSector(start.first, sector);
            FibFacts facts;
            ReadFib(sector, SECTOR_SIZE, facts);
            if (nDocument == NOSTREAM || facts.nStreamEnd > fib.nStreamEnd) {
                nDocument = start.first;
                fib = facts;
            }
        }
        // Where the FAT is lost, the block's length of the stream, to the
        // end of its last sector: writers fill that sector out.
        if (nDocument != NOSTREAM)
            AddFound(StreamNameOf(StreamKind::WordDocument), nDocument,
                     fib.bWord97 ? LengthInOwnSectors(CeilDiv(fib.nStreamEnd, SECTOR_SIZE) * SECTOR_SIZE) : 0);
        else
            FindSmallDocumentStream();
        // The table stream, named and placed by the document stream's
        // block, whether that stream kept its entry or was found.
        size_t nGot = 0;
        for (const CompoundNode& node : m_tree.children)
            if (!node.bStorage && node.name == StreamNameOf(StreamKind::WordDocument) && !node.data.empty()) {
                nGot = m_source.ReadAt(node.data[0].nOffset, sector,
                                       (size_t)std::min<uint64_t>(node.data[0].nLength, SECTOR_SIZE));
                break;
            }
        // (FindTableStream adds to the root's children: none is held meanwhile.)
        if (ReadFib(sector, nGot, fib) && fib.bWord97)
            FindTableStream(fib, unknown);
        for (const auto& start : starts) {
            if (start.second == StreamKind::WordDocument)
                continue;
            ReadSector(start.first, sector);
            AddFound(StreamNameOf(start.second), start.first,
                     LengthInOwnSectors(OwnLengthOf(start.second, sector, SECTOR_SIZE)));
        }
        FindSmallStreamsByContent();
    }

    // The small streams whose entries are lost: each free mini sector that
    // starts as a class stream, property set or embedding stream does, as
    // long as the stream's own fields say.
    void FindSmallStreamsByContent()
    {
        unsigned char bytes[SECTOR_SIZE];
        for (uint32_t m = 0; m < m_miniOwner.size(); m++) {
            if (m_miniOwner[m] != OWNER_NONE)
                continue;
            const size_t nGot = ReadMiniStream((uint64_t)m * MINI_SECTOR_SIZE, bytes, sizeof bytes);
            const StreamKind kind = KindOfStreamStart(bytes, nGot);
            if (kind == StreamKind::Unknown || kind == StreamKind::WordDocument)
                continue;
            const uint64_t nLength = OwnLengthOf(kind, bytes, nGot);
            if (nLength > 0 && nLength < MINI_STREAM_CUTOFF)
                AddFoundSmall(StreamNameOf(kind), m, nLength);
        }
    }

    // The length of a stream found in the file's own sectors whose own
    // fields say it is n bytes long (0: they do not say): at least the
    // cutoff, as a stream kept there is; writers pad a shorter one out to it.
    static uint64_t LengthInOwnSectors(uint64_t n)
    {
        return n == 0 ? 0 : std::max<uint64_t>(n, MINI_STREAM_CUTOFF);
    }

    // The table stream: the chain (or, where the FAT is lost, the run of
    // sectors) whose bytes at the block's place of the piece table hold it.
    void FindTableStream(const FibFacts& fib, const std::vector<uint32_t>& unknown)
    {
        const std::u16string name = fib.bTable1 ? u"1Table" : u"0Table";
        if (fib.lcbClx == 0 || m_nodes[0].names.count(FoldedName(name)))
            return;
        const uint64_t nLength = std::max<uint64_t>(fib.nTableEnd, (uint64_t)fib.fcClx + fib.lcbClx);
        std::vector<uint32_t> candidates = unknown;
        for (uint32_t s = 0; s < m_nSectors; s++)
            if (m_owner[s] == OWNER_NONE && m_fat[s] == LOST_ENTRY)
                candidates.push_back(s);
        const uint32_t nSkip = fib.fcClx / SECTOR_SIZE;
        std::vector<unsigned char> window;
        // Chains may run together: the steps taken along them are bounded
        // by the file, as all the salvage's work is.
        uint64_t nStepsLeft = 4 * (uint64_t)m_nSectors + 1024;
        for (uint32_t start : candidates) {
            // The sectors from the start to the one the piece table begins
            // in, and the one after it: along the FAT's chain, else a run.
            std::vector<uint32_t> run;
            uint32_t cur = start;
            if (m_fat[start] == LOST_ENTRY) {
                cur = start + nSkip;
                run.assign(nSkip, NOSTREAM);
            }
            while (run.size() < nSkip + 2 && cur < m_nSectors && m_owner[cur] == OWNER_NONE && nStepsLeft > 0) {
                run.push_back(cur);
                cur = m_fat[cur] == LOST_ENTRY ? cur + 1 : m_fat[cur];
                nStepsLeft--;
            }
            if (run.size() <= nSkip)
                continue;
            window.assign((run.size() - nSkip) * SECTOR_SIZE, 0);
            for (size_t i = nSkip; i < run.size(); i++)
                ReadSector(run[i], window.data() + (i - nSkip) * SECTOR_SIZE);
            const size_t nAt = fib.fcClx % SECTOR_SIZE;
            if (HoldsPieceTable(window.data() + nAt, window.size() - nAt, fib)) {
                AddFound(name, start, m_fat[start] == LOST_ENTRY ? LengthInOwnSectors(nLength) : 0);
                return;
            }
        }
        // A small table stream lies in the mini stream: the free mini
        // sector from which the piece table lies where the block says.
        if (nLength >= MINI_STREAM_CUTOFF)
            return;
        const uint32_t nMiniSectors = (uint32_t)m_miniOwner.size();
        unsigned char bytes[SECTOR_SIZE];
        for (uint32_t m = 0; m < nMiniSectors; m++) {
            if (m_miniOwner[m] != OWNER_NONE)
                continue;
            const uint64_t nAt = (uint64_t)m * MINI_SECTOR_SIZE + fib.fcClx;
            const size_t nGot = ReadMiniStream(nAt, bytes, sizeof bytes);
            if (HoldsPieceTable(bytes, nGot, fib)) {
                AddFoundSmall(name, m, nLength);
                return;
            }
        }
    }

    // A document stream under 4096 bytes, whose entry is lost: the first
    // free mini sector that starts with a Word 97 information block.
    void FindSmallDocumentStream()
    {
        const std::u16string name = StreamNameOf(StreamKind::WordDocument);
        if (m_nodes[0].names.count(FoldedName(name)))
            return;
        unsigned char bytes[SECTOR_SIZE];
        for (uint32_t m = 0; m < m_miniOwner.size(); m++) {
            if (m_miniOwner[m] != OWNER_NONE)
                continue;
            FibFacts fib;
            const size_t nGot = ReadMiniStream((uint64_t)m * MINI_SECTOR_SIZE, bytes, sizeof bytes);
            if (ReadFib(bytes, nGot, fib) && fib.bWord97 && fib.nStreamEnd > 0 && fib.nStreamEnd < MINI_STREAM_CUTOFF) {
                AddFoundSmall(name, m, fib.nStreamEnd);
                return;
            }
        }
    }

    // Up to n bytes of the mini stream from nOffset; how many there are.
    size_t ReadMiniStream(uint64_t nOffset, unsigned char* p, size_t n)
    {
        size_t nGot = 0;
        while (nGot < n) {
            const uint64_t nSector = (nOffset + nGot) / SECTOR_SIZE;
            if (nSector >= m_container.sectors.size())
                break;
            unsigned char sector[SECTOR_SIZE];
            ReadSector(m_container.sectors[(size_t)nSector], sector);
            const size_t nIn = (size_t)((nOffset + nGot) % SECTOR_SIZE);
            const size_t nHere = std::min(n - nGot, (size_t)SECTOR_SIZE - nIn);
            memcpy(p + nGot, sector + nIn, nHere);
            nGot += nHere;
        }
        return nGot;
    }

    // A small stream found by content at mini sector m, nLength bytes
    // along the mini FAT (or, where it breaks, the mini sectors that
    // follow).
    void AddFoundSmall(const std::u16string& name, uint32_t m, uint64_t nLength)
    {
        if (!m_nodes[0].names.insert(FoldedName(name)).second)
            return;
        ChainSpace miniSpace = {&m_miniFat, &m_miniOwner, (uint32_t)m_miniOwner.size(), "mini sector", &m_nStepsLeft};
        const uint32_t nOwner = OWNER_FIRST_STREAM + (uint32_t)m_streams.size();
        const Followed f = Follow(miniSpace, m, CeilDiv(nLength, MINI_SECTOR_SIZE), nOwner);
        CompoundNode node;
        node.name = name;
        const uint64_t nKept = MiniExtents(f.sectors, m_container.sectors, nLength, node.data);
        if (nKept == 0)
            return;
        AddFoundNode(node, nKept, "its entry is lost; found at mini sector " + Num(m) + " by its content");
    }

    void AddFoundNode(CompoundNode& node, uint64_t nKept, const std::string& strWhy)
    {
        SalvagedStream s;
        s.strPath = Utf8OfUnits(node.name);
        s.nSize = s.nKept = nKept;
        s.fate = StreamFate::Found;
        s.strWhy = strWhy;
        m_streams.push_back(s);
        m_nKept += nKept;
        m_tree.children.push_back(std::move(node));
        m_bNothingMoved = false;
    }

    // A stream found by content, from start, under the root: its chain to
    // its end, or where the FAT is lost, nLength bytes of it (nothing when
    // that is not known). Nothing when the root has one of that name.
    void AddFound(const std::u16string& name, uint32_t start, uint64_t nLength)
    {
        if (m_owner[start] != OWNER_NONE || !m_nodes[0].names.insert(FoldedName(name)).second)
            return;
        const bool bChained = m_fat[start] != LOST_ENTRY;
        if (!bChained && nLength == 0)
            return;
        ChainSpace fileSpace = {&m_fat, &m_owner, m_nSectors, "sector", &m_nStepsLeft};
        const uint32_t nOwner = OWNER_FIRST_STREAM + (uint32_t)m_streams.size();
        const Followed f = Follow(fileSpace, start, bChained ? m_nSectors : CeilDiv(nLength, SECTOR_SIZE), nOwner);
        CompoundNode node;
        node.name = name;
        const uint64_t nKept = FileExtents(f.sectors, bChained ? (uint64_t)f.sectors.size() * SECTOR_SIZE : nLength,
                                           node.data);
        if (nKept == 0)
            return;
        AddFoundNode(node, nKept, "its entry is lost; found at sector " + Num(start) + " by its content");
    }

    // A stream of which nothing came back is not written: an empty stream
    // under its name would stand for it. The tree's nodes are not looked
    // at by address after this.
    void LeaveOutLostStreams(CompoundNode& storage)
    {
        std::vector<CompoundNode>& children = storage.children;
        children.erase(std::remove_if(children.begin(), children.end(),
                                      [&](const CompoundNode& n) { return m_lost.count(&n) != 0; }),
                       children.end());
        for (CompoundNode& child : children)
            if (child.bStorage)
                LeaveOutLostStreams(child);
    }

    // The mini FAT: the chain the header starts, as long as the header
    // counts (or to its end); entries of sectors that are not there lost.
    void ReadMiniFat()
    {
        const uint32_t nCounted = HeaderField(OFS_NUM_MINIFAT);
        uint32_t cur = HeaderField(OFS_FIRST_MINIFAT);
        unsigned char sector[SECTOR_SIZE];
        std::vector<uint32_t> seen;
        while (seen.size() < nCounted && IsSectorNumber(cur) && cur < m_nSectors) {
            // Not a sector that starts a stream known by its content: a
            // guessed header's mini FAT may be a stream's start.
            ReadSector(cur, sector);
            if (KindOfStreamStart(sector, SECTOR_SIZE) != StreamKind::Unknown || !TakeStructure(cur))
                break;
            seen.push_back(cur);
            for (int e = 0; e < FAT_ENTRIES_PER_SECTOR; e++)
                m_miniFat.push_back(GetLE32(sector + 4 * e));
            const uint32_t link = m_fat[cur];
            if (!IsSectorNumber(link))
                break;
            cur = link;
        }
    }

    // Walks the tree in order, making the new file's tree beside it and
    // listing its streams.
    void CollectStreams(std::vector<size_t>& streams)
    {
        const size_t root = 0;
        const Entry& r = m_entries[m_nodes[root].id];
        m_tree.bStorage = true;
        memcpy(m_tree.clsid, r.clsid, sizeof r.clsid);
        m_tree.nStateBits = r.nStateBits;
        m_tree.nCreated = r.nCreated;
        m_tree.nModified = r.nModified;
        m_written.assign(m_nodes.size(), nullptr);
        m_written[root] = &m_tree;
        // Each node's children are reserved before any is taken by address.
        std::vector<std::pair<size_t, std::string>> stack = {{root, ""}};
        while (!stack.empty()) {
            const size_t node = stack.back().first;
            const std::string path = stack.back().second;
            stack.pop_back();
            CompoundNode& parent = *m_written[node];
            parent.children.reserve(m_nodes[node].children.size());
            for (size_t child : m_nodes[node].children) {
                const Entry& e = m_entries[m_nodes[child].id];
                parent.children.emplace_back();
                CompoundNode& n = parent.children.back();
                n.name = e.name;
                n.bStorage = e.nType == OBJ_STORAGE;
                memcpy(n.clsid, e.clsid, sizeof e.clsid);
                n.nStateBits = e.nStateBits;
                n.nCreated = e.nCreated;
                n.nModified = e.nModified;
                m_written[child] = &n;
                const std::string childPath = path + Utf8OfUnits(e.name);
                if (n.bStorage) {
                    stack.push_back({child, childPath + "/"});
                } else {
                    SalvagedStream s;
                    s.strPath = childPath;
                    s.nSize = e.nSize;
                    m_streams.push_back(s);
                    streams.push_back(child);
                }
            }
        }
    }

    // The bytes of a big stream on sectors, as runs of the file.
    uint64_t FileExtents(const std::vector<uint32_t>& sectors, uint64_t nSize, std::vector<SourceExtent>& extents) const
    {
        uint64_t nKept = 0;
        for (uint32_t s : sectors) {
            const uint64_t nOffset = SectorPosition(s);
            if (nOffset >= m_nLength || nKept >= nSize)
                break;
            const uint64_t nHere = std::min<uint64_t>({(uint64_t)SECTOR_SIZE, m_nLength - nOffset, nSize - nKept});
            AddExtent(extents, nOffset, nHere);
            nKept += nHere;
            if (nHere < SECTOR_SIZE)
                break;
        }
        return nKept;
    }

    // The bytes of a small stream on mini sectors, through the mini
    // stream's own sectors.
    uint64_t MiniExtents(const std::vector<uint32_t>& miniSectors, const std::vector<uint32_t>& container, uint64_t nSize,
                         std::vector<SourceExtent>& extents) const
    {
        const uint32_t nPerSector = SECTOR_SIZE / MINI_SECTOR_SIZE;
        uint64_t nKept = 0;
        for (uint32_t m : miniSectors) {
            const uint32_t s = container[m / nPerSector];
            const uint64_t nOffset = SectorPosition(s) + (uint64_t)(m % nPerSector) * MINI_SECTOR_SIZE;
            if (nOffset >= m_nLength || nKept >= nSize)
                break;
            const uint64_t nHere =
                std::min<uint64_t>({(uint64_t)MINI_SECTOR_SIZE, m_nLength - nOffset, nSize - nKept});
            AddExtent(extents, nOffset, nHere);
            nKept += nHere;
            if (nHere < MINI_SECTOR_SIZE)
                break;
        }
        return nKept;
    }

    static void AddExtent(std::vector<SourceExtent>& extents, uint64_t nOffset, uint64_t nLength)
    {
        if (!extents.empty() && extents.back().nOffset + extents.back().nLength == nOffset)
            extents.back().nLength += nLength;
        else
            extents.push_back({nOffset, nLength});
    }

    CByteSource& m_source;
    unsigned char m_header[HEADER_SIZE];
    uint64_t m_nLength = 0;
    uint32_t m_nSectors = 0;
    std::vector<uint32_t> m_fat;
    std::vector<uint32_t> m_miniFat;
    std::vector<uint32_t> m_owner;
    std::vector<Entry> m_entries;
    std::vector<bool> m_reached;
    std::vector<Node> m_nodes;
    std::vector<CompoundNode*> m_written;   // by node
    CompoundNode m_tree;
    std::vector<SalvagedStream> m_streams;
    std::vector<std::string> m_notes;
    std::string m_strWhyNot;
    bool m_bNothingMoved = true;
    bool m_bRootMade = false;   // the directory's root was lost: this one was made
    std::vector<std::pair<uint32_t, StreamKind>> m_starts;   // see ChainStarts
    Followed m_container;                  // the mini stream's sectors
    std::vector<uint32_t> m_miniOwner;     // who holds each mini sector
    bool m_bStartsFound = false;
    uint64_t m_nStepsLeft = 0;   // see ChainSpace
    static const uint32_t kCacheSectors = 128;   // 64 KiB
    // A FAT sector cut to fewer entries than this says too little to be
    // judged one.
    static const size_t kFewestFatBytes = 4 * 16;
    std::vector<unsigned char> m_cache;           // see ReadSector
    uint32_t m_nCachedBlock = 0;
    bool m_bCacheValid = false;
    std::set<const CompoundNode*> m_lost;   // the streams of which nothing came back
    std::vector<size_t> m_childless;        // storages whose child link was cut, by node
    int m_nWhole = 0;
    int m_nFull = 0;
    int m_nDropped = 0;   // entries in use that were dropped, their streams unknown    // the streams of the directory back at their full size, whole or guessed
    uint64_t m_nKept = 0;
};

}  // namespace

uint64_t FindSignature(CByteSource& source)
{
    std::vector<unsigned char> window((size_t)std::min<uint64_t>(source.Length(), kSignatureWindow));
    const size_t nGot = source.ReadAt(0, window.data(), window.size());
    const unsigned char* pBegin = window.data();
    const unsigned char* pEnd = pBegin + nGot;
    const unsigned char* p = std::search(pBegin, pEnd, std::begin(SIGNATURE), std::end(SIGNATURE));
    return p == pEnd ? 0 : (uint64_t)(p - pBegin);
}

struct CSalvage::Maps {
    std::unique_ptr<COffsetSource> pShifted;
    std::unique_ptr<CMap> pBest;
};

CSalvage::CSalvage(CByteSource& source, const std::vector<const unsigned char*>& headers) : m_pMaps(new Maps)
{
    SalvageResult& result = m_result;
    result.nStart = FindSignature(source);
    CByteSource* pFile = &source;
    unsigned char own[HEADER_SIZE] = {};
    std::vector<const unsigned char*> candidates = headers;
    if (result.nStart) {
        m_pMaps->pShifted.reset(new COffsetSource(source, result.nStart));
        pFile = m_pMaps->pShifted.get();
        result.notes.push_back("the compound file starts after " + Num(result.nStart) +
                               " bytes of something else, which were left out");
        candidates.clear();
    }
    if (candidates.empty()) {
        pFile->ReadAt(0, own, HEADER_SIZE);
        candidates.push_back(own);
    }
    std::unique_ptr<CMap>& best = m_pMaps->pBest;
    for (size_t i = 0; i < candidates.size(); i++) {
        const unsigned char* pHeader = candidates[i];
        std::unique_ptr<CMap> map(new CMap(*pFile, pHeader));
        if (!map->Build()) {
            result.strWhyNot = map->WhyNot();
            continue;
        }
        // The map with more streams back at their full size, else more of
        // them whole (a wrong FAT can keep a few chains and cut the rest),
        // else more streams back, else more bytes: a run taken for one
        // stream can outweigh several.
        const auto score = [](const CMap& m) {
            return std::make_tuple(m.FullStreams(), m.WholeStreams(), m.StreamsBack(), m.KeptBytes());
        };
        if (!best || score(*map) > score(*best)) {
            best = std::move(map);
            result.nHeader = pHeader == own ? SalvageResult::kOwnHeader : i;
        }
    }
    if (!best)
        return;
    result.strWhyNot.clear();
    best->Describe(result);
    result.bEveryStreamWhole = result.bEveryStreamWhole && result.nStart == 0;
}

CSalvage::~CSalvage() = default;

bool CSalvage::Found() const
{
    return m_pMaps->pBest != nullptr;
}

void CSalvage::Write(CFile& out)
{
    m_pMaps->pBest->Write(out);
    m_result.bWritten = true;
}

}  // namespace cfb
