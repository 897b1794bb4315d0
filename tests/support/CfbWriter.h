// A small writer of version-3 compound files (512-byte sectors), for the
// engine's tests and the benchmark: a root entry and N streams, a mini
// stream for streams under 4096 bytes, the FAT, and DIFAT sectors once the
// FAT needs more than the header's 109 entries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cfbtest {

struct CfbStream {
    std::string strName;                // ASCII, up to 31 characters
    std::vector<unsigned char> data;
};

// The parts of the file, laid out in the order the options give.
enum class CfbRegion { Streams, MiniStream, Fat, Difat, MiniFat, Directory };

struct CfbLayout {
    // Data first and the directory last, as in many Word files: the FAT's
    // first sector is then the first sector of the file that estimates as
    // ordinal 0, and the mini FAT the second one.
    std::vector<CfbRegion> order = {CfbRegion::Streams, CfbRegion::MiniStream, CfbRegion::Fat,
                                    CfbRegion::Difat, CfbRegion::MiniFat, CfbRegion::Directory};
};

// What was written and where, so that tests can damage and check it.
struct CfbImage {
    std::vector<unsigned char> bytes;   // the whole file, header included
    std::vector<uint32_t> fatSectors;   // in ordinal order
    std::vector<uint32_t> difatSectors; // in chain order
    std::vector<uint32_t> miniFatSectors;
    std::vector<uint32_t> directorySectors;
    std::vector<uint32_t> miniStreamSectors;
    std::vector<std::vector<uint32_t>> streamSectors;   // per stream; empty when in the mini stream
    uint32_t SectorCount() const { return (uint32_t)(bytes.size() / 512 - 1); }
};

CfbImage WriteCompoundFile(const std::vector<CfbStream>& streams, const CfbLayout& layout = CfbLayout());

}  // namespace cfbtest
