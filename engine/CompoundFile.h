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
// A DIFAT sector lists 127 FAT sectors; its last entry locates the next.
const int DIFAT_ENTRIES_PER_SECTOR = 127;
const int DIR_ENTRIES_PER_SECTOR = SECTOR_SIZE / DIR_ENTRY_SIZE;
const int MINI_SECTOR_SIZE = 64;
// Streams under this many bytes live in the mini stream.
const uint32_t MINI_STREAM_CUTOFF = 4096;
// Sector numbers from 0xFFFFFFFA up are marks, so a file can hold at most
// 2^32 - 6 sectors.
const uint32_t MAX_SECTOR_COUNT = 0xFFFFFFFAu;

const unsigned char SIGNATURE[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// The minor version writers stamp on version-3 files.
const uint16_t MINOR_VERSION_3E = 0x003E;
const uint16_t BYTE_ORDER_LITTLE_ENDIAN = 0xFFFE;
const uint16_t MAJOR_VERSION_3 = 3;
const uint16_t SECTOR_SHIFT_512 = 9;
const uint16_t MINI_SECTOR_SHIFT_64 = 6;

const uint32_t FREESECT = 0xFFFFFFFFu;
const uint32_t ENDOFCHAIN = 0xFFFFFFFEu;
const uint32_t FATSECT = 0xFFFFFFFDu;
const uint32_t DIFSECT = 0xFFFFFFFCu;
// Whether a FAT entry names a sector (the next of a chain), not a mark.
inline bool IsSectorNumber(uint32_t v)
{
    return v < MAX_SECTOR_COUNT;
}
// Whether a FAT entry is one of the four marks (the values 0xFFFFFFFA and
// 0xFFFFFFFB are reserved, neither a sector nor a mark).
inline bool IsSpecialValue(uint32_t v)
{
    return v == FREESECT || v == ENDOFCHAIN || v == FATSECT || v == DIFSECT;
}
// The name of a mark a FAT entry can hold instead of a sector number;
// nullptr for any other value.
inline const char* MarkName(uint32_t v)
{
    switch (v) {
    case FREESECT: return "FREESECT";
    case ENDOFCHAIN: return "ENDOFCHAIN";
    case FATSECT: return "FATSECT";
    case DIFSECT: return "DIFSECT";
    default: return nullptr;
    }
}
// A directory link (sibling or child) that names no entry.
const uint32_t NOSTREAM = 0xFFFFFFFFu;

// Where sector s starts: after the 512-byte header, counted in 64 bits so
// that no sector number wraps to another place in the file.
inline uint64_t SectorPosition(uint32_t nSector)
{
    return (uint64_t)HEADER_SIZE + (uint64_t)nSector * SECTOR_SIZE;
}

// Header field offsets.
const int OFS_SIGNATURE = 0x00;
const int OFS_CLSID = 0x08;
const int OFS_MINOR_VERSION = 0x18;
const int OFS_MAJOR_VERSION = 0x1A;
const int OFS_BYTE_ORDER = 0x1C;
const int OFS_SECTOR_SHIFT = 0x1E;
const int OFS_MINI_SECTOR_SHIFT = 0x20;
const int OFS_RESERVED = 0x22;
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

// The header's fields before the DIFAT, in header order, under their names
// in the format, with how each is shown.
enum class FieldKind {
    Bytes,    // hex bytes
    Hex16,    // a 16-bit number, as 0x003E
    Count,    // a 32-bit count, in decimal
    Sector    // a 32-bit sector number, the marks by name
};
struct HeaderField {
    int nOffset;
    int nSize;
    const char* pszName;
    FieldKind kind;
};
inline constexpr HeaderField kHeaderFields[] = {
    {OFS_SIGNATURE, 8, "Header Signature", FieldKind::Bytes},
    {OFS_CLSID, 16, "Header CLSID", FieldKind::Bytes},
    {OFS_MINOR_VERSION, 2, "Minor Version", FieldKind::Hex16},
    {OFS_MAJOR_VERSION, 2, "Major Version", FieldKind::Hex16},
    {OFS_BYTE_ORDER, 2, "Byte Order", FieldKind::Hex16},
    {OFS_SECTOR_SHIFT, 2, "Sector Shift", FieldKind::Hex16},
    {OFS_MINI_SECTOR_SHIFT, 2, "Mini Sector Shift", FieldKind::Hex16},
    {OFS_RESERVED, 6, "Reserved", FieldKind::Bytes},
    {OFS_NUM_DIR_SECTORS, 4, "Number of Directory Sectors", FieldKind::Count},
    {OFS_NUM_FAT_SECTORS, 4, "Number of FAT Sectors", FieldKind::Count},
    {OFS_FIRST_DIR_SECTOR, 4, "First Directory Sector Location", FieldKind::Sector},
    {OFS_TRANSACTION, 4, "Transaction Signature Number", FieldKind::Count},
    {OFS_MINI_CUTOFF, 4, "Mini Stream Cutoff Size", FieldKind::Count},
    {OFS_FIRST_MINIFAT, 4, "First Mini FAT Sector Location", FieldKind::Sector},
    {OFS_NUM_MINIFAT, 4, "Number of Mini FAT Sectors", FieldKind::Count},
    {OFS_FIRST_DIFAT, 4, "First DIFAT Sector Location", FieldKind::Sector},
    {OFS_NUM_DIFAT, 4, "Number of DIFAT Sectors", FieldKind::Count},
};

// Directory entry field offsets.
const int DIR_OFS_NAME_LENGTH = 0x40;
const int DIR_OFS_OBJECT_TYPE = 0x42;
const int DIR_OFS_COLOR = 0x43;
const int DIR_OFS_LEFT = 0x44;
const int DIR_OFS_RIGHT = 0x48;
const int DIR_OFS_CHILD = 0x4C;
const int DIR_OFS_CLSID = 0x50;
const int DIR_OFS_STATE_BITS = 0x60;
// FILETIMEs, eight bytes each.
const int DIR_OFS_CREATED = 0x64;
const int DIR_OFS_MODIFIED = 0x6C;
const int DIR_OFS_START = 0x74;
// Eight bytes; a version-3 reader takes the low four.
const int DIR_OFS_SIZE = 0x78;
// The name field holds up to 32 UTF-16 units, the terminating zero included.
const int DIR_MAX_NAME_LENGTH = 64;

// Object types of directory entries.
const int OBJ_UNUSED = 0;
const int OBJ_STORAGE = 1;
const int OBJ_STREAM = 2;
const int OBJ_ROOT = 5;
// Colour flags of the directory's red-black tree.
const int COLOR_RED = 0;
const int COLOR_BLACK = 1;

inline uint32_t GetLE32(const unsigned char* p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
inline uint16_t GetLE16(const unsigned char* p)
{
    return (uint16_t)(p[0] | (p[1] << 8));
}
inline uint64_t GetLE64(const unsigned char* p)
{
    return (uint64_t)GetLE32(p) | ((uint64_t)GetLE32(p + 4) << 32);
}
// a / b rounded up: how many sectors (entries, ...) of b hold a.
inline uint64_t CeilDiv(uint64_t a, uint64_t b)
{
    return (a + b - 1) / b;
}
inline void SetLE32(unsigned char* p, uint32_t v)
{
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
    p[2] = (unsigned char)(v >> 16);
    p[3] = (unsigned char)(v >> 24);
}
inline void SetLE16(unsigned char* p, uint16_t v)
{
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
}
inline void SetLE64(unsigned char* p, uint64_t v)
{
    SetLE32(p, (uint32_t)v);
    SetLE32(p + 4, (uint32_t)(v >> 32));
}

// Writes offsets 0x00 to 0x2B of a header as every version-3 file with
// 512-byte sectors holds them: the signature, a zero CLSID, minor version
// 0x3E, major version 3, the byte order, the sector shifts, zero reserved
// bytes and a zero Number of Directory Sectors.
inline void StampFixedHeaderFields(unsigned char* pHeader)
{
    for (int i = 0; i < OFS_NUM_FAT_SECTORS; i++)
        pHeader[i] = 0;
    for (int i = 0; i < (int)sizeof SIGNATURE; i++)
        pHeader[OFS_SIGNATURE + i] = SIGNATURE[i];
    SetLE16(pHeader + OFS_MINOR_VERSION, MINOR_VERSION_3E);
    SetLE16(pHeader + OFS_MAJOR_VERSION, MAJOR_VERSION_3);
    SetLE16(pHeader + OFS_BYTE_ORDER, BYTE_ORDER_LITTLE_ENDIAN);
    SetLE16(pHeader + OFS_SECTOR_SHIFT, SECTOR_SHIFT_512);
    SetLE16(pHeader + OFS_MINI_SECTOR_SHIFT, MINI_SECTOR_SHIFT_64);
}
}  // namespace cfb
