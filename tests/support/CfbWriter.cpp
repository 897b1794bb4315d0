// Lays out and writes a version-3 compound file after the published
// layout: header, FAT with DIFAT sectors past 109 FAT sectors, mini FAT
// and mini stream for small streams, directory as a red-black tree; then,
// as the layout asks, older copies of FAT sectors and of the directory's
// first sector in free sectors.
#include "CfbWriter.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace cfbtest {
namespace {

const uint32_t FREESECT = 0xFFFFFFFFu;
const uint32_t ENDOFCHAIN = 0xFFFFFFFEu;
const uint32_t FATSECT = 0xFFFFFFFDu;
const uint32_t DIFSECT = 0xFFFFFFFCu;
const uint32_t NOSTREAM = 0xFFFFFFFFu;
const uint32_t MINI_CUTOFF = 4096;
const uint32_t HEADER_DIFAT = 109;

uint32_t CeilDiv(uint64_t a, uint64_t b)
{
    return (uint32_t)((a + b - 1) / b);
}

void Put16(std::vector<unsigned char>& b, size_t off, uint32_t v)
{
    b[off] = (unsigned char)v;
    b[off + 1] = (unsigned char)(v >> 8);
}

void Put32(std::vector<unsigned char>& b, size_t off, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[off + i] = (unsigned char)(v >> (8 * i));
}

size_t SectorOffset(uint32_t s)
{
    return ((size_t)s + 1) * 512;
}

// Directory order: shorter names first, then by upper-cased characters.
bool NameLess(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return a.size() < b.size();
    for (size_t i = 0; i < a.size(); i++) {
        int ca = toupper((unsigned char)a[i]), cb = toupper((unsigned char)b[i]);
        if (ca != cb)
            return ca < cb;
    }
    return false;
}

struct DirNode {
    uint32_t left = NOSTREAM, right = NOSTREAM;
    int depth = 0;
};

// A tree of the sorted ids split at the middle: leaves sit on the last two
// levels, so colouring the last level red (when it is not full) and every
// other node black gives a valid red-black tree.
uint32_t BuildTree(const std::vector<uint32_t>& sorted, int lo, int hi, int depth,
                   std::vector<DirNode>& nodes, int& maxDepth)
{
    if (lo > hi)
        return NOSTREAM;
    int mid = (lo + hi) / 2;
    uint32_t id = sorted[mid];
    nodes[id].depth = depth;
    maxDepth = std::max(maxDepth, depth);
    nodes[id].left = BuildTree(sorted, lo, mid - 1, depth + 1, nodes, maxDepth);
    nodes[id].right = BuildTree(sorted, mid + 1, hi, depth + 1, nodes, maxDepth);
    return id;
}

// nNameLength -1: the name's length with its terminating zero.
void WriteDirEntry(std::vector<unsigned char>& b, size_t off, const std::string& name, int type,
                   int colour, uint32_t left, uint32_t right, uint32_t child, uint32_t start,
                   uint32_t size, int nNameLength = -1)
{
    if (name.size() > 31)
        throw std::invalid_argument("compound-file names hold at most 31 characters");
    for (size_t i = 0; i < name.size(); i++)
        Put16(b, off + 2 * i, (unsigned char)name[i]);
    if (nNameLength < 0)
        nNameLength = name.empty() ? 0 : (int)(name.size() + 1) * 2;
    Put16(b, off + 0x40, (uint32_t)nNameLength);
    b[off + 0x42] = (unsigned char)type;
    b[off + 0x43] = (unsigned char)colour;
    Put32(b, off + 0x44, left);
    Put32(b, off + 0x48, right);
    Put32(b, off + 0x4C, child);
    Put32(b, off + 0x74, start);
    Put32(b, off + 0x78, size);   // the high half of the size stays 0 in version 3
}

}  // namespace

