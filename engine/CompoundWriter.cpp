// The writer lays the file out before it writes a byte: the sectors of
// the big streams, the mini stream, the mini FAT, the directory, the FAT
// and the DIFAT, in that order, each part a run of sectors. Then it writes
// them front to back, reading each stream's bytes from the source as it
// goes, so that it holds no stream in memory: only the FAT (4 bytes a
// sector) and the directory (a few numbers an entry).
#include "CompoundWriter.h"

#include "CompoundFile.h"
#include "Files.h"

#include <algorithm>
#include <cstring>

namespace cfb {

// Sums the lengths of the extents, so the result can pass 4 GiB; PlaceStreams clamps it to what a
// 32-bit size field can hold.
uint64_t CompoundNode::Size() const
{
    uint64_t n = 0;
    for (const SourceExtent& e : data)
        n += e.nLength;
    return n;
}

namespace {

}  // namespace

// Shifts a-z, and 0xE0 to 0xFE except 0xF7, down by 0x20; every other unit, 0xFF included, is
// returned unchanged.
char16_t UpperUnit(char16_t c)
{
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return (char16_t)(c - 0x20);
    return c;
}

namespace {

const char16_t kRootName[] = u"Root Entry";
// The most units the name field holds with one unit left over; the memset in Entry supplies that
// unit as the terminating zero.
const uint32_t kMaxNameUnits = DIR_MAX_NAME_LENGTH / 2 - 1;

// One entry of the directory to write, in the order of its id.
struct DirSlot {
    // In slot 0 this points at the root node, but Entry writes kRootName in place of its name.
    const CompoundNode* pNode;
    int nType;
    uint32_t left = NOSTREAM, right = NOSTREAM, child = NOSTREAM;
    int nColour = COLOR_BLACK;
    // A sector id for a stream of at least the cutoff, a mini sector id for a smaller one, and for
    // the root the first sector of the mini stream; ENDOFCHAIN while nothing is placed.
    uint32_t start = ENDOFCHAIN;
    uint64_t nSize = 0;
};

class CLayout {
public:
    explicit CLayout(const CompoundNode& root)
    {
        // The root is id 0. The calls must run in this order: PlaceStreams needs every slot, and
        // PlaceStructure needs the slot count and the sector counts PlaceStreams leaves.
        m_slots.push_back({&root, OBJ_ROOT});
        AddChildren(0, root);
        PlaceStreams();
        PlaceStructure();
    }

    void Write(CByteSource& source, CFile& out);

private:
    // Gives root's children ids after all entries listed so far, makes
    // their sibling tree and then does the same for each storage among them.
    void AddChildren(uint32_t nParent, const CompoundNode& parent)
    {
        std::vector<const CompoundNode*> sorted;
        for (const CompoundNode& child : parent.children)
            sorted.push_back(&child);
        if (sorted.empty())
            return;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const CompoundNode* a, const CompoundNode* b) { return NameLess(a->name, b->name); });
        // The siblings take consecutive ids in name order, so Balance can build a search tree by
        // splitting a range of ids.
        const uint32_t nFirst = (uint32_t)m_slots.size();
        for (const CompoundNode* p : sorted)
            m_slots.push_back({p, p->bStorage ? OBJ_STORAGE : OBJ_STREAM});
        // The deepest level of a tree built by halving holds the nodes past
        // the last full level; red there, so that every path from the top
        // passes as many black nodes.
        const size_t n = sorted.size();
        int nFullLevels = 0;
        // For example, with 5 siblings the loop stops at 2, since 7 > 5. 5 is not 1<<2 - 1, so
        // depth 2 is red. With 3 siblings the levels are full and all nodes stay black.
        while (((size_t)2 << nFullLevels) - 1 <= n)
            nFullLevels++;
        const bool bPerfect = ((size_t)1 << nFullLevels) - 1 == n;
        m_slots[nParent].child = Balance(nFirst, nFirst + (uint32_t)n, 0, bPerfect ? -1 : nFullLevels);
        // A storage's children are listed only after all of its siblings, so a level's ids stay
        // contiguous; the recursion goes as deep as the tree.
        for (uint32_t id = nFirst; id < nFirst + n; id++)
            if (m_slots[id].pNode->bStorage)
                AddChildren(id, *m_slots[id].pNode);
    }

