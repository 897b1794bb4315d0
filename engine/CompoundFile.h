// Layout facts of a version-3 compound file (512-byte sectors) that the
// repair engine relies on.
#pragma once

#include <cstdint>

namespace cfb {
const int SECTOR_SIZE = 512;
const int HEADER_SIZE = 512;
const int FAT_ENTRIES_PER_SECTOR = 128;
const int DIR_ENTRY_SIZE = 128;
const int HEADER_DIFAT_ENTRIES = 109;

const uint32_t FREESECT = 0xFFFFFFFFu;
const uint32_t ENDOFCHAIN = 0xFFFFFFFEu;
const uint32_t FATSECT = 0xFFFFFFFDu;
const uint32_t DIFSECT = 0xFFFFFFFCu;

// Header field offsets.
const int OFS_NUM_DIR_SECTORS = 0x28;
const int OFS_NUM_FAT_SECTORS = 0x2C;
const int OFS_FIRST_DIR_SECTOR = 0x30;
const int OFS_TRANSACTION = 0x34;
const int OFS_MINI_CUTOFF = 0x38;
const int OFS_FIRST_MINIFAT = 0x3C;
const int OFS_NUM_MINIFAT = 0x40;
const int OFS_FIRST_DIFAT = 0x44;
const int OFS_NUM_DIFAT = 0x48;
const int OFS_DIFAT = 0x4C;

// Directory entry field offsets.
const int DIR_OFS_NAME_LENGTH = 0x40;
const int DIR_OFS_OBJECT_TYPE = 0x42;
const int DIR_OFS_COLOR = 0x43;

inline uint32_t GetLE32(const unsigned char* p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
inline uint16_t GetLE16(const unsigned char* p)
{
    return (uint16_t)(p[0] | (p[1] << 8));
}
inline void SetLE32(unsigned char* p, uint32_t v)
{
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
    p[2] = (unsigned char)(v >> 16);
    p[3] = (unsigned char)(v >> 24);
}
}  // namespace cfb
