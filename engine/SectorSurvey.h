// What the repair's scans would find, gathered in one sequential pass.
//
// The repair asks three kinds of question of the sectors: how many look
// like FAT sectors, which sector first matches each FAT ordinal 0 to 108
// (and which second matches ordinal 0), and which first holds the root's
// directory entry. Each scan would read sectors 0 to n - 1 through one
// 512-byte buffer, up to 112 times per repair; the survey judges every
// sector once, exactly as that buffer holds it, and keeps only the answers.
// Its memory does not grow with the file.
#pragma once

#include "CompoundFile.h"

#include <cstdint>

class CFile;

// Sectors read at a time by SurveyFile: 1 MiB.
const int SURVEY_BLOCK_SECTORS = 2048;

class CSectorSurvey {
public:
    CSectorSurvey();

    // Judges sector nSector, 512 bytes as the scans' buffer holds it.
    // Sectors are added in order, from 0.
    void Add(const unsigned char* pSector, int nSector);
    // The same buffer judged again for nCount sectors from nFirst on: what
    // the scans see once the file has ended (every read gets nothing).
    void AddRepeated(const unsigned char* pSector, int nFirst, int nCount);

    // The answers CountFatSectors, FindFatSector and FindRootDirectorySector
    // give for the sectors added. FindFatSector answers the ordinals the
    // repair tests, 0 to 108, and the skip-first flag with ordinal 0 only.
    int CountFatSectors() const { return m_nFatLooking; }
    int FindFatSector(int nOrdinal, bool bSkipFirst) const;
    int FindRootDirectorySector() const { return m_nRootDirectory; }

private:
    void MatchOrdinals(const unsigned char* pSector, int nSector);

    int m_nFatLooking = 0;
    int m_firstMatch[cfb::HEADER_DIFAT_ENTRIES];   // by ordinal; -1 none yet
    int m_nSecondMatchOfZero = -1;
    int m_nRootDirectory = -1;
    // The ordinals without a first match yet, one bit each.
    uint64_t m_unmatched[2];
};

// Surveys sectors 0 to n - 1 of the open file (n as the scans take it),
// reading nBlockSectors sectors at a time from offset 512. Each sector is
// judged as the scans' reading rule leaves their buffer: a whole sector as
// read; the one where the file ends, with its missing bytes still those of
// the sector before (zeros before the first); every later one unchanged.
// A regular file gives every byte before its end, so this is the buffer
// that 512-byte reads give. A refused seek or read raises CFileException.
void SurveyFile(CFile& file, CSectorSurvey& survey, int nBlockSectors = SURVEY_BLOCK_SECTORS);