    // The sibling tree of ids [lo, hi): its middle at the top, each half
    // below it.
    uint32_t Balance(uint32_t lo, uint32_t hi, int nDepth, int nRedDepth)
    {
        if (lo >= hi)
            return NOSTREAM;
        // With the lower middle on top, the two halves differ in size by at most one, so every
        // depth above the deepest is full.
        const uint32_t mid = lo + (hi - lo) / 2;
        m_slots[mid].nColour = nDepth == nRedDepth ? COLOR_RED : COLOR_BLACK;
        m_slots[mid].left = Balance(lo, mid, nDepth + 1, nRedDepth);
        m_slots[mid].right = Balance(mid + 1, hi, nDepth + 1, nRedDepth);
        return mid;
    }

    void PlaceStreams()
    {
        for (DirSlot& slot : m_slots) {
            if (slot.nType != OBJ_STREAM)
                continue;
            // A version-3 size field has 32 bits; larger nodes are cut to this many bytes, and
            // PutStream writes no more than that.
            slot.nSize = std::min<uint64_t>(slot.pNode->Size(), 0xFFFFFFFFu);
            // An empty stream gets no sectors, and its entry gets ENDOFCHAIN as its start.
            if (slot.nSize == 0)
                continue;
            // Small streams are packed one after another in the mini stream. For example, a
            // 100-byte stream with 64-byte mini sectors takes 2 of them.
            if (slot.nSize < MINI_STREAM_CUTOFF) {
                slot.start = m_nMiniSectors;
                m_nMiniSectors += (uint32_t)CeilDiv(slot.nSize, MINI_SECTOR_SIZE);
            } else {
                slot.start = m_nSectors;
                m_nSectors += (uint32_t)CeilDiv(slot.nSize, SECTOR_SIZE);
            }
        }
    }

    void PlaceStructure()
    {
        // The mini stream follows the big streams, rounded up to whole sectors.
        m_nContainerStart = m_nSectors;
        m_nContainerSectors = (uint32_t)CeilDiv((uint64_t)m_nMiniSectors * MINI_SECTOR_SIZE, SECTOR_SIZE);
        m_nSectors += m_nContainerSectors;
        m_nMiniFatStart = m_nSectors;
        m_nMiniFatSectors = (uint32_t)CeilDiv(m_nMiniSectors, FAT_ENTRIES_PER_SECTOR);
        m_nSectors += m_nMiniFatSectors;
        m_nDirStart = m_nSectors;
        m_nDirSectors = (uint32_t)CeilDiv(m_slots.size(), DIR_ENTRIES_PER_SECTOR);
        m_nSectors += m_nDirSectors;
        // The FAT covers itself and the DIFAT too.
        uint32_t nFat = 0, nDifat = 0;
        // The FAT needs entries for its own sectors and the DIFAT's, so the counts grow until they
        // stop changing. For example, 1000 sectors with 128 entries a sector need 8 FAT sectors;
        // 1008 still need 8, so the loop ends.
        for (;;) {
            const uint32_t nNeededFat = (uint32_t)CeilDiv((uint64_t)m_nSectors + nFat + nDifat, FAT_ENTRIES_PER_SECTOR);
            const uint32_t nNeededDifat =
                nNeededFat > HEADER_DIFAT_ENTRIES
                    ? (uint32_t)CeilDiv(nNeededFat - HEADER_DIFAT_ENTRIES, DIFAT_ENTRIES_PER_SECTOR)
                    : 0;
            if (nNeededFat == nFat && nNeededDifat == nDifat)
                break;
            nFat = nNeededFat;
            nDifat = nNeededDifat;
        }
        m_nFatStart = m_nSectors;
        m_nFatSectors = nFat;
        m_nSectors += nFat;
        m_nDifatStart = m_nSectors;
        m_nDifatSectors = nDifat;
        m_nSectors += nDifat;

        DirSlot& root = m_slots[0];
        // The root's start and size describe the mini stream; with no small streams it has no
        // chain.
        root.start = m_nMiniSectors ? m_nContainerStart : ENDOFCHAIN;
        root.nSize = (uint64_t)m_nMiniSectors * MINI_SECTOR_SIZE;
    }

    // Links nCount consecutive entries, each to the next, and ends the last; with a count of zero
    // it writes nothing.
    static void Chain(std::vector<uint32_t>& table, uint32_t first, uint32_t nCount)
    {
        for (uint32_t i = 0; i < nCount; i++)
            table[first + i] = i + 1 < nCount ? first + i + 1 : ENDOFCHAIN;
    }

