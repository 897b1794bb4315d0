/*
 * Reads a sector into a stack buffer and copies out only the bytes the file gave, and counts
 * sectors from a signed 32-bit length.
 */
#include "SectorReader.h"

#include "CompoundFile.h"
#include "Files.h"

#include <cstdint>
#include <cstring>

namespace cfb {
void ReadSector(CFile& file, unsigned char* pBuffer)
{
    unsigned char chunk[SECTOR_SIZE];
    UINT nGot = file.Read(chunk, SECTOR_SIZE);
    // The clamp keeps the copy within chunk whatever count the file reports.
    if (nGot > (UINT)SECTOR_SIZE)
        nGot = SECTOR_SIZE;
    memcpy(pBuffer, chunk, nGot);
}

int ScanLength(CFile& file)
{
    int32_t nLength = (int32_t)(uint32_t)file.GetLength();
    return (int)(nLength / SECTOR_SIZE);
}
}  // namespace cfb
