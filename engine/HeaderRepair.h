// Rebuilding the 512-byte header of a compound file from its sectors.
#pragma once

class CFile;

// Rewrites offsets 0 to 511 of the open file (read and write access) with
// a version-3 header re-derived from what the sectors show. Writes no other
// byte. A refused seek, read or write raises CFileException.
void RepairCompoundHeader(CFile& file);
