// Walking every sector of an open file with the classifiers.
#pragma once

class CFile;

// The first sector that looks like a FAT sector and estimates as nOrdinal;
// with bSkipFirst the first such match is passed over. -1 when none.
int FindFatSector(CFile& file, int nOrdinal, bool bSkipFirst);

// How many sectors look like FAT sectors.
int CountFatSectors(CFile& file);

// The first directory-looking sector whose first entry is the root. -1 when none.
int FindRootDirectorySector(CFile& file);