    std::vector<uint32_t> Fat() const
    {
        // The table fills whole FAT sectors, and it covers at least m_nSectors entries, so every
        // Chain stays inside it. Entries past the last sector stay FREESECT.
        std::vector<uint32_t> fat((size_t)m_nFatSectors * FAT_ENTRIES_PER_SECTOR, FREESECT);
        for (const DirSlot& slot : m_slots)
            if (slot.nType == OBJ_STREAM && slot.nSize >= MINI_STREAM_CUTOFF)
                Chain(fat, slot.start, (uint32_t)CeilDiv(slot.nSize, SECTOR_SIZE));
        Chain(fat, m_nContainerStart, m_nContainerSectors);
        Chain(fat, m_nMiniFatStart, m_nMiniFatSectors);
        Chain(fat, m_nDirStart, m_nDirSectors);
        for (uint32_t i = 0; i < m_nFatSectors; i++)
            fat[m_nFatStart + i] = FATSECT;
        for (uint32_t i = 0; i < m_nDifatSectors; i++)
            fat[m_nDifatStart + i] = DIFSECT;
        return fat;
    }

    std::vector<uint32_t> MiniFat() const
    {
        // Same as Fat, but over mini sectors: one entry for each, padded to whole sectors.
        std::vector<uint32_t> miniFat((size_t)m_nMiniFatSectors * FAT_ENTRIES_PER_SECTOR, FREESECT);
        for (const DirSlot& slot : m_slots)
            if (slot.nType == OBJ_STREAM && slot.nSize > 0 && slot.nSize < MINI_STREAM_CUTOFF)
                Chain(miniFat, slot.start, (uint32_t)CeilDiv(slot.nSize, MINI_SECTOR_SIZE));
        return miniFat;
    }

    void Header(unsigned char* h) const
    {
        memset(h, 0, HEADER_SIZE);
        StampFixedHeaderFields(h);
        SetLE32(h + OFS_NUM_FAT_SECTORS, m_nFatSectors);
        SetLE32(h + OFS_FIRST_DIR_SECTOR, m_nDirStart);
        SetLE32(h + OFS_MINI_CUTOFF, MINI_STREAM_CUTOFF);
        SetLE32(h + OFS_FIRST_MINIFAT, m_nMiniFatSectors ? m_nMiniFatStart : ENDOFCHAIN);
        SetLE32(h + OFS_NUM_MINIFAT, m_nMiniFatSectors);
        SetLE32(h + OFS_FIRST_DIFAT, m_nDifatSectors ? m_nDifatStart : ENDOFCHAIN);
        SetLE32(h + OFS_NUM_DIFAT, m_nDifatSectors);
        // The header lists the first 109 FAT sectors and marks the unused slots FREESECT; the rest
        // go in the DIFAT sectors.
        for (int i = 0; i < HEADER_DIFAT_ENTRIES; i++)
            SetLE32(h + OFS_DIFAT + 4 * i, (uint32_t)i < m_nFatSectors ? m_nFatStart + i : FREESECT);
    }

    void Entry(const DirSlot& slot, unsigned char* p) const
    {
        memset(p, 0, DIR_ENTRY_SIZE);
        const std::u16string& name = slot.nType == OBJ_ROOT ? std::u16string(kRootName) : slot.pNode->name;
        const size_t nUnits = std::min<size_t>(name.size(), kMaxNameUnits);
        for (size_t i = 0; i < nUnits; i++)
            SetLE16(p + 2 * i, (uint16_t)name[i]);
        // The length is in bytes and counts the terminator: "Root Entry", 10 units, gives 22.
        SetLE16(p + DIR_OFS_NAME_LENGTH, (uint16_t)(2 * (nUnits + 1)));
        p[DIR_OFS_OBJECT_TYPE] = (unsigned char)slot.nType;
        p[DIR_OFS_COLOR] = (unsigned char)slot.nColour;
        SetLE32(p + DIR_OFS_LEFT, slot.left);
        SetLE32(p + DIR_OFS_RIGHT, slot.right);
        SetLE32(p + DIR_OFS_CHILD, slot.child);
        memcpy(p + DIR_OFS_CLSID, slot.pNode->clsid, sizeof slot.pNode->clsid);
        SetLE32(p + DIR_OFS_STATE_BITS, slot.pNode->nStateBits);
        // Only storages and the root get times.
        if (slot.nType != OBJ_STREAM) {
            SetLE64(p + DIR_OFS_CREATED, slot.pNode->nCreated);
            SetLE64(p + DIR_OFS_MODIFIED, slot.pNode->nModified);
        }
        // Streams and the root get a start and size; the root's describe the mini stream.
        if (slot.nType != OBJ_STORAGE) {
            SetLE32(p + DIR_OFS_START, slot.nSize ? slot.start : ENDOFCHAIN);
            SetLE32(p + DIR_OFS_SIZE, (uint32_t)slot.nSize);
        }
    }

