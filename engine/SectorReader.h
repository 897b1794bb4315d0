// The engine's one way of reading a sector from the open file.
#pragma once

class CFile;

namespace cfb {
// Asks the file for 512 bytes at its current position and accepts fewer.
// Only the bytes the file supplies are stored; the rest of pBuffer keeps
// what it held before, whatever the file backend does with its buffer.
void ReadSector(CFile& file, unsigned char* pBuffer);

// n: the file length taken as a signed 32-bit byte count, divided by 512
// with the remainder dropped. It counts the header too, so a scan visits
// sectors 0 to n - 1; a file of 2 GiB or more gives n of 0 or less.
int ScanLength(CFile& file);

// Offset of sector s: the sector after the 512-byte header, counted in
// 64 bits so that no sector number wraps to another place in the file.
inline long long SectorOffset(unsigned int nSector)
{
    return ((long long)nSector + 1) * 512;
}
}  // namespace cfb
