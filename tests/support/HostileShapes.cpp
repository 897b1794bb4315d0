#include "HostileShapes.h"

#include "CfbWriter.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace cfbtest {

const HostileShapeInfo kHostileShapes[6] = {
    {HostileShape::Generations, "generations"},
    {HostileShape::Roots, "roots"},
    {HostileShape::FatLookalikes, "fat-lookalikes"},
    {HostileShape::EveryFatLooking, "every-fat-looking"},
    {HostileShape::SharedStreams, "shared-streams"},
    {HostileShape::MergedDirectories, "merged-directories"},
};

namespace {

const size_t kSector = 512;
const uint32_t kFreeSect = 0xFFFFFFFFu;
const uint32_t kEndOfChain = 0xFFFFFFFEu;
const uint32_t kFatSect = 0xFFFFFFFDu;
const uint32_t kNoStream = 0xFFFFFFFFu;
// Directory entry fields.
const size_t kEntrySize = 128;
const size_t kOfsType = 0x42, kOfsLeft = 0x44, kOfsRight = 0x48, kOfsChild = 0x4C, kOfsStart = 0x74,
             kOfsSize = 0x78;
const unsigned char kTypeStream = 2;
// A tail this long keeps a directory under the million entries the
// rebuild reads at most.
const uint32_t kMaxTailSectors = 200000;
// Streams of this size are the smallest outside the mini stream.
const uint32_t kSmallestLarge = 4096;

void Put32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (unsigned char)(v >> (8 * i));
}

unsigned char* SectorAt(CfbImage& img, uint32_t s)
{
    return &img.bytes[(s + 1) * kSector];
}

// Sectors after the header that a file of nBytes holds.
uint32_t SectorsOf(size_t nBytes)
{
    return (uint32_t)(std::max<size_t>(nBytes, 64 * 1024) / kSector - 1);
}

// Stream bytes that, with the FAT, the DIFAT and nOtherSectors more, fill
// nSectors sectors (the writer's rule for the FAT and DIFAT sizes).
size_t FillingBytes(uint32_t nSectors, uint32_t nOtherSectors)
{
    const uint32_t nFat = (nSectors + 127) / 128;
    const uint32_t nDifat = nFat > 109 ? (nFat - 109 + 126) / 127 : 0;
    return (size_t)(nSectors - nFat - nDifat - nOtherSectors) * kSector;
}

void LoseHeader(CfbImage& img)
{
    std::fill(img.bytes.begin(), img.bytes.begin() + kSector, 0);
}

CfbImage Generations(uint32_t nSectors)
{
    CfbImage img = WriteCompoundFile({{"WordDocument", std::vector<unsigned char>(FillingBytes(nSectors, 1))}});
    const std::vector<uint32_t>& data = img.streamSectors[0];
    const size_t nFat = img.fatSectors.size();
    size_t next = 0;
    for (int generation = 0; generation < 3 && next + nFat <= data.size(); generation++) {
        // This generation's FAT lies in the data and marks itself there.
        std::vector<uint32_t> fat = img.fat;
        for (uint32_t f : img.fatSectors)
            fat[f] = kFreeSect;
        const std::vector<uint32_t> here(data.begin() + (long)next, data.begin() + (long)(next + nFat));
        next += nFat;
        for (uint32_t s : here)
            fat[s] = kFatSect;
        for (size_t k = 0; k < nFat; k++)
            for (size_t j = 0; j < 128; j++)
                Put32(SectorAt(img, here[k]) + 4 * j, fat[k * 128 + j]);
    }
    return img;
}

CfbImage Roots(uint32_t nSectors)
{
    // Half the file the large stream, the rest small streams of 8 sectors
    // and their directory entries (a quarter sector each).
    const size_t nLargeBytes = FillingBytes(nSectors, 0) / 2;
    const uint32_t nSmall = (uint32_t)((FillingBytes(nSectors, 0) - nLargeBytes) / (kSmallestLarge + 128));
    std::vector<CfbStream> streams = {{"WordDocument", std::vector<unsigned char>(nLargeBytes)}};
    for (uint32_t i = 0; i < nSmall; i++)
        streams.push_back({"R" + std::to_string(i), std::vector<unsigned char>(kSmallestLarge)});
    CfbImage img = WriteCompoundFile(streams);
    const std::vector<unsigned char> dir =
        CfbDirectoryBytes({{"WordDocument", img.streamSectors[0].front(), (uint32_t)nLargeBytes}}, kEndOfChain, 0);
    for (uint32_t i = 1; i <= nSmall; i++)
        memcpy(SectorAt(img, img.streamSectors[i].front()), dir.data(), kSector);
    return img;
}

