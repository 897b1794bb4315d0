// Rebuilding every field of a compound file's header from the file's own
// structure: the command-line tool's repair. The Windows program keeps the
// classic repair (RepairCompoundHeader).
//
// The format's facts are the evidence. FAT sectors hold 128 entries, each
// a special value or a sector of the file, and mark their own sectors
// FATSECT (DIFAT sectors DIFSECT); a FAT sector's ordinal shows in its
// contiguous chains (entry i of ordinal k holding 128 k + i + 1); DIFAT
// sectors list the FAT sectors after the 109th; chains start at sectors no
// FAT entry names; the directory is such a chain whose first entry is a
// root and whose tree is sound, the streams' chains matching their sizes;
// the mini FAT is the chain that gives the small streams chains of their
// length in the mini stream; the counts are the chains' lengths.
//
// Where several structures fit, it prefers, in this order: one that the
// reader opens; no broken chain and a sound tree; the one that reaches
// furthest into the file (the newest save usually does); the later copy;
// and last what the damaged header said. The search has fixed limits, so
// no file makes it run long or allocate much beyond its FAT candidates;
// a file for which no structure fits is reported, not guessed.
#pragma once

#include "ByteSource.h"
#include "CompoundFile.h"

#include <string>
#include <vector>

struct RebuildResult {
    bool bFound = false;
    unsigned char header[cfb::HEADER_SIZE] = {};   // the rebuilt header, when found
    // What it took for the FAT, the DIFAT, the directory and the mini FAT,
    // and why, one line each (for --explain).
    std::vector<std::string> explanation;
    // Why no structure fits, when none does.
    std::string strWhyNot;
};

// Reads the file (never writes it) and rebuilds the header its sectors
// call for, checked with the compound-file reader before it is returned.
RebuildResult RebuildHeaderFromStructure(CByteSource& source);
