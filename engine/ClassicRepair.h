// The classic repair: the 512-byte header of a compound file rebuilt from
// its sectors, field by field, as the Windows program makes it.
#pragma once

class CFile;

// Rewrites offsets 0 to 511 of the open file (read and write access) with
// a version-3 header re-derived from what the sectors show. Writes no other
// byte. A refused seek, read or write raises CFileException. The sectors
// are read in one sequential pass (CSectorSurvey).
void RepairCompoundHeader(CFile& file);

// What the repair asks of the sectors: the answers of the scans
// CountFatSectors, FindFatSector (ordinals 0 to 108, the skip-first flag
// with ordinal 0 only) and FindRootDirectorySector. It asks for the count
// first, at the step where the first scan of the file comes.
class CScanAnswers {
public:
    virtual ~CScanAnswers() {}
    virtual int CountFatSectors() = 0;
    virtual int FindFatSector(int nOrdinal, bool bSkipFirst) = 0;
    virtual int FindRootDirectorySector() = 0;
};

// The same repair with the scans answered by answers: the tests hold the
// one-pass repair against the scans run one by one.
void RepairCompoundHeaderWith(CFile& file, CScanAnswers& answers);
