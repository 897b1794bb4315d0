// Telling the saves of one file apart. A word processor that saves into
// the file it opened writes the streams that changed, the FAT sectors
// whose entries changed and the directory into sectors the save before
// left free, frees what they replace, and writes the header last. So an
// earlier save's FAT, directory and streams can lie in the file beside
// the latest save's, whole, and open as well as it does. The latest save
// is the document; an earlier one is the document as it was, with the
// latest changes lost.
//
// What tells two saves apart, each on its own:
//  - the damaged header: a field that still names a sector of one save
//    where the two differ (its directory, a FAT sector);
//  - the root entry's modification time, which the storage library
//    stamps at every save (Word's documents carry it; writers that do not
//    save in place leave it 0);
//  - a save whose streams' data lies in sectors that hold another save's
//    FAT, DIFAT, directory or mini FAT was written over by that save: it
//    is the earlier one.
// Where the file puts the sectors is no evidence: a save writes after the
// end or into the sectors the save before freed, so the latest save's
// structure may lie before the earlier one's. Where the evidence says
// nothing, or disagrees, nothing is guessed.
#pragma once

#include "CompoundReader.h"
#include "FatAssembler.h"

#include <string>
#include <vector>

// A structure that opens as one save: the header that reads it, and where
// it keeps what.
struct SaveFound {
    unsigned char header[cfb::HEADER_SIZE] = {};
    CompoundLayout layout;
};

// A FAT that marks itself whole but gives no save that opens. Its
// sectors are FAT-looking sectors of the evidence, which hold its entries.
struct RemnantFat {
    std::vector<uint32_t> fatSectors;   // by ordinal
};

class CSaveHistory {
public:
    // ev: the pass over the file's sectors (its root entries and FAT
    // candidates); pDamaged: the file's own header.
    CSaveHistory(const Evidence& ev, const unsigned char* pDamaged) : m_ev(ev), m_pDamaged(pDamaged) {}

    // > 0 when a is the later save, < 0 when b is, 0 when nothing tells
    // them apart or the evidence disagrees; strWhy says what told.
    int Later(const SaveFound& a, const SaveFound& b, std::string& strWhy) const;

    // What shows that a save later than this one was written, its
    // structure since lost; empty when nothing does.
    std::string LaterSaveLost(const CompoundLayout& save) const;

    // The remnant of another save that nothing shows to be earlier than
    // this one, in words; empty when there is none. A remnant is what is
    // left of a save that does not open: a directory (a root entry with
    // streams in a sector this save leaves free), or a FAT whose marks
    // name exactly its own sectors (fats).
    // saveDirs: the directories of the saves that open, weighed already.
    std::string UnorderedRemnant(const CompoundLayout& save, const std::vector<uint32_t>& saveDirs,
                                 const std::vector<RemnantFat>& fats) const;

private:
    // Whether the damaged header still names this save's directory.
    bool HeaderNamesDirectory(const CompoundLayout& save) const;
    // Whether its DIFAT entries list every FAT sector of this save.
    bool HeaderNamesWholeFat(const CompoundLayout& save) const;
    // Whether, where this save's FAT and the other differ, it names this
    // save's sectors and never the other's.
    bool HeaderNamesFatOver(const CompoundLayout& save, const RemnantFat& other) const;

    const Evidence& m_ev;
    const unsigned char* m_pDamaged;
};

// "2024-03-01 10:20:00 UTC" for a FILETIME (100 ns since 1601).
std::string FileTimeText(uint64_t nFileTime);
