/*
 * Builds the files and byte images that the engine's tests run on. Each repair writes its bytes to
 * a uniquely named temporary file, opens that file read-write and exclusive as a CFile, repairs
 * it, closes it and reads the result back. RepairedBytes runs both the one-pass and the literal
 * repair on the same input and fails the test where their outputs differ. The sector builders make
 * headers, FAT, text and directory sectors, and FileOf joins a header and its sectors in order
 * into an image, as WorkedExampleFile does for its fixed 41-sector file.
 */
#include "EngineTestFiles.h"

#include "ClassicRepair.h"
#include "LiteralRepair.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

using namespace cfb;

static unsigned long ProcessId()
{
#ifdef _WIN32
    return (unsigned long)GetCurrentProcessId();
#else
    return (unsigned long)getpid();
#endif
}

CTempFile::CTempFile()
{
    static int s_nCounter = 0;
    std::filesystem::path dir = std::filesystem::temp_directory_path();
    // The process id and the running count keep names apart, both between test processes run at
    // once and between temporary files in one process.
    std::string name = "salvadoc-engine-" + std::to_string(ProcessId()) + "-" +
                       std::to_string(++s_nCounter) + ".doc";
    m_strPath = (dir / name).string();
}

CTempFile::~CTempFile()
{
    // The result of the removal is ignored, so a file that is already gone causes no error here.
    std::remove(m_strPath.c_str());
}

void CTempFile::Write(const Bytes& content) const
{
    // Truncation lets shorter content fully replace a longer earlier write.
    std::ofstream out(m_strPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(content.data()), (std::streamsize)content.size());
    if (!out)
        throw std::runtime_error("cannot write " + m_strPath);
}

