// What one sector shows of the file's structure, by the format's own facts
// (the structural rebuild's evidence): pure functions of 512 bytes and the
// file's sector count, in the manner of SectorClassifiers; and the one pass
// over the file that gathers what they find.
#pragma once

#include "ByteSource.h"
#include "CompoundFile.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Could be a FAT sector of a file of nSectors sectors: every entry a
// special value or a sector of the file, and no sector named twice (a
// sector has one predecessor at most). A sector of zeros is therefore no
// candidate; a sector of FREESECT is (a FAT sector with nothing allocated).
bool IsFatCandidate(const unsigned char* pSector, uint32_t nSectors);

// Whether every entry is FREESECT.
bool IsBlankFatSector(const unsigned char* pSector);

// Contiguous chains this many strong tell a FAT sector's ordinal on their
// own; fewer are as likely a mini FAT's, or chance.
const int STRONG_ORDINAL_VOTES = 32;

// The ordinal a FAT sector's contiguous chains show: entry i of the FAT
// sector with ordinal k describes sector 128 k + i, and inside a chain of
// consecutive sectors it holds 128 k + i + 1. The ordinal most entries
// vote for, and how many do (0 and -1 when none: no entry is such a link).
int VotedFatOrdinal(const unsigned char* pSector, uint32_t nSectors, int& nVotes);

// Could be the first sector of a directory: its first entry a root entry
// (object type 5, colour 0 or 1, a name length of at most 64 bytes and
// even, no siblings). The name need not end in a zero: some writers leave
// the root's name unterminated.
bool IsRootEntrySector(const unsigned char* pSector);

// Could be a DIFAT sector of a file of nSectors sectors: entries 0 to 126
// name distinct sectors of the file up to a run of FREESECT, at least one
// of them, and entry 127 names the next DIFAT sector or ends the chain.
bool IsDifatCandidate(const unsigned char* pSector, uint32_t nSectors);

// ---------------------------------------------------------------------------
// The pass over the sectors.

typedef std::array<uint32_t, cfb::FAT_ENTRIES_PER_SECTOR> FatEntries;

FatEntries EntriesOf(const unsigned char* pSector);

struct FatCandidate {
    uint32_t nSector;
    int nVotedOrdinal;   // by its contiguous chains; -1 when none
    int nVotes;
    FatEntries entries;
};

// A sector that starts with a root entry: the first of a directory, the
// live one's or an earlier save's.
struct RootSector {
    uint64_t nModified;   // the root's modification time (FILETIME), 0 when none
    uint32_t nSector;
    bool bHasChild;       // a root with no child holds no document
};

// What the pass keeps is bounded by the file: the FAT candidates (with
// their entries, 516 bytes each) by a few times the FAT the file needs,
// the rest by the sectors, a few bytes each.
struct Evidence {
    uint32_t nSectors = 0;
    std::vector<FatCandidate> fat;     // in file order, blank ones left out
    std::vector<uint32_t> blank;       // the first blank FAT-looking sectors, in file order
    std::vector<RootSector> roots;     // sectors that start with a root entry, in file order
    std::vector<uint32_t> difats;      // DIFAT-looking sectors, in file order
    std::string strTooMany;            // a limit was passed
};

// One pass over sectors 0 to nSectors - 1 (ev.nSectors set by the caller).
void GatherEvidence(CByteSource& source, Evidence& ev);

// The entries of a FAT sector the pass saw: a candidate's, or FREESECT
// throughout for a blank one; false for any other sector.
bool EvidenceEntries(const Evidence& ev, uint32_t nSector, FatEntries& entries);
