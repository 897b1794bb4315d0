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
// A file whose own header opens as one save is left as it is. Where
// several structures fit, each opening as a save of its own (a file saved
// in place keeps its earlier saves' structure), the latest save is taken
// on the evidence SaveHistory weighs; when nothing tells which is the
// latest, none is. The search's work is bounded by the file: each chain
// is followed once for all that name it, a directory is read only as far
// as its tree goes, assemblies hold no FAT of their own, and the whole
// search spends from one budget set by the file's size (WorkBudget.h).
// Where the budget runs out, what was not weighed may be the latest save,
// and the outcome says so. A file for which no structure fits is
// reported, not guessed.
#pragma once

#include "ByteSource.h"
#include "CompoundFile.h"

#include <string>
#include <vector>

class CFile;

// What the rebuild made of a file.
enum class RebuildOutcome {
    Sound,           // its own header opens as one save: nothing to change
    Rebuilt,         // the header of its latest save
    EarlierSave,     // the header of an earlier save: the latest one's structure is lost
    Unconfirmed,     // the header of a save beside what is left of another that nothing orders,
                     // or found before the search's budget ran out
    SavesUndecided,  // several saves fit and nothing tells which is the latest: no header
    NoStructure      // nothing fits (the tool then makes the classic repair)
};

// Whether what the repair wrote stands for the document, its latest save,
// so that a result that opens may be called repaired: not an earlier save,
// nor one that may not be the latest, nor nothing written.
inline bool StandsForTheDocument(RebuildOutcome outcome)
{
    return outcome == RebuildOutcome::Sound || outcome == RebuildOutcome::Rebuilt ||
           outcome == RebuildOutcome::NoStructure;
}

struct RebuildResult {
    RebuildOutcome outcome = RebuildOutcome::NoStructure;
    bool bFound = false;   // header holds what to write (the file's own when it is sound)
    unsigned char header[cfb::HEADER_SIZE] = {};
    // What it took for the FAT, the DIFAT, the directory and the mini FAT,
    // which save and why, one line each (for --explain).
    std::vector<std::string> explanation;
    // Why no header was found (NoStructure, SavesUndecided), what shows
    // that a later save was lost (EarlierSave), or which other save's
    // remnant may be later (Unconfirmed).
    std::string strWhyNot;
};

// Reads the file (never writes it) and rebuilds the header its sectors
// call for, checked with the compound-file reader before it is returned.
// Raises std::bad_alloc when the machine lacks the memory the file's size
// calls for (a few bytes a sector): then nothing about the file is known.
RebuildResult RebuildHeaderFromStructure(CByteSource& source);

// The tool's repair of an open copy: nothing changed when the file is
// sound; else the rebuilt header written over the first 512 bytes; else,
// when no structure fits, the classic repair, weighed as a save the
// rebuild found (EarlierSave, Unconfirmed; NoStructure otherwise). Several saves that nothing tells apart
// leave the copy as it was (SavesUndecided): the caller writes no output.
// Raises std::bad_alloc as the rebuild does, and CFileException.
RebuildResult RepairByStructure(CFile& copy);