std::vector<unsigned char> CfbDirectoryBytes(const std::vector<CfbDirItem>& items, uint32_t nRootStart,
                                             uint32_t nRootSize, int nRootNameLength, uint64_t nRootModified)
{
    const uint32_t n = (uint32_t)items.size();
    std::vector<unsigned char> b((size_t)CeilDiv(n + 1, 4) * 512, 0);
    std::vector<uint32_t> sorted;
    for (uint32_t i = 1; i <= n; i++)
        sorted.push_back(i);
    std::sort(sorted.begin(), sorted.end(), [&items](uint32_t a, uint32_t b2) {
        return NameLess(items[a - 1].strName, items[b2 - 1].strName);
    });
    std::vector<DirNode> nodes(n + 1);
    int maxDepth = 0;
    uint32_t top = BuildTree(sorted, 0, (int)n - 1, 0, nodes, maxDepth);
    bool bFull = n + 1 == (1u << (maxDepth + 1));
    WriteDirEntry(b, 0, "Root Entry", 5, 1, NOSTREAM, NOSTREAM, top, nRootStart, nRootSize, nRootNameLength);
    Put32(b, 0x6C, (uint32_t)nRootModified);
    Put32(b, 0x70, (uint32_t)(nRootModified >> 32));
    for (uint32_t id = 1; id <= n; id++) {
        int colour = (!bFull && nodes[id].depth == maxDepth) ? 0 : 1;
        WriteDirEntry(b, (size_t)id * 128, items[id - 1].strName, 2, colour, nodes[id].left, nodes[id].right,
                      NOSTREAM, items[id - 1].nStart, items[id - 1].nSize);
    }
    for (uint32_t id = n + 1; id < b.size() / 128; id++)
        WriteDirEntry(b, (size_t)id * 128, "", 0, 0, NOSTREAM, NOSTREAM, NOSTREAM, 0, 0);
    return b;
}

namespace {

// xorshift: the same shuffle on every machine for a seed.
class CShuffleRandom {
public:
    explicit CShuffleRandom(uint32_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t Below(uint32_t n)
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return (uint32_t)(m_state >> 16) % n;
    }

private:
    uint64_t m_state;
};

// Every sector number of the lists moves to another place among them.
void Shuffle(const std::vector<std::vector<uint32_t>*>& lists, uint32_t seed, uint32_t nTotal)
{
    std::vector<uint32_t> from;
    for (const std::vector<uint32_t>* list : lists)
        from.insert(from.end(), list->begin(), list->end());
    std::sort(from.begin(), from.end());
    std::vector<uint32_t> to = from;
    CShuffleRandom r(seed);
    for (size_t i = to.size(); i > 1; i--)
        std::swap(to[i - 1], to[r.Below((uint32_t)i)]);
    std::vector<uint32_t> moved(nTotal);
    for (size_t i = 0; i < from.size(); i++)
        moved[from[i]] = to[i];
    for (std::vector<uint32_t>* list : lists)
        for (uint32_t& s : *list)
            s = moved[s];
}

void PutSector(std::vector<unsigned char>& b, uint32_t s, const unsigned char* p)
{
    memcpy(&b[SectorOffset(s)], p, 512);
}

}  // namespace

