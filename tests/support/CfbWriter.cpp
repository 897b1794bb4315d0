// Lays out and writes a version-3 compound file after the published
// layout: header, FAT with DIFAT sectors past 109 FAT sectors, mini FAT
// and mini stream for small streams, directory as a red-black tree.
#include "CfbWriter.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>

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

void WriteDirEntry(std::vector<unsigned char>& b, size_t off, const std::string& name, int type,
                   int colour, uint32_t left, uint32_t right, uint32_t child, uint32_t start,
                   uint32_t size)
{
    if (name.size() > 31)
        throw std::invalid_argument("compound-file names hold at most 31 characters");
    for (size_t i = 0; i < name.size(); i++)
        Put16(b, off + 2 * i, (unsigned char)name[i]);
    Put16(b, off + 0x40, name.empty() ? 0 : (uint32_t)(name.size() + 1) * 2);
    b[off + 0x42] = (unsigned char)type;
    b[off + 0x43] = (unsigned char)colour;
    Put32(b, off + 0x44, left);
    Put32(b, off + 0x48, right);
    Put32(b, off + 0x4C, child);
    Put32(b, off + 0x74, start);
    Put32(b, off + 0x78, size);   // the high half of the size stays 0 in version 3
}

}  // namespace

CfbImage WriteCompoundFile(const std::vector<CfbStream>& streams, const CfbLayout& layout)
{
    const uint32_t nStreams = (uint32_t)streams.size();

    // Sizes of the parts.
    std::vector<uint32_t> miniStart(nStreams, ENDOFCHAIN);
    uint32_t nMiniSectors = 0, nStreamSectors = 0;
    for (uint32_t i = 0; i < nStreams; i++) {
        uint64_t size = streams[i].data.size();
        if (size == 0)
            continue;
        if (size < MINI_CUTOFF) {
            miniStart[i] = nMiniSectors;
            nMiniSectors += CeilDiv(size, 64);
        } else {
            nStreamSectors += CeilDiv(size, 512);
        }
    }
    const uint32_t nMiniStreamBytes = nMiniSectors * 64;
    const uint32_t nMiniStreamSectors = CeilDiv(nMiniStreamBytes, 512);
    const uint32_t nMiniFatSectors = CeilDiv(nMiniSectors, 128);
    const uint32_t nDirSectors = CeilDiv(nStreams + 1, 4);
    const uint32_t nFixed = nStreamSectors + nMiniStreamSectors + nMiniFatSectors + nDirSectors;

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

    // Place the parts in the order asked for; parts left out go last.
    std::vector<CfbRegion> order = layout.order;
    for (CfbRegion r : {CfbRegion::Streams, CfbRegion::MiniStream, CfbRegion::Fat, CfbRegion::Difat,
                        CfbRegion::MiniFat, CfbRegion::Directory}) {
        if (std::find(order.begin(), order.end(), r) == order.end())
            order.push_back(r);
    }
    CfbImage img;
    std::vector<uint32_t> streamStart(nStreams, ENDOFCHAIN);
    std::vector<std::vector<uint32_t>>& streamSectors = img.streamSectors;
    streamSectors.assign(nStreams, {});
    uint32_t next = 0;
    auto Take = [&next](uint32_t count, std::vector<uint32_t>& into) {
        for (uint32_t i = 0; i < count; i++)
            into.push_back(next++);
    };
    for (CfbRegion r : order) {
        switch (r) {
        case CfbRegion::Streams:
            for (uint32_t i = 0; i < nStreams; i++) {
                if (streams[i].data.size() >= MINI_CUTOFF)
                    Take(CeilDiv(streams[i].data.size(), 512), streamSectors[i]);
            }
            break;
        case CfbRegion::MiniStream: Take(nMiniStreamSectors, img.miniStreamSectors); break;
        case CfbRegion::Fat: Take(nFat, img.fatSectors); break;
        case CfbRegion::Difat: Take(nDifat, img.difatSectors); break;
        case CfbRegion::MiniFat: Take(nMiniFatSectors, img.miniFatSectors); break;
        case CfbRegion::Directory: Take(nDirSectors, img.directorySectors); break;
        }
    }

    // The FAT.
    std::vector<uint32_t> fat((size_t)nFat * 128, FREESECT);
    auto Chain = [&fat](const std::vector<uint32_t>& secs) {
        for (size_t i = 0; i < secs.size(); i++)
            fat[secs[i]] = i + 1 < secs.size() ? secs[i + 1] : ENDOFCHAIN;
    };
    for (uint32_t i = 0; i < nStreams; i++)
        Chain(streamSectors[i]);
    Chain(img.miniStreamSectors);
    Chain(img.miniFatSectors);
    Chain(img.directorySectors);
    for (uint32_t s : img.fatSectors)
        fat[s] = FATSECT;
    for (uint32_t s : img.difatSectors)
        fat[s] = DIFSECT;

    std::vector<unsigned char>& b = img.bytes;
    b.assign(((size_t)nTotal + 1) * 512, 0);

    // Header.
    static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    memcpy(b.data(), kSignature, 8);
    Put16(b, 0x18, 0x003E);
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

    // FAT sectors.
    for (uint32_t k = 0; k < nFat; k++) {
        size_t off = SectorOffset(img.fatSectors[k]);
        for (uint32_t e = 0; e < 128; e++)
            Put32(b, off + 4 * e, fat[(size_t)k * 128 + e]);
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
        for (size_t s = 0; s < streamSectors[i].size(); s++) {
            size_t from = s * 512;
            size_t len = std::min<size_t>(512, data.size() - from);
            memcpy(&b[SectorOffset(streamSectors[i][s])], data.data() + from, len);
        }
        if (!streamSectors[i].empty())
            streamStart[i] = streamSectors[i][0];
        else if (miniStart[i] != ENDOFCHAIN)
            streamStart[i] = miniStart[i];
    }

    // Directory: entry 0 the root, entries 1 to N the streams.
    std::vector<uint32_t> sorted;
    for (uint32_t i = 1; i <= nStreams; i++)
        sorted.push_back(i);
    std::sort(sorted.begin(), sorted.end(), [&streams](uint32_t a, uint32_t b2) {
        return NameLess(streams[a - 1].strName, streams[b2 - 1].strName);
    });
    std::vector<DirNode> nodes(nStreams + 1);
    int maxDepth = 0;
    uint32_t top = BuildTree(sorted, 0, (int)nStreams - 1, 0, nodes, maxDepth);
    bool bFull = nStreams + 1 == (1u << (maxDepth + 1));
    auto DirOffset = [&img](uint32_t id) {
        return SectorOffset(img.directorySectors[id / 4]) + (id % 4) * 128;
    };
    WriteDirEntry(b, DirOffset(0), "Root Entry", 5, 1, NOSTREAM, NOSTREAM, top,
                  nMiniStreamSectors ? img.miniStreamSectors[0] : ENDOFCHAIN, nMiniStreamBytes);
    for (uint32_t id = 1; id <= nStreams; id++) {
        int colour = (!bFull && nodes[id].depth == maxDepth) ? 0 : 1;
        WriteDirEntry(b, DirOffset(id), streams[id - 1].strName, 2, colour, nodes[id].left,
                      nodes[id].right, NOSTREAM, streamStart[id - 1],
                      (uint32_t)streams[id - 1].data.size());
    }
    for (uint32_t id = nStreams + 1; id < nDirSectors * 4; id++)
        WriteDirEntry(b, DirOffset(id), "", 0, 0, NOSTREAM, NOSTREAM, NOSTREAM, 0, 0);
    return img;
}

}  // namespace cfbtest
