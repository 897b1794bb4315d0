// A small writer of version-3 compound files (512-byte sectors), for the
// engine's tests, the benchmark and the damage corpus: a root entry and N
// streams, a mini stream for streams under 4096 bytes, the FAT, and DIFAT
// sectors once the FAT needs more than the header's 109 entries.
//
// The layout options copy what real writers and real, many times saved
// files do; each is off by default, and then the file is the plain one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cfbtest {

const uint32_t kNoSector = 0xFFFFFFFFu;

struct CfbStream {
    std::string strName;                // ASCII, up to 31 characters
    std::vector<unsigned char> data;
};

// The parts of the file, laid out in the order the options give. Free:
// the sectors the FAT marks free that hold the older copies below.
enum class CfbRegion { Streams, MiniStream, Fat, Difat, MiniFat, Directory, Free };

struct CfbLayout {
    // Data first and the directory last, as in many Word files: the FAT's
    // first sector is then the first sector of the file that estimates as
    // ordinal 0, and the mini FAT the second one. Regions left out follow
    // in this order; Free, when left out, comes first (older copies lie
    // early in the file).
    std::vector<CfbRegion> order = {CfbRegion::Streams, CfbRegion::MiniStream, CfbRegion::Fat,
                                    CfbRegion::Difat, CfbRegion::MiniFat, CfbRegion::Directory};

    // Chains in pieces: with a seed other than 0 the sectors of the streams,
    // the mini stream, the mini FAT and the directory trade places in a
    // shuffled order (the regions keep their share of the file, not their
    // sectors); with bShuffleFatAndDifat the FAT and DIFAT sectors too.
    uint32_t nShuffleSeed = 0;
    bool bShuffleFatAndDifat = false;

    // Older copies in free sectors, from the file as it was before its last
    // save: then the last large stream of 9 sectors or more ("grown") was
    // half as long, and the last other stream of the list ("added") was not
    // there yet.
    // nStaleFatSectors: copies of that many FAT sectors from back then, those
    // whose entries changed since; bStaleRoot: the directory's first sector
    // from back then. bEarlyEmptyRoot: sector 1 holds a root entry with no
    // children, as LibreOffice leaves from the first steps of a save.
    uint32_t nStaleFatSectors = 0;
    bool bStaleRoot = false;
    bool bEarlyEmptyRoot = false;

    // The FAT marks neither its own sectors FATSECT nor the DIFAT's DIFSECT:
    // FREESECT there.
    bool bUnmarkedFat = false;
    // The FAT's entries past the last sector hold ENDOFCHAIN, not FREESECT.
    bool bEndOfChainPastEnd = false;
    // The root's name length counts no terminating zero (20, not 22).
    bool bRootNameUnterminated = false;
    // Every large stream's chain and the mini stream's end in one spare
    // sector more than their size needs.
    bool bSpareSectors = false;
    uint16_t nMinorVersion = 0x003E;
};

struct CfbStaleFat {
    uint32_t nSector;    // where the copy lies (a free sector)
    uint32_t nOrdinal;   // the FAT sector it is an older copy of
};

// What was written and where, so that tests can damage and check it.
struct CfbImage {
    std::vector<unsigned char> bytes;   // the whole file, header included
    std::vector<uint32_t> fatSectors;   // in ordinal order
    std::vector<uint32_t> difatSectors; // in chain order
    std::vector<uint32_t> miniFatSectors;
    std::vector<uint32_t> directorySectors;
    std::vector<uint32_t> miniStreamSectors;                 // the spare one included
    std::vector<std::vector<uint32_t>> streamSectors;   // per stream, in chain order, the spare one
                                                        // included; empty when in the mini stream
    std::vector<uint32_t> fat;          // the FAT's entries as written
    std::vector<uint32_t> spareSectors; // the spare last sector of each longer chain

    // The older copies, and what changed since they were written.
    std::vector<CfbStaleFat> staleFatSectors;
    uint32_t nStaleRootSector = kNoSector;
    uint32_t nEarlyRootSector = kNoSector;
    int nGrownStream = -1;              // index into the streams; -1: none grew
    uint32_t nGrownStreamOldSize = 0;
    int nAddedStream = -1;              // -1: none was added

    uint32_t SectorCount() const { return (uint32_t)(bytes.size() / 512 - 1); }
};

// A stream's directory entry: its name, first sector (or mini sector) and size.
struct CfbDirItem {
    std::string strName;
    uint32_t nStart;
    uint32_t nSize;
};

// The directory's sectors, one after the other: entry 0 the root (its
// modification time as given), entries 1 to N the items in a red-black
// tree, then empty entries up to the sector's end. nRootNameLength -1: the
// name's length with its terminating zero.
std::vector<unsigned char> CfbDirectoryBytes(const std::vector<CfbDirItem>& items, uint32_t nRootStart,
                                             uint32_t nRootSize, int nRootNameLength = -1,
                                             uint64_t nRootModified = 0);

// Throws std::invalid_argument when the streams cannot give what the
// layout asks for: older FAT copies need as many FAT sectors whose entries
// changed (by the grown or the added stream), the older root a change in
// the directory's first sector.
CfbImage WriteCompoundFile(const std::vector<CfbStream>& streams, const CfbLayout& layout = CfbLayout());

}  // namespace cfbtest