CfbImage FatLookalikes(uint32_t nSectors, bool bBeyondTheLimit)
{
    CfbImage img = WriteCompoundFile({{"WordDocument", std::vector<unsigned char>(FillingBytes(nSectors, 1))}});
    const std::vector<uint32_t>& data = img.streamSectors[0];
    const size_t nLookalikes = bBeyondTheLimit ? data.size() : std::min(data.size(), 3 * img.fatSectors.size());
    for (size_t i = 0; i < nLookalikes; i++) {
        unsigned char* p = SectorAt(img, data[i]);
        memset(p, 0xFF, kSector);
        Put32(p + 4 * (i % 128), kEndOfChain);
        if (!bBeyondTheLimit) {
            // Marks that fit where FAT-looking sectors are: in sector 0 and
            // up, as a FAT's first sector marks itself.
            Put32(p + 4 * ((i + 1) % 128), kFatSect);
        }
    }
    return img;
}

CfbImage SharedStreams(uint32_t nSectors)
{
    // A quarter of the file directory entries (4 a sector), the rest the large stream.
    const uint32_t nEntries = nSectors / 4 * 4;
    std::vector<CfbStream> streams = {{"WordDocument", std::vector<unsigned char>(
                                                         FillingBytes(nSectors, nEntries / 4 + 1))}};
    for (uint32_t i = 1; i + 1 < nEntries; i++)
        streams.push_back({"S" + std::to_string(i), {}});
    CfbImage img = WriteCompoundFile(streams);
    const uint32_t nStart = img.streamSectors[0].front();
    const uint32_t nSize = (uint32_t)streams[0].data.size();
    for (uint32_t d : img.directorySectors) {
        unsigned char* p = SectorAt(img, d);
        for (int e = 0; e < 4; e++) {
            unsigned char* entry = p + kEntrySize * e;
            if (entry[kOfsType] != kTypeStream)
                continue;
            Put32(entry + kOfsStart, nStart);
            Put32(entry + kOfsSize, nSize);
        }
    }
    return img;
}

CfbImage MergedDirectories(uint32_t nSectors)
{
    // The tail: the large stream's sectors, a quarter of the file at most;
    // the roots: the first sectors of small streams, in the rest.
    const size_t nTailBytes = std::min<size_t>(FillingBytes(nSectors, 0) / 4, (size_t)kMaxTailSectors * kSector);
    const uint32_t nRoots = (uint32_t)((FillingBytes(nSectors, 0) - nTailBytes) / (kSmallestLarge + 128));
    std::vector<CfbStream> streams = {{"WordDocument", std::vector<unsigned char>(nTailBytes)}};
    for (uint32_t i = 0; i < nRoots; i++)
        streams.push_back({"R" + std::to_string(i), std::vector<unsigned char>(kSmallestLarge)});
    CfbImage img = WriteCompoundFile(streams);
    const std::vector<uint32_t>& tail = img.streamSectors[0];

    // The tail's entries: streams, each the right sibling of the one before,
    // from the first entry after a root's sector to the last.
    const std::vector<unsigned char> model = CfbDirectoryBytes({{"x", kEndOfChain, 0}}, kEndOfChain, 0);
    const unsigned char* pStream = &model[kEntrySize];
    const uint32_t nTailEntries = (uint32_t)tail.size() * 4;
    for (uint32_t i = 0; i < nTailEntries; i++) {
        unsigned char* entry = SectorAt(img, tail[i / 4]) + kEntrySize * (i % 4);
        memcpy(entry, pStream, kEntrySize);
        Put32(entry + kOfsLeft, kNoStream);
        Put32(entry + kOfsRight, i + 1 < nTailEntries ? 4 + i + 1 : kNoStream);
        Put32(entry + kOfsChild, kNoStream);
    }
    // Each root's sector runs on into the tail, its child the tail's first
    // entry: one root in each FAT sector's range, as a FAT sector that
    // names a sector twice looks like no FAT sector.
    const std::vector<unsigned char> root = CfbDirectoryBytes({}, kEndOfChain, 0);
    uint32_t nLastRange = kFreeSect;
    for (uint32_t i = 1; i <= nRoots; i++) {
        const uint32_t r = img.streamSectors[i].front();
        if (r / 128 == nLastRange)
            continue;
        nLastRange = r / 128;
        memcpy(SectorAt(img, r), root.data(), kSector);
        Put32(SectorAt(img, r) + kOfsChild, 4);
        Put32(SectorAt(img, img.fatSectors[r / 128]) + 4 * (r % 128), tail.front());
    }
    return img;
}

}  // namespace

std::vector<unsigned char> HostileShapeBytes(HostileShape shape, size_t nBytes)
{
    const uint32_t nSectors = SectorsOf(nBytes);
    CfbImage img;
    switch (shape) {
    case HostileShape::Generations: img = Generations(nSectors); break;
    case HostileShape::Roots: img = Roots(nSectors); break;
    case HostileShape::FatLookalikes: img = FatLookalikes(nSectors, false); break;
    case HostileShape::EveryFatLooking: img = FatLookalikes(nSectors, true); break;
    case HostileShape::SharedStreams: img = SharedStreams(nSectors); break;
    case HostileShape::MergedDirectories: img = MergedDirectories(nSectors); break;
    }
    LoseHeader(img);
    return std::move(img.bytes);
}

}  // namespace cfbtest