    // Fills the tail of the last directory sector: type zero and no links.
    static void UnusedEntry(unsigned char* p)
    {
        memset(p, 0, DIR_ENTRY_SIZE);
        SetLE32(p + DIR_OFS_LEFT, NOSTREAM);
        SetLE32(p + DIR_OFS_RIGHT, NOSTREAM);
        SetLE32(p + DIR_OFS_CHILD, NOSTREAM);
    }

    std::vector<DirSlot> m_slots;
    uint32_t m_nSectors = 0;       // the sectors laid out so far
    uint32_t m_nMiniSectors = 0;
    uint32_t m_nContainerStart = 0, m_nContainerSectors = 0;
    uint32_t m_nMiniFatStart = 0, m_nMiniFatSectors = 0;
    uint32_t m_nDirStart = 0, m_nDirSectors = 0;
    uint32_t m_nFatStart = 0, m_nFatSectors = 0;
    uint32_t m_nDifatStart = 0, m_nDifatSectors = 0;
};

// Writes what it is given to a file in blocks, and pads to a boundary.
class CBlockWriter {
public:
    explicit CBlockWriter(CFile& out) : m_out(out) { m_buffer.reserve(kBlock); }
    ~CBlockWriter() = default;

    // Fills the buffer and writes each full 64 KiB block. m_nWritten counts bytes taken in, not
    // bytes flushed, so PadTo measures the file's logical position.
    void Put(const unsigned char* p, size_t n)
    {
        while (n > 0) {
            const size_t nHere = std::min(n, kBlock - m_buffer.size());
            m_buffer.insert(m_buffer.end(), p, p + nHere);
            p += nHere;
            n -= nHere;
            m_nWritten += nHere;
            if (m_buffer.size() == kBlock)
                Flush();
        }
    }
    void Zeros(uint64_t n)
    {
        static const unsigned char kZeros[SECTOR_SIZE] = {};
        while (n > 0) {
            const size_t nHere = (size_t)std::min<uint64_t>(n, sizeof kZeros);
            Put(kZeros, nHere);
            n -= nHere;
        }
    }
    // For example, with 700 bytes written and a boundary of 512, it adds (512 - 188) % 512 = 324
    // zeros, reaching 1024; at a boundary it adds none.
    void PadTo(uint64_t nBoundary) { Zeros((nBoundary - m_nWritten % nBoundary) % nBoundary); }
    void PutTable(const std::vector<uint32_t>& table)
    {
        unsigned char entry[4];
        for (uint32_t v : table) {
            SetLE32(entry, v);
            Put(entry, sizeof entry);
        }
    }
    // The destructor does not flush, so the last partial block reaches the file only through this
    // call.
    void Flush()
    {
        if (!m_buffer.empty())
            m_out.Write(m_buffer.data(), (UINT)m_buffer.size());
        m_buffer.clear();
    }

private:
    static const size_t kBlock = 1 << 16;
    CFile& m_out;
    std::vector<unsigned char> m_buffer;
    uint64_t m_nWritten = 0;
};

// A stream's bytes, nSize of them, from its extents; zeros where the
// source ends early.
void PutStream(CByteSource& source, const CompoundNode& node, uint64_t nSize, CBlockWriter& writer)
{
    // nSize caps the total over all extents; once it runs out, later extents add nothing.
    std::vector<unsigned char> buffer(1 << 16);
    for (const SourceExtent& e : node.data) {
        uint64_t nOffset = e.nOffset;
        uint64_t nLeft = std::min(e.nLength, nSize);
        nSize -= nLeft;
        while (nLeft > 0) {
            const size_t nWant = (size_t)std::min<uint64_t>(nLeft, buffer.size());
            const size_t nGot = source.ReadAt(nOffset, buffer.data(), nWant);
            // A short read is filled with zeros so the sizes of the laid-out sectors still hold.
            memset(buffer.data() + nGot, 0, nWant - nGot);
            writer.Put(buffer.data(), nWant);
            nOffset += nWant;
            nLeft -= nWant;
        }
    }
}

