// Files crafted to make the structural rebuild's search work hard: each
// is a compound file from the writer whose header is lost (zeros), its
// data (and for the last two its directory or FAT) shaped so that one
// part of the search meets as many candidates as the file can hold. The benchmark times the repair on them
// at sizes up to 256 MiB; the fuzz target keeps a copy of each at 2 MiB.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace cfbtest {

enum class HostileShape {
    // A copy of every FAT sector in the data, three times: four
    // generations of the FAT that each mark themselves whole.
    Generations,
    // Thousands of small streams whose first sector is a directory of its
    // own: a root entry and a stream as long as the file's largest,
    // sharing its chain; every one a directory the search must judge.
    Roots,
    // Data sectors that look like FAT sectors with marks, as many as the
    // search keeps (three times the FAT the file needs).
    FatLookalikes,
    // Every data sector a FAT sector with nothing allocated but one chain's
    // end: more than the search keeps.
    EveryFatLooking,
    // A directory a quarter of the file, its every entry a stream as long
    // as the largest, on that stream's chain.
    SharedStreams,
    // A root entry in every FAT sector's range whose chain runs on into
    // one long tail of directory sectors, and whose tree walks all of it.
    MergedDirectories,
};

struct HostileShapeInfo {
    HostileShape shape;
    const char* pszName;   // a file-name word: "generations"
};
extern const HostileShapeInfo kHostileShapes[6];

// The whole file, nBytes long (rounded down to whole sectors, at least
// 64 KiB), its header zeroed.
std::vector<unsigned char> HostileShapeBytes(HostileShape shape, size_t nBytes);

}  // namespace cfbtest