Bytes CTempFile::ReadAll() const
{
    std::ifstream in(m_strPath, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + m_strPath);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void CTempFile::Open(CFile& file) const
{
    CFileException error;
    if (!file.Open(m_strPath.c_str(), CFile::modeReadWrite | CFile::shareExclusive, &error))
        throw std::runtime_error("cannot open " + m_strPath);
}

Bytes RepairedBytesBy(void (*pfnRepair)(CFile&), const Bytes& content)
{
    CTempFile temp(content);
    {
        CFile file;
        temp.Open(file);
        pfnRepair(file);
        file.Close();
    }
    return temp.ReadAll();
}

Bytes RepairedByStructure(const Bytes& content, RebuildResult& rebuilt)
{
    CTempFile temp(content);
    {
        CFile file;
        temp.Open(file);
        rebuilt = RepairByStructure(file);
        file.Close();
    }
    return temp.ReadAll();
}

Bytes RepairedBytes(const Bytes& content)
{
    Bytes repaired = RepairedBytesBy(RepairCompoundHeader, content);
    Bytes literal = RepairedBytesBy(RepairCompoundHeaderLiterally, content);
    EXPECT_EQ(literal.size(), repaired.size()) << "the one-pass and the literal repair differ in length";
    if (literal != repaired) {
        size_t nAt = 0;
        // Finds the first differing offset: outputs that agree up to byte 600 report 600.
        while (nAt < literal.size() && nAt < repaired.size() && literal[nAt] == repaired[nAt])
            nAt++;
        ADD_FAILURE() << "the one-pass repair differs from the literal repair from offset " << nAt << " of a "
                      << content.size() << "-byte file";
    }
    return repaired;
}

Sector FilledSector(unsigned char byte)
{
    Sector s;
    s.fill(byte);
    return s;
}

Sector FatSectorOf(const std::vector<uint32_t>& entries)
{
    // The 0xFF fill makes each unset entry read 0xFFFFFFFF (FREESECT), and entries past the 128th
    // are dropped.
    Sector s = FilledSector(0xFF);
    for (size_t i = 0; i < entries.size() && i < 128; i++)
        SetLE32(&s[4 * i], entries[i]);
    return s;
}

std::vector<uint32_t> ChainEntries(uint32_t first, int count)
{
    std::vector<uint32_t> e;
    // For example, ChainEntries(36, 4) gives 37, 38, 39, ENDOFCHAIN, and a count of 1 or less
    // gives only ENDOFCHAIN.
    for (int i = 0; i + 1 < count; i++)
        e.push_back(first + (uint32_t)i + 1);
    e.push_back(ENDOFCHAIN);
    return e;
}

Sector TextSector(int seed)
{
    static const char kWords[] = "the quick brown fox jumps over a lazy dog while Word keeps "
                                 "writing its document text into the stream sectors ";
    Sector s;
    // The seed shifts the starting point in the text, so sectors with different seeds hold
    // different bytes.
    for (int i = 0; i < 512; i++)
        s[i] = (unsigned char)kWords[(i * 7 + seed * 13) % (sizeof kWords - 1)];
    return s;
}

void PutDirEntry(Sector& sector, int index, const std::u16string& name, int nNameLength, int nType,
                 int nColour)
{
    unsigned char* p = &sector[128 * index];
    for (size_t i = 0; i < name.size(); i++) {
        // No terminator is written here, so the sector's zero fill supplies it, which is why "Root
        // Entry" takes length 22: 10 characters plus the terminator, times 2 bytes each.
        p[2 * i] = (unsigned char)name[i];
        p[2 * i + 1] = (unsigned char)(name[i] >> 8);
    }
    p[DIR_OFS_NAME_LENGTH] = (unsigned char)nNameLength;
    p[DIR_OFS_NAME_LENGTH + 1] = (unsigned char)(nNameLength >> 8);
    p[DIR_OFS_OBJECT_TYPE] = (unsigned char)nType;
    p[DIR_OFS_COLOR] = (unsigned char)nColour;
}

Sector RootDirectorySector()
{
    Sector s = FilledSector(0);
    PutDirEntry(s, 0, u"Root Entry", 22, 5, 1);
    PutDirEntry(s, 1, u"WordDocument", 26, 2, 1);
    for (int i = 0; i < 4; i++) {
        // Sibling and child ids: NOSTREAM where no entry is linked.
        for (int f : {0x44, 0x48, 0x4C})
            SetLE32(&s[128 * i + f], 0xFFFFFFFFu);
    }
    // 0x4C is the child field of entry 0, the root.
    SetLE32(&s[0x4C], 1);   // the root's child is the stream
    return s;
}

Bytes FileOf(const Bytes& header, const std::vector<Sector>& sectors)
{
    Bytes b = header;
    for (const Sector& s : sectors)
        b.insert(b.end(), s.begin(), s.end());
    return b;
}

Bytes BlankHeader()
{
    Bytes h(512, 0);
    for (int j = 0; j < HEADER_DIFAT_ENTRIES; j++)
        SetDifatEntry(h, j, FREESECT);
    return h;
}

Bytes WorkedExampleFile()
{
    std::vector<Sector> sectors;
    for (int i = 0; i <= 33; i++)
        sectors.push_back(TextSector(i));
    // The FAT: the text chain 0..33, itself, the mini FAT, the directory.
    std::vector<uint32_t> fat = ChainEntries(0, 34);
    fat.push_back(FATSECT);
    fat.push_back(ENDOFCHAIN);
    for (uint32_t v : ChainEntries(36, 4))
        fat.push_back(v);
    sectors.push_back(FatSectorOf(fat));
    // The mini FAT chains mini sectors 0 to 2, and mini sector 3 stands alone.
    sectors.push_back(FatSectorOf({1, 2, ENDOFCHAIN, ENDOFCHAIN}));
    sectors.push_back(RootDirectorySector());
    for (int i = 37; i <= 39; i++) {
        Sector d = FilledSector(0);
        for (int k = 0; k < 4; k++)
            PutDirEntry(d, k, u"", 0, 0, 0);
        sectors.push_back(d);
    }

    Bytes h = BlankHeader();
    // These header values do not match the sectors: the FAT is in sector 34, not 100, and the
    // directory starts at 36.
    SetDifatEntry(h, 0, 100);
    SetLe32(h, OFS_NUM_FAT_SECTORS, 1);
    SetLe32(h, OFS_NUM_MINIFAT, 1);
    SetLe32(h, OFS_FIRST_MINIFAT, 35);
    SetLe32(h, OFS_FIRST_DIR_SECTOR, ENDOFCHAIN);
    SetLe32(h, OFS_FIRST_DIFAT, ENDOFCHAIN);
    SetLe32(h, OFS_NUM_DIFAT, 7);
    return FileOf(h, sectors);
}