// The order of writes must match the layout from PlaceStreams and PlaceStructure: big streams in
// slot order, small ones in slot order, and then the structure. Each part ends on the boundary its
// ids assume.
void CLayout::Write(CByteSource& source, CFile& out)
{
    out.Seek(0, CFile::begin);
    CBlockWriter writer(out);
    unsigned char sector[SECTOR_SIZE];
    // The header is exactly one sector long, so sector 0 starts right after it.
    Header(sector);
    writer.Put(sector, HEADER_SIZE);
    for (const DirSlot& slot : m_slots) {
        if (slot.nType == OBJ_STREAM && slot.nSize >= MINI_STREAM_CUTOFF) {
            PutStream(source, *slot.pNode, slot.nSize, writer);
            writer.PadTo(SECTOR_SIZE);
        }
    }
    for (const DirSlot& slot : m_slots) {
        if (slot.nType == OBJ_STREAM && slot.nSize > 0 && slot.nSize < MINI_STREAM_CUTOFF) {
            PutStream(source, *slot.pNode, slot.nSize, writer);
            // Pads each small stream to a whole mini sector, so the next one starts at the mini
            // sector id it was given.
            writer.PadTo(MINI_SECTOR_SIZE);
        }
    }
    // Ends the mini stream on a sector boundary, where the mini FAT was placed; with no small
    // streams this adds nothing.
    writer.PadTo(SECTOR_SIZE);
    writer.PutTable(MiniFat());
    for (const DirSlot& slot : m_slots) {
        unsigned char entry[DIR_ENTRY_SIZE];
        Entry(slot, entry);
        writer.Put(entry, sizeof entry);
    }
    // Adds unused entries until the directory fills whole sectors, as m_nDirSectors assumes.
    for (size_t i = m_slots.size(); i % DIR_ENTRIES_PER_SECTOR != 0; i++) {
        unsigned char entry[DIR_ENTRY_SIZE];
        UnusedEntry(entry);
        writer.Put(entry, sizeof entry);
    }
    writer.PutTable(Fat());
    // The DIFAT: the FAT sectors after the header's 109, 127 a sector,
    // each sector's last entry the next DIFAT sector.
    for (uint32_t d = 0; d < m_nDifatSectors; d++) {
        // A DIFAT sector has as many entries as a FAT sector; all but the last list FAT sectors.
        std::vector<uint32_t> entries(FAT_ENTRIES_PER_SECTOR, FREESECT);
        for (uint32_t i = 0; i < (uint32_t)DIFAT_ENTRIES_PER_SECTOR; i++) {
            // For example, d = 0 and i = 0 gives FAT ordinal 109, the first one the header cannot
            // hold.
            const uint64_t nOrdinal = HEADER_DIFAT_ENTRIES + (uint64_t)d * DIFAT_ENTRIES_PER_SECTOR + i;
            if (nOrdinal < m_nFatSectors)
                entries[i] = m_nFatStart + (uint32_t)nOrdinal;
        }
        entries[DIFAT_ENTRIES_PER_SECTOR] = d + 1 < m_nDifatSectors ? m_nDifatStart + d + 1 : ENDOFCHAIN;
        writer.PutTable(entries);
    }
    writer.Flush();
}

}  // namespace

bool NameLess(const std::u16string& a, const std::u16string& b)
{
    // Length decides first, so "B" sorts before "AA"; names equal but for case compare as not
    // less.
    if (a.size() != b.size())
        return a.size() < b.size();
    for (size_t i = 0; i < a.size(); i++) {
        const char16_t ca = UpperUnit(a[i]), cb = UpperUnit(b[i]);
        if (ca != cb)
            return ca < cb;
    }
    return false;
}

void WriteCompoundFile(CByteSource& source, const CompoundNode& root, CFile& out)
{
    // The whole layout is computed before the first byte is written.
    CLayout layout(root);
    layout.Write(source, out);
}

}  // namespace cfb
