// Temporary files and sector builders for the engine's tests. The engine
// works on a real open CFile, so every case writes its bytes to a
// temporary file first (the same code runs natively and under Wine).
#pragma once

#include "CompoundFile.h"
#include "Files.h"
#include "StructuralRebuild.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<unsigned char> Bytes;
typedef std::array<unsigned char, 512> Sector;

// A file in the temporary folder, removed when the object goes.
class CTempFile {
public:
    CTempFile();
    explicit CTempFile(const Bytes& content) : CTempFile() { Write(content); }
    ~CTempFile();
    CTempFile(const CTempFile&) = delete;
    CTempFile& operator=(const CTempFile&) = delete;

    const std::string& Path() const { return m_strPath; }
    void Write(const Bytes& content) const;
    Bytes ReadAll() const;
    // Opens the file for reading and writing, as the repair job does.
    void Open(CFile& file) const;

private:
    std::string m_strPath;
};

// Writes the bytes to a temporary file, repairs it with pfnRepair and
// returns the result.
Bytes RepairedBytesBy(void (*pfnRepair)(CFile&), const Bytes& content);
// The same with the program's one-pass repair, which must give exactly
// what the literal repair (a pass per scan) gives: a difference fails the
// test. Every repair of the engine's tests goes through here.
Bytes RepairedBytes(const Bytes& content);

// The tool's default repair of the bytes (RepairByStructure on a copy):
// the result, and what the rebuild made of them.
Bytes RepairedByStructure(const Bytes& content, RebuildResult& rebuilt);

// Little-endian access to a byte image.
inline uint32_t Le32(const unsigned char* p) { return cfb::GetLE32(p); }
inline uint32_t Le32(const Bytes& b, size_t off) { return cfb::GetLE32(&b[off]); }
inline void SetLe32(Bytes& b, size_t off, uint32_t v) { cfb::SetLE32(&b[off], v); }
inline uint32_t DifatEntry(const Bytes& b, int j) { return Le32(b, cfb::OFS_DIFAT + 4 * j); }
inline void SetDifatEntry(Bytes& b, int j, uint32_t v) { SetLe32(b, cfb::OFS_DIFAT + 4 * j, v); }

// Sectors.
Sector FilledSector(unsigned char byte);
// A FAT sector whose entries are given from entry 0 on, the rest FREESECT.
Sector FatSectorOf(const std::vector<uint32_t>& entries);
// Entries 0..count-2 hold first+1, first+2, ...; entry count-1 ENDOFCHAIN.
std::vector<uint32_t> ChainEntries(uint32_t first, int count);
// Printable text that no classifier takes for a FAT or directory sector.
Sector TextSector(int seed);
// Directory entry i of a sector: an ASCII name widened to UTF-16, the given
// name length field, object type and colour.
void PutDirEntry(Sector& sector, int index, const std::u16string& name, int nNameLength, int nType,
                 int nColour);
// A directory sector such as a sound file starts with: the root entry
// ("Root Entry", length 22, type 5), a stream and two empty entries.
Sector RootDirectorySector();

// A file image: a header, then sectors 0, 1, ... in order.
Bytes FileOf(const Bytes& header, const std::vector<Sector>& sectors);
// A header holding only FREESECT DIFAT entries and zeros elsewhere.
Bytes BlankHeader();

// The 41-sector file of the header-repair walk-through: text in sectors 0
// to 33, the FAT in 34, the mini FAT in 35, the directory in 36 to 39, and
// a header with DIFAT entry 0 = 100, First Directory Sector Location
// ENDOFCHAIN and Number of DIFAT Sectors 7.
Bytes WorkedExampleFile();
