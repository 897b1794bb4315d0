/*
 * Simulates a document saved several times into one file and records what each save wrote.
 * CSavedFile keeps the sectors and the last save's FAT, streams, mini stream, mini FAT and FAT
 * page places between calls to Save. Each Save resets m_taken, places the large streams, and packs
 * small ones into a new mini stream and mini FAT. It then writes a fresh directory and settles the
 * FAT by moving only pages whose entries changed. Last it builds a header that is kept in the
 * record, not in the sectors. WriteSaves runs the saves in order and puts the last header in front
 * of the sectors.
 */
#include "CfbSaveHistory.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

namespace cfbtest {
namespace {

const uint32_t FREESECT = 0xFFFFFFFFu;
const uint32_t ENDOFCHAIN = 0xFFFFFFFEu;
const uint32_t FATSECT = 0xFFFFFFFDu;
// A FAT sector of kSector bytes holds kEntriesPerSector four-byte entries; the header lists at
// most kHeaderDifat FAT sectors.
const size_t kSector = 512;
const size_t kMiniSector = 64;
const size_t kCutoff = 4096;
const size_t kEntriesPerSector = 128;
const size_t kHeaderDifat = 109;

typedef std::vector<unsigned char> Bytes;
typedef std::array<uint32_t, kEntriesPerSector> FatPage;

// Rounds up: CeilDiv(4097, 512) = (4097 + 511) / 512 = 9.
size_t CeilDiv(size_t a, size_t b)
{
    return (a + b - 1) / b;
}

// Little-endian, as the reader's U32 expects.
void Put32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (unsigned char)(v >> (8 * i));
}

// The file between saves: its sectors, and what the last save left.
class CSavedFile {
public:
    explicit CSavedFile(CfbPlacement placement) : m_placement(placement) {}

    void Save(const CfbSave& save, CfbSavedFile& out);
    Bytes Bytes_() const;

private:
    // count sectors the save before left free and this save has not taken.
    std::vector<uint32_t> Allocate(size_t count);
    void Keep(const std::vector<uint32_t>& chain);
    // Writes data over the chain's sectors, the last one padded with zeros.
    void WriteChain(const std::vector<uint32_t>& chain, const Bytes& data);
    // The chain holding data: the one of the save before when its data is
    // the same, else new sectors.
    std::vector<uint32_t> Place(const Bytes& data, const Bytes& before, const std::vector<uint32_t>& chainBefore);

    CfbPlacement m_placement;
    // Entry i is file sector i; Bytes_ puts them after a 512-byte header slot.
    std::vector<std::array<unsigned char, kSector>> m_sectors;
    std::vector<uint32_t> m_fatBefore;   // the last save's FAT, one entry per sector of the file
    std::vector<bool> m_taken;           // sectors this save writes or keeps

