/*
 * Parses a compound file held in memory and collects every stream its directory tree reaches into
 * a CfbReadResult, turning each inconsistency into an error string instead of a crash. CCfbReader
 * checks the header and builds the FAT from the header's list and the DIFAT sectors. It then reads
 * the directory entries along their FAT chain, loads the mini FAT and the root's mini stream, and
 * walks the tree under the root. Every chain goes through Chain, which bounds its length by the
 * table it follows, and every file sector number goes through SectorOffset, which rejects numbers
 * past the file's end.
 */
#include "CfbReader.h"

#include <cstdint>
#include <cstring>
#include <set>
#include <stdexcept>

namespace {

// Ends a chain in Chain; an Entry's start defaults to it.
const uint32_t ENDOFCHAIN = 0xFFFFFFFEu;
// Marks an absent sibling or child; Walk returns on it.
const uint32_t NOSTREAM = 0xFFFFFFFFu;

// Thrown for every inconsistency; ReadCompoundFile catches it as std::exception.
struct CReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class CCfbReader {
public:
    // Keeps a reference to the bytes, not a copy, so they must outlive the reader;
    // ReadCompoundFile uses the reader within one expression.
    explicit CCfbReader(const std::vector<unsigned char>& bytes) : m_bytes(bytes) {}

    void Read(CfbReadResult& result)
    {
        if (m_bytes.size() < 512)
            throw CReadError("shorter than a header");
        static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
        if (memcmp(m_bytes.data(), kSignature, 8) != 0)
            throw CReadError("no signature");
        // The error message names what these four fields must show; later code hard-codes 512-byte
        // sectors and 64-byte mini sectors.
        if (U16(0x1A) != 3 || U16(0x1C) != 0xFFFE || U16(0x1E) != 9 || U16(0x20) != 6)
            throw CReadError("not a version-3 header with 512-byte sectors");
        // Sectors after the header, rounding a partial last one up: a 1,512-byte file gives (1000
        // + 511) / 512 = 2, the second holding only 488 bytes.
        m_nSectors = (uint32_t)((m_bytes.size() - 512 + 511) / 512);
        m_nCutoff = U32(0x38);
        // The FAT comes first because every other chain, the directory's included, is followed
        // through it.
        ReadFat();
        ReadDirectory();
        m_miniFat = ChainEntries(U32(0x3C));
        const Entry& root = m_entries.at(0);
        if (root.type != 5)
            throw CReadError("directory entry 0 is not the root");
        // The root's start and size describe the mini stream, which ReadMini slices into 64-byte
        // mini sectors.
        m_miniStream = ReadChain(root.start, root.size);
        std::set<uint32_t> seen;
        // The root itself is not visited; seen rejects an entry reached twice, so a cyclic tree
        // ends in an error.
        Walk(root.child, seen, result);
    }

private:
    struct Entry {
        std::string name;
        int type = 0;
        uint32_t left = NOSTREAM, right = NOSTREAM, child = NOSTREAM, start = ENDOFCHAIN, size = 0;
    };

    uint32_t U16(size_t off) const { return m_bytes[off] | (m_bytes[off + 1] << 8); }
    uint32_t U32(size_t off) const
    {
        return (uint32_t)m_bytes[off] | ((uint32_t)m_bytes[off + 1] << 8) |
               ((uint32_t)m_bytes[off + 2] << 16) | ((uint32_t)m_bytes[off + 3] << 24);
    }
    size_t SectorOffset(uint32_t s) const
    {
        // Sector s lies at (s + 1) * 512 because the header takes the first 512 bytes; the FAT's
        // special values are all past m_nSectors and are rejected here.
        if (s >= m_nSectors)
            throw CReadError("sector number " + std::to_string(s) + " outside the file");
        return ((size_t)s + 1) * 512;
    }
    uint32_t SectorWord(uint32_t s, int i) const
    {
        size_t off = SectorOffset(s) + 4 * i;
        // The last sector may be partial, so a word can still run past the end.
        if (off + 4 > m_bytes.size())
            throw CReadError("sector cut short by the end of the file");
        return U32(off);
    }

    void ReadFat()
    {
        uint32_t nFat = U32(0x2C);
        if (nFat > m_nSectors)
            throw CReadError("more FAT sectors than sectors");
        std::vector<uint32_t> fatSectors;
        // The header holds at most 109 FAT sector numbers, from offset 0x4C.
        for (uint32_t j = 0; j < nFat && j < 109; j++)
            fatSectors.push_back(U32(0x4C + 4 * j));
        uint32_t d = U32(0x44);
        // Further numbers come from DIFAT sectors, 127 each, the 128th word naming the next. With
        // 200 FAT sectors, 109 come from the header and 91 from the first DIFAT sector.
        for (uint32_t k = 0; k < U32(0x48) && fatSectors.size() < nFat; k++) {
            for (int e = 0; e < 127 && fatSectors.size() < nFat; e++)
                fatSectors.push_back(SectorWord(d, e));
            d = SectorWord(d, 127);
        }
        if (fatSectors.size() < nFat)
            throw CReadError("the DIFAT lists fewer FAT sectors than counted");
        for (uint32_t s : fatSectors) {
            for (int e = 0; e < 128; e++)
                m_fat.push_back(SectorWord(s, e));
        }
    }