CfbImage WriteCompoundFile(const std::vector<CfbStream>& streams, const CfbLayout& layout)
{
    const uint32_t nStreams = (uint32_t)streams.size();
    const uint32_t nSpare = layout.bSpareSectors ? 1 : 0;
    const int nRootNameLength = layout.bRootNameUnterminated ? 20 : -1;

    // Sizes of the parts.
    std::vector<uint32_t> miniStart(nStreams, ENDOFCHAIN);
    std::vector<uint32_t> dataSectors(nStreams, 0);   // large streams: sectors the size needs
    uint32_t nMiniSectors = 0, nStreamSectors = 0;
    for (uint32_t i = 0; i < nStreams; i++) {
        uint64_t size = streams[i].data.size();
        if (size == 0)
            continue;
        if (size < MINI_CUTOFF) {
            miniStart[i] = nMiniSectors;
            nMiniSectors += CeilDiv(size, 64);
        } else {
            dataSectors[i] = CeilDiv(size, 512);
            nStreamSectors += dataSectors[i] + nSpare;
        }
    }
    const uint32_t nMiniStreamBytes = nMiniSectors * 64;
    const uint32_t nMiniStreamDataSectors = CeilDiv(nMiniStreamBytes, 512);
    const uint32_t nMiniStreamSectors = nMiniStreamDataSectors ? nMiniStreamDataSectors + nSpare : 0;
    const uint32_t nMiniFatSectors = CeilDiv(nMiniSectors, 128);
    const uint32_t nDirSectors = CeilDiv(nStreams + 1, 4);
    const uint32_t nFree = layout.nStaleFatSectors + (layout.bStaleRoot ? 1 : 0) + (layout.bEarlyEmptyRoot ? 1 : 0);
    const uint32_t nFixed = nStreamSectors + nMiniStreamSectors + nMiniFatSectors + nDirSectors + nFree;

    // The FAT describes every sector, its own and the DIFAT's included.
    uint32_t nFat = 0, nDifat = 0;
    for (;;) {
        uint32_t total = nFixed + nFat + nDifat;
        uint32_t f = CeilDiv(total, 128);
        uint32_t d = f > HEADER_DIFAT ? CeilDiv(f - HEADER_DIFAT, 127) : 0;
        if (f == nFat && d == nDifat)
            break;
        nFat = f;
        nDifat = d;
    }
    const uint32_t nTotal = nFixed + nFat + nDifat;

    // Place the parts in the order asked for; parts left out go last, the
    // free sectors first.
    std::vector<CfbRegion> order = layout.order;
    if (std::find(order.begin(), order.end(), CfbRegion::Free) == order.end())
        order.insert(order.begin(), CfbRegion::Free);
    for (CfbRegion r : {CfbRegion::Streams, CfbRegion::MiniStream, CfbRegion::Fat, CfbRegion::Difat,
                        CfbRegion::MiniFat, CfbRegion::Directory}) {
        if (std::find(order.begin(), order.end(), r) == order.end())
            order.push_back(r);
    }
    CfbImage img;
    std::vector<uint32_t> streamStart(nStreams, ENDOFCHAIN);
    std::vector<std::vector<uint32_t>>& streamSectors = img.streamSectors;
    streamSectors.assign(nStreams, {});
    std::vector<uint32_t> freeSectors;
    uint32_t next = 0;
    auto Take = [&next](uint32_t count, std::vector<uint32_t>& into) {
        for (uint32_t i = 0; i < count; i++)
            into.push_back(next++);
    };
    for (CfbRegion r : order) {
        switch (r) {
        case CfbRegion::Streams:
            for (uint32_t i = 0; i < nStreams; i++) {
                if (dataSectors[i])
                    Take(dataSectors[i] + nSpare, streamSectors[i]);
            }
            break;
        case CfbRegion::MiniStream: Take(nMiniStreamSectors, img.miniStreamSectors); break;
        case CfbRegion::Fat: Take(nFat, img.fatSectors); break;
        case CfbRegion::Difat: Take(nDifat, img.difatSectors); break;
        case CfbRegion::MiniFat: Take(nMiniFatSectors, img.miniFatSectors); break;
        case CfbRegion::Directory: Take(nDirSectors, img.directorySectors); break;
        case CfbRegion::Free: Take(nFree, freeSectors); break;
        }
    }

    if (layout.nShuffleSeed) {
        std::vector<std::vector<uint32_t>*> lists = {&img.miniStreamSectors, &img.miniFatSectors,
                                                     &img.directorySectors};
        for (std::vector<uint32_t>& secs : streamSectors)
            lists.push_back(&secs);
        if (layout.bShuffleFatAndDifat) {
            lists.push_back(&img.fatSectors);
            lists.push_back(&img.difatSectors);
        }
        Shuffle(lists, layout.nShuffleSeed, nTotal);
    }

    // The free sectors hold the FAT copies, then the stale root, then the
    // early root, which trades places with whatever sector 1 holds.
    const uint32_t nStaleRootAt = layout.nStaleFatSectors;
    const uint32_t nEarlyRootAt = nStaleRootAt + (layout.bStaleRoot ? 1 : 0);
    if (layout.bEarlyEmptyRoot && freeSectors[nEarlyRootAt] != 1) {
        const uint32_t early = freeSectors[nEarlyRootAt];
        std::vector<std::vector<uint32_t>*> lists = {&img.miniStreamSectors, &img.miniFatSectors,
                                                     &img.directorySectors, &img.fatSectors,
                                                     &img.difatSectors, &freeSectors};
        for (std::vector<uint32_t>& secs : streamSectors)
            lists.push_back(&secs);
        for (std::vector<uint32_t>* list : lists)
            std::replace(list->begin(), list->end(), 1u, early);
        freeSectors[nEarlyRootAt] = 1;
    }
    if (layout.bStaleRoot)
        img.nStaleRootSector = freeSectors[nStaleRootAt];
    if (layout.bEarlyEmptyRoot)
        img.nEarlyRootSector = 1;
    for (uint32_t i = 0; i < nStreams; i++) {
        if (nSpare && !streamSectors[i].empty())
            img.spareSectors.push_back(streamSectors[i].back());
    }
    if (nSpare && nMiniStreamSectors)
        img.spareSectors.push_back(img.miniStreamSectors.back());

    // The FAT.
    std::vector<uint32_t>& fat = img.fat;
    fat.assign((size_t)nFat * 128, FREESECT);
    auto Chain = [&fat](const std::vector<uint32_t>& secs) {
        for (size_t i = 0; i < secs.size(); i++)
            fat[secs[i]] = i + 1 < secs.size() ? secs[i + 1] : ENDOFCHAIN;
    };
    for (uint32_t i = 0; i < nStreams; i++)
        Chain(streamSectors[i]);
    Chain(img.miniStreamSectors);
    Chain(img.miniFatSectors);
    Chain(img.directorySectors);
    if (!layout.bUnmarkedFat) {
        for (uint32_t s : img.fatSectors)
            fat[s] = FATSECT;
        for (uint32_t s : img.difatSectors)
            fat[s] = DIFSECT;
    }
    if (layout.bEndOfChainPastEnd)
        std::fill(fat.begin() + nTotal, fat.end(), ENDOFCHAIN);

    // The file before its last save: the last large stream of 9 sectors or
    // more was half as long (8 sectors at least, so that it was no small
    // stream), and the last stream but that one was not there.
    const bool bStale = layout.nStaleFatSectors || layout.bStaleRoot;
    for (uint32_t i = nStreams; bStale && i-- > 0;) {
        if (dataSectors[i] >= 9) {
            img.nGrownStream = (int)i;
            img.nGrownStreamOldSize = std::max<uint32_t>(8, (dataSectors[i] + 1) / 2) * 512;
            break;
        }
    }
    if (bStale && nStreams >= 2)
        img.nAddedStream = img.nGrownStream == (int)nStreams - 1 ? (int)nStreams - 2 : (int)nStreams - 1;

    // The FAT back then, and the FAT sectors that changed since.
    std::vector<uint32_t> oldFat = fat;
    std::vector<uint32_t> changedOrdinals;
    auto Changed = [&changedOrdinals](uint32_t s) {
        if (std::find(changedOrdinals.begin(), changedOrdinals.end(), s / 128) == changedOrdinals.end())
            changedOrdinals.push_back(s / 128);
    };
    if (img.nGrownStream >= 0) {
        const std::vector<uint32_t>& secs = streamSectors[img.nGrownStream];
        const uint32_t nOld = img.nGrownStreamOldSize / 512;
        oldFat[secs[nOld - 1]] = ENDOFCHAIN;
        Changed(secs[nOld - 1]);
        for (size_t i = nOld; i < secs.size(); i++) {
            oldFat[secs[i]] = FREESECT;
            Changed(secs[i]);
        }
    }
    if (img.nAddedStream >= 0) {
        for (uint32_t s : streamSectors[img.nAddedStream]) {
            oldFat[s] = FREESECT;
            Changed(s);
        }
    }
    if (changedOrdinals.size() < layout.nStaleFatSectors)
        throw std::invalid_argument("fewer FAT sectors changed since the last save than older copies asked for");
    for (uint32_t j = 0; j < layout.nStaleFatSectors; j++) {
        img.staleFatSectors.push_back({freeSectors[j], changedOrdinals[j]});
        // Back then the copy was the FAT sector, and its place today free.
        oldFat[img.fatSectors[changedOrdinals[j]]] = FREESECT;
        if (!layout.bUnmarkedFat)
            oldFat[freeSectors[j]] = FATSECT;
    }
    if (layout.bStaleRoot) {
        // Back then the directory began in the stale root's sector.
        oldFat[img.nStaleRootSector] = nDirSectors > 1 ? img.directorySectors[1] : ENDOFCHAIN;
        oldFat[img.directorySectors[0]] = FREESECT;
    }

    std::vector<unsigned char>& b = img.bytes;
    b.assign(((size_t)nTotal + 1) * 512, 0);

    // Header.
    static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    memcpy(b.data(), kSignature, 8);
    Put16(b, 0x18, layout.nMinorVersion);
    Put16(b, 0x1A, 0x0003);
    Put16(b, 0x1C, 0xFFFE);
    Put16(b, 0x1E, 9);
    Put16(b, 0x20, 6);
    Put32(b, 0x2C, nFat);
    Put32(b, 0x30, img.directorySectors[0]);
    Put32(b, 0x38, MINI_CUTOFF);
    Put32(b, 0x3C, nMiniFatSectors ? img.miniFatSectors[0] : ENDOFCHAIN);
    Put32(b, 0x40, nMiniFatSectors);
    Put32(b, 0x44, nDifat ? img.difatSectors[0] : ENDOFCHAIN);
    Put32(b, 0x48, nDifat);
    for (uint32_t j = 0; j < HEADER_DIFAT; j++)
        Put32(b, 0x4C + 4 * j, j < nFat ? img.fatSectors[j] : FREESECT);

    // DIFAT sectors: 127 FAT sector numbers each, then the next DIFAT sector.
    for (uint32_t d = 0; d < nDifat; d++) {
        size_t off = SectorOffset(img.difatSectors[d]);
        for (uint32_t e = 0; e < 127; e++) {
            uint32_t j = HEADER_DIFAT + d * 127 + e;
            Put32(b, off + 4 * e, j < nFat ? img.fatSectors[j] : FREESECT);
        }
        Put32(b, off + 4 * 127, d + 1 < nDifat ? img.difatSectors[d + 1] : ENDOFCHAIN);
    }

    // FAT sectors, and the older copies.
    for (uint32_t k = 0; k < nFat; k++) {
        size_t off = SectorOffset(img.fatSectors[k]);
        for (uint32_t e = 0; e < 128; e++)
            Put32(b, off + 4 * e, fat[(size_t)k * 128 + e]);
    }
    for (const CfbStaleFat& stale : img.staleFatSectors) {
        size_t off = SectorOffset(stale.nSector);
        for (uint32_t e = 0; e < 128; e++)
            Put32(b, off + 4 * e, oldFat[(size_t)stale.nOrdinal * 128 + e]);
    }

    // Mini FAT, and the small streams' bytes in the mini stream.
    std::vector<uint32_t> miniFat((size_t)nMiniFatSectors * 128, FREESECT);
    for (uint32_t i = 0; i < nStreams; i++) {
        if (miniStart[i] == ENDOFCHAIN)
            continue;
        uint32_t count = CeilDiv(streams[i].data.size(), 64);
        for (uint32_t m = 0; m < count; m++) {
            uint32_t ms = miniStart[i] + m;
            miniFat[ms] = m + 1 < count ? ms + 1 : ENDOFCHAIN;
            size_t from = (size_t)m * 64;
            size_t len = std::min<size_t>(64, streams[i].data.size() - from);
            // Mini sector ms lies at byte ms * 64 of the mini stream.
            size_t at = SectorOffset(img.miniStreamSectors[ms / 8]) + (ms % 8) * 64;
            memcpy(&b[at], streams[i].data.data() + from, len);
        }
    }
    for (uint32_t k = 0; k < nMiniFatSectors; k++) {
        size_t off = SectorOffset(img.miniFatSectors[k]);
        for (uint32_t e = 0; e < 128; e++)
            Put32(b, off + 4 * e, miniFat[(size_t)k * 128 + e]);
    }

    // Large streams.
    for (uint32_t i = 0; i < nStreams; i++) {
        const std::vector<unsigned char>& data = streams[i].data;
        for (size_t s = 0; s < dataSectors[i]; s++) {
            size_t from = s * 512;
            size_t len = std::min<size_t>(512, data.size() - from);
            memcpy(&b[SectorOffset(streamSectors[i][s])], data.data() + from, len);
        }
        if (!streamSectors[i].empty())
            streamStart[i] = streamSectors[i][0];
        else if (miniStart[i] != ENDOFCHAIN)
            streamStart[i] = miniStart[i];
    }

    // Spare sectors: leftovers a reader must not take for the stream.
    static const char kSpare[] = "spare sector, past the stream's end. ";
    for (uint32_t s : img.spareSectors)
        for (size_t i = 0; i < 512; i++)
            b[SectorOffset(s) + i] = (unsigned char)kSpare[i % (sizeof(kSpare) - 1)];

    // Directory: entry 0 the root, entries 1 to N the streams.
    const uint32_t nRootStart = nMiniStreamSectors ? img.miniStreamSectors[0] : ENDOFCHAIN;
    std::vector<CfbDirItem> items;
    for (uint32_t i = 0; i < nStreams; i++)
        items.push_back({streams[i].strName, streamStart[i], (uint32_t)streams[i].data.size()});
    std::vector<unsigned char> dir = CfbDirectoryBytes(items, nRootStart, nMiniStreamBytes, nRootNameLength);
    for (uint32_t k = 0; k < nDirSectors; k++)
        PutSector(b, img.directorySectors[k], &dir[(size_t)k * 512]);

    // The stale root: the first sector of the directory back then.
    if (layout.bStaleRoot) {
        std::vector<CfbDirItem> oldItems;
        for (uint32_t i = 0; i < nStreams; i++) {
            if ((int)i == img.nAddedStream)
                continue;
            oldItems.push_back(items[i]);
            if ((int)i == img.nGrownStream)
                oldItems.back().nSize = img.nGrownStreamOldSize;
        }
        std::vector<unsigned char> oldDir = CfbDirectoryBytes(oldItems, nRootStart, nMiniStreamBytes, nRootNameLength);
        if (std::equal(oldDir.begin(), oldDir.begin() + 512, dir.begin()))
            throw std::invalid_argument("the directory's first sector has not changed since the last save");
        PutSector(b, img.nStaleRootSector, oldDir.data());
    }

    // The early empty root: no children, no mini stream, as LibreOffice
    // leaves it (red, empty entries starting at ENDOFCHAIN).
    if (layout.bEarlyEmptyRoot) {
        std::vector<unsigned char> early(512, 0);
        WriteDirEntry(early, 0, "Root Entry", 5, 0, NOSTREAM, NOSTREAM, NOSTREAM, ENDOFCHAIN, 0, nRootNameLength);
        for (size_t id = 1; id < 4; id++)
            WriteDirEntry(early, id * 128, "", 0, 0, NOSTREAM, NOSTREAM, NOSTREAM, ENDOFCHAIN, 0);
        PutSector(b, img.nEarlyRootSector, early.data());
    }
    return img;
}

}  // namespace cfbtest