    // What the last save wrote.
    struct Stream {
        Bytes data;
        std::vector<uint32_t> chain;
    };
    std::map<std::string, Stream> m_streams;   // the large ones
    Stream m_miniStream, m_miniFat;
    // FAT sector numbers by ordinal and the 128 entries each held; the next save compares its FAT
    // against them to decide which pages stay.
    std::vector<uint32_t> m_fatPages;
    std::vector<FatPage> m_fatPageEntries;
};

std::vector<uint32_t> CSavedFile::Allocate(size_t count)
{
    std::vector<uint32_t> chain;
    // Takes only sectors free in the last save's FAT and not yet taken by this save, lowest first,
    // so nothing the last save's FAT still describes is overwritten.
    if (m_placement == CfbPlacement::LowestFree) {
        for (uint32_t s = 0; s < m_sectors.size() && chain.size() < count; s++)
            if (!m_taken[s] && m_fatBefore[s] == FREESECT)
                chain.push_back(s);
    }
    // Any shortfall, and every sector under AtTheEnd, is appended, growing the three per-sector
    // vectors together so their sizes stay equal.
    while (chain.size() < count) {
        chain.push_back((uint32_t)m_sectors.size());
        m_sectors.push_back({});
        m_fatBefore.push_back(FREESECT);
        m_taken.push_back(false);
    }
    // Marked taken so a later Allocate in the same save cannot hand them out again.
    Keep(chain);
    return chain;
}

void CSavedFile::Keep(const std::vector<uint32_t>& chain)
{
    for (uint32_t s : chain)
        m_taken[s] = true;
}

void CSavedFile::WriteChain(const std::vector<uint32_t>& chain, const Bytes& data)
{
    for (size_t i = 0; i < chain.size(); i++) {
        std::array<unsigned char, kSector>& sector = m_sectors[chain[i]];
        // Zeroing first pads the last sector: 600 bytes over two sectors leave bytes 88 to 511 of
        // the second at zero.
        sector.fill(0);
        const size_t from = i * kSector;
        if (from < data.size())
            memcpy(sector.data(), data.data() + from, std::min(kSector, data.size() - from));
    }
}

std::vector<uint32_t> CSavedFile::Place(const Bytes& data, const Bytes& before, const std::vector<uint32_t>& chainBefore)
{
    // Empty data gets no sectors; Save turns an empty chain into ENDOFCHAIN in the directory and
    // header.
    if (data.empty())
        return {};
    // Unchanged data keeps its sectors from the save before, which are taken again rather than
    // freed.
    if (data == before && !chainBefore.empty()) {
        Keep(chainBefore);
        return chainBefore;
    }
    // Changed data gets fresh sectors, so the last save's copy stays intact.
    const std::vector<uint32_t> chain = Allocate(CeilDiv(data.size(), kSector));
    WriteChain(chain, data);
    return chain;
}

void CSavedFile::Save(const CfbSave& save, CfbSavedFile& out)
{
    // Nothing is taken at the start of a save; sectors become taken as they are kept or allocated.
    m_taken.assign(m_sectors.size(), false);
    CfbSavedFile::Save record;
    std::vector<std::vector<uint32_t>> chains;

    // The large streams, and the small ones laid one after the other in
    // the mini stream, each from a mini sector of its own.
    std::map<std::string, Stream> streams;
    std::vector<CfbDirItem> items;
    Bytes miniStream;
    std::vector<uint32_t> miniFat;
    for (const CfbStream& s : save.streams) {
        record.streams[s.strName] = s.data;
        // Streams of kCutoff bytes or more get sectors of their own; their chain is never empty,
        // so front() is valid.
        if (s.data.size() >= kCutoff) {
            auto before = m_streams.find(s.strName);
            const Stream empty;
            const Stream& old = before != m_streams.end() ? before->second : empty;
            Stream placed = {s.data, Place(s.data, old.data, old.chain)};
            items.push_back({s.strName, placed.chain.front(), (uint32_t)s.data.size()});
            chains.push_back(placed.chain);
            record.streamSectors[s.strName] = placed.chain;
            streams[s.strName] = placed;
            continue;
        }
        if (s.data.empty()) {
            items.push_back({s.strName, ENDOFCHAIN, 0});
            continue;
        }
        // The mini stream stays a multiple of 64 bytes, so each stream starts on its own mini
        // sector: a 100-byte first stream gets mini sectors 0 and 1, chained 0, 1, ENDOFCHAIN, and
        // pads the mini stream to 128 bytes.
        const uint32_t first = (uint32_t)(miniStream.size() / kMiniSector);
        const size_t count = CeilDiv(s.data.size(), kMiniSector);
        for (size_t m = 0; m < count; m++)
            miniFat.push_back(m + 1 < count ? first + (uint32_t)m + 1 : ENDOFCHAIN);
        miniStream.insert(miniStream.end(), s.data.begin(), s.data.end());
        miniStream.resize(miniFat.size() * kMiniSector, 0);
        items.push_back({s.strName, first, (uint32_t)s.data.size()});
    }
    // Fills the last mini FAT sector with FREESECT; with no small streams the mini FAT stays empty
    // and gets no sectors.
    miniFat.resize(CeilDiv(miniFat.size(), kEntriesPerSector) * kEntriesPerSector, FREESECT);
    Bytes miniFatBytes(miniFat.size() * 4);
    for (size_t i = 0; i < miniFat.size(); i++)
        Put32(&miniFatBytes[4 * i], miniFat[i]);
    const Stream newMiniStream = {miniStream, Place(miniStream, m_miniStream.data, m_miniStream.chain)};
    const Stream newMiniFat = {miniFatBytes, Place(miniFatBytes, m_miniFat.data, m_miniFat.chain)};
    chains.push_back(newMiniStream.chain);
    chains.push_back(newMiniFat.chain);

    // The directory, always anew: the root's time changes at every save.
    const Bytes directory =
        CfbDirectoryBytes(items, newMiniStream.chain.empty() ? ENDOFCHAIN : newMiniStream.chain.front(),
                          (uint32_t)miniStream.size(), -1, save.nRootModified);
    // CfbDirectoryBytes returns whole sectors, so the division is exact.
    const std::vector<uint32_t> dirChain = Allocate(directory.size() / kSector);
    WriteChain(dirChain, directory);
    chains.push_back(dirChain);

    // The FAT: a sector whose entries are the same as the last save's stays
    // where it is; one whose entries changed moves to a free sector, which
    // changes the entries of the sectors that describe the old place and
    // the new, until every sector holds still.
    std::vector<uint32_t> pages;
    std::vector<bool> moved;
    std::vector<uint32_t> fat;
    for (;;) {
        // One FAT page per 128 sectors; more than 109 pages could not all be listed in the header.
        const size_t nFat = CeilDiv(m_sectors.size(), kEntriesPerSector);
        if (nFat > kHeaderDifat)
            throw std::invalid_argument("the saves need a DIFAT sector");
        while (pages.size() < nFat) {
            const size_t k = pages.size();
            // Pages the last save had keep their sectors at first; new pages are allocated and
            // count as moved.
            const bool bKept = k < m_fatPages.size();
            pages.push_back(bKept ? m_fatPages[k] : Allocate(1).front());
            moved.push_back(!bKept);
            if (bKept)
                m_taken[pages.back()] = true;
        }
        // Allocating a page can push the sector count from 128 to 129, which needs a second page,
        // so the loop goes round to add it.
        if (CeilDiv(m_sectors.size(), kEntriesPerSector) != nFat)
            continue;   // the new FAT sectors made the file need one more
        // Rebuilt from this save's chains only, so every sector the save neither kept nor wrote,
        // old FAT pages included, reads FREESECT.
        fat.assign(nFat * kEntriesPerSector, FREESECT);
        for (const std::vector<uint32_t>& chain : chains)
            for (size_t i = 0; i < chain.size(); i++)
                fat[chain[i]] = i + 1 < chain.size() ? chain[i + 1] : ENDOFCHAIN;
        for (uint32_t p : pages)
            fat[p] = FATSECT;
        bool bChanged = false;
        // At most one page moves per pass, since a move changes the entries for its old and new
        // sectors; only pages the last save had are compared, so m_fatPageEntries[k] exists.
        for (size_t k = 0; k < nFat && !bChanged; k++) {
            if (moved[k] || std::equal(m_fatPageEntries[k].begin(), m_fatPageEntries[k].end(),
                                       fat.begin() + (long)(k * kEntriesPerSector)))
                continue;
            moved[k] = true;
            pages[k] = Allocate(1).front();
            bChanged = true;
        }
        if (!bChanged)
            break;
    }
    // Keeps each page's entries for the next save's comparison and writes them into the page's
    // sector.
    m_fatPageEntries.assign(pages.size(), FatPage());
    for (size_t k = 0; k < pages.size(); k++) {
        std::copy(fat.begin() + (long)(k * kEntriesPerSector), fat.begin() + (long)((k + 1) * kEntriesPerSector),
                  m_fatPageEntries[k].begin());
        for (size_t e = 0; e < kEntriesPerSector; e++)
            Put32(m_sectors[pages[k]].data() + 4 * e, m_fatPageEntries[k][e]);
    }

    // The header, written last.
    Bytes& h = record.header;
    // The header goes into the record, not into m_sectors; WriteSaves puts the last one in front.
    h.assign(kSector, 0);
    static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    memcpy(h.data(), kSignature, sizeof kSignature);
    h[0x18] = 0x3E;
    h[0x1A] = 0x03;
    h[0x1C] = 0xFE;
    h[0x1D] = 0xFF;
    h[0x1E] = 0x09;
    h[0x20] = 0x06;
    Put32(&h[0x2C], (uint32_t)pages.size());
    Put32(&h[0x30], dirChain.front());
    Put32(&h[0x38], (uint32_t)kCutoff);
    Put32(&h[0x3C], newMiniFat.chain.empty() ? ENDOFCHAIN : newMiniFat.chain.front());
    Put32(&h[0x40], (uint32_t)newMiniFat.chain.size());
    // The page limit above keeps every FAT sector in the header's list, so there is no DIFAT chain
    // and its count at 0x48 stays 0.
    Put32(&h[0x44], ENDOFCHAIN);
    for (size_t j = 0; j < kHeaderDifat; j++)
        Put32(&h[0x4C + 4 * j], j < pages.size() ? pages[j] : FREESECT);

    record.fatSectors = pages;
    record.directorySectors = dirChain;
    record.miniFatSectors = newMiniFat.chain;
    out.saves.push_back(record);

    // The FAT covers whole pages; only the entries for existing sectors are kept, matching the
    // sizes Allocate indexes.
    m_fatBefore.assign(fat.begin(), fat.begin() + (long)m_sectors.size());
    m_streams = streams;
    m_miniStream = newMiniStream;
    m_miniFat = newMiniFat;
    m_fatPages = pages;
}

Bytes CSavedFile::Bytes_() const
{
    Bytes b;
    b.reserve((m_sectors.size() + 1) * kSector);
    // A zeroed slot stands before sector 0 for the header.
    b.resize(kSector, 0);
    for (const std::array<unsigned char, kSector>& s : m_sectors)
        b.insert(b.end(), s.begin(), s.end());
    return b;
}

}  // namespace

CfbSavedFile WriteSaves(const std::vector<CfbSave>& saves, CfbPlacement placement)
{
    CfbSavedFile out;
    CSavedFile file(placement);
    for (const CfbSave& save : saves)
        file.Save(save, out);
    out.bytes = file.Bytes_();
    // Replaces that slot with the last save's header.
    std::copy(out.Latest().header.begin(), out.Latest().header.end(), out.bytes.begin());
    return out;
}

uint64_t SaveTime(int nSave)
{
    const uint64_t kMarch2024 = 133537248000000000ull;   // 2024-03-01 00:00 UTC, in 100 ns since 1601
    const uint64_t kTenMinutes = 10ull * 60 * 10000000;
    // Each save is ten minutes after the one before: save 2 is twenty minutes after save 0.
    return kMarch2024 + (uint64_t)nSave * kTenMinutes;
}

}  // namespace cfbtest