    // The sector numbers of a chain, bounded so that a loop cannot run away.
    std::vector<uint32_t> Chain(const std::vector<uint32_t>& table, uint32_t start, size_t limit) const
    {
        std::vector<uint32_t> secs;
        // The next sector is looked up only after the current one has passed the checks;
        // ENDOFCHAIN ends the loop before any check.
        for (uint32_t s = start; s != ENDOFCHAIN; s = table[s]) {
            if (s >= table.size() || secs.size() >= limit)
                throw CReadError("broken chain at " + std::to_string(s));
            secs.push_back(s);
        }
        return secs;
    }

    std::vector<unsigned char> ReadChain(uint32_t start, uint32_t size) const
    {
        std::vector<unsigned char> out;
        for (uint32_t s : Chain(m_fat, start, m_nSectors)) {
            size_t off = SectorOffset(s);
            // A partial last sector adds only the bytes the file has.
            size_t len = std::min<size_t>(512, m_bytes.size() - off);
            out.insert(out.end(), m_bytes.begin() + off, m_bytes.begin() + off + len);
        }
        if (out.size() < size)
            throw CReadError("chain shorter than its stream");
        // The chain may hold more than the stream; the rest is cut off.
        out.resize(size);
        return out;
    }

    std::vector<uint32_t> ChainEntries(uint32_t start) const
    {
        std::vector<uint32_t> table;
        // Without a mini FAT the table is empty, so any mini chain then fails in Chain.
        if (start == ENDOFCHAIN)
            return table;
        for (uint32_t s : Chain(m_fat, start, m_nSectors)) {
            for (int e = 0; e < 128; e++)
                table.push_back(SectorWord(s, e));
        }
        return table;
    }

    void ReadDirectory()
    {
        for (uint32_t s : Chain(m_fat, U32(0x30), m_nSectors)) {
            for (int k = 0; k < 4; k++) {
                size_t off = SectorOffset(s) + 128 * k;
                if (off + 128 > m_bytes.size())
                    throw CReadError("directory cut short");
                Entry e;
                uint32_t len = U16(off + 0x40);
                if (len > 64 || len % 2)
                    throw CReadError("bad name length");
                // Keeps the low byte of each two-byte character and drops the terminator: a length
                // of 22 gives 10 characters.
                for (uint32_t i = 0; i + 2 < len; i += 2)
                    e.name += (char)m_bytes[off + i];
                e.type = m_bytes[off + 0x42];
                e.left = U32(off + 0x44);
                e.right = U32(off + 0x48);
                e.child = U32(off + 0x4C);
                e.start = U32(off + 0x74);
                e.size = U32(off + 0x78);
                m_entries.push_back(e);
            }
        }
        if (m_entries.empty())
            throw CReadError("no directory");
    }

    std::vector<unsigned char> ReadMini(uint32_t start, uint32_t size) const
    {
        std::vector<unsigned char> out;
        // Mini chains are bounded by the mini FAT's size.
        for (uint32_t ms : Chain(m_miniFat, start, m_miniFat.size())) {
            size_t off = (size_t)ms * 64;
            if (off + 64 > m_miniStream.size())
                throw CReadError("mini sector outside the mini stream");
            out.insert(out.end(), m_miniStream.begin() + off, m_miniStream.begin() + off + 64);
        }
        if (out.size() < size)
            throw CReadError("mini chain shorter than its stream");
        out.resize(size);
        return out;
    }

    void Walk(uint32_t id, std::set<uint32_t>& seen, CfbReadResult& result)
    {
        if (id == NOSTREAM)
            return;
        if (id >= m_entries.size() || !seen.insert(id).second)
            throw CReadError("bad directory tree");
        const Entry& e = m_entries[id];
        // Type 2 entries are streams; type 1 entries are accepted but their children are not
        // visited; any other type is an error.
        if (e.type == 2) {
            // Empty streams need no chain; ones below the cutoff come from the mini stream. A
            // later entry with the same name replaces an earlier one.
            result.streams[e.name] = e.size == 0 ? std::vector<unsigned char>()
                                     : e.size < m_nCutoff ? ReadMini(e.start, e.size)
                                                          : ReadChain(e.start, e.size);
        } else if (e.type != 1) {
            throw CReadError("tree reaches an entry of type " + std::to_string(e.type));
        }
        Walk(e.left, seen, result);
        Walk(e.right, seen, result);
    }

    const std::vector<unsigned char>& m_bytes;
    uint32_t m_nSectors = 0;
    uint32_t m_nCutoff = 4096;
    std::vector<uint32_t> m_fat, m_miniFat;
    std::vector<Entry> m_entries;
    std::vector<unsigned char> m_miniStream;
};

}  // namespace

CfbReadResult ReadCompoundFile(const std::vector<unsigned char>& bytes)
{
    CfbReadResult result;
    try {
        CCfbReader(bytes).Read(result);
        // bOk is set only when Read returns; on any exception the streams read so far are dropped.
        result.bOk = true;
    } catch (const std::exception& e) {
        result.strError = e.what();
        result.streams.clear();
    }
    return result;
}
