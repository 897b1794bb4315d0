#include "HostileShapes.h"

#include "CfbWriter.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace cfbtest {

const HostileShapeInfo kHostileShapes[5] = {
    {HostileShape::Generations, "generations"},
    {HostileShape::Roots, "roots"},
    {HostileShape::FatLookalikes, "fat-lookalikes"},
    {HostileShape::EveryFatLooking, "every-fat-looking"},
    {HostileShape::SharedStreams, "shared-streams"},
};

namespace {

const size_t kSector = 512;
const uint32_t kFreeSect = 0xFFFFFFFFu;
const uint32_t kEndOfChain = 0xFFFFFFFEu;
const uint32_t kFatSect = 0xFFFFFFFDu;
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
            unsigned char* entry = p + 128 * e;
            if (entry[0x42] != 2)   // streams only
                continue;
            Put32(entry + 0x74, nStart);
            Put32(entry + 0x78, nSize);
        }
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
    }
    LoseHeader(img);
    return std::move(img.bytes);
}

}  // namespace cfbtest
