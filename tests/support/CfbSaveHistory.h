// A document saved several times into the same file, as a word
// processor's storage library saves it in place: each save writes what
// changed (the streams, the mini stream, the mini FAT, the FAT sectors
// whose entries changed) and the directory into sectors the save before
// left free, frees what they replace, and writes the header last. FAT
// sectors whose entries did not change stay where they are, shared by
// both saves; the earlier save's replaced FAT sectors, directory and
// streams stay in place, whole, until a later save writes over them.
//
// Files of up to 109 FAT sectors (about 7 MB): no DIFAT sector.
#pragma once

#include "CfbWriter.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace cfbtest {

struct CfbSave {
    std::vector<CfbStream> streams;
    // The root entry's modification time this save stamps (a FILETIME):
    // storage libraries stamp it at every save; some writers leave 0.
    uint64_t nRootModified = 0;
};

// Where a save puts the sectors it writes.
enum class CfbPlacement {
    AtTheEnd,     // after the file's last sector: the file grows
    LowestFree    // the lowest sectors the save before left free, then the end
};

struct CfbSavedFile {
    std::vector<unsigned char> bytes;   // the file after the last save, its header the last save's

    // What each save wrote, in order.
    struct Save {
        std::vector<unsigned char> header;        // the 512 bytes it wrote
        std::vector<uint32_t> fatSectors;         // by ordinal
        std::vector<uint32_t> directorySectors;   // in chain order
        std::vector<uint32_t> miniFatSectors;
        std::map<std::string, std::vector<unsigned char>> streams;   // by name
        std::map<std::string, std::vector<uint32_t>> streamSectors;   // the large ones', in chain order
    };
    std::vector<Save> saves;

    const Save& Latest() const { return saves.back(); }
};

// Throws std::invalid_argument when a save would need a DIFAT sector.
CfbSavedFile WriteSaves(const std::vector<CfbSave>& saves, CfbPlacement placement);

// A FILETIME some days into 2024, a later save's some minutes later: what
// Word's storage library stamps.
uint64_t SaveTime(int nSave);

}  // namespace cfbtest
