// The classic repair: stamp the fixed fields of a version-3 header, then
// re-derive the FAT and mini FAT counts, the DIFAT and the directory
// location from what the scans find in the sectors.
#include "ClassicRepair.h"

#include "CompoundFile.h"
#include "Files.h"
#include "SectorClassifiers.h"
#include "SectorReader.h"
#include "SectorSurvey.h"

#include <cstdint>
#include <cstring>

using namespace cfb;

namespace {

uint32_t Field(const unsigned char* pHeader, int nOffset)
{
    return GetLE32(pHeader + nOffset);
}

void SetField(unsigned char* pHeader, int nOffset, uint32_t nValue)
{
    SetLE32(pHeader + nOffset, nValue);
}

int DifatOffset(int nEntry)
{
    return OFS_DIFAT + 4 * nEntry;
}

// Reads sector nSector into pBuffer. The repair's own buffers are zeroed
// before each read, so the part of a sector that lies past the end of the
// file (all of sector n, the tail of sector n - 1) is judged as zeros: it
// never passes for a FAT sector or for the root's directory sector.
void ReadNamedSector(CFile& file, uint32_t nSector, unsigned char* pBuffer)
{
    memset(pBuffer, 0, SECTOR_SIZE);
    file.Seek(SectorOffset(nSector), CFile::begin);
    ReadSector(file, pBuffer);
}

// The scans answered from one pass over the file, made when the first of
// them is asked, where the repair's first scan comes.
class CSurveyAnswers : public CScanAnswers {
public:
    explicit CSurveyAnswers(CFile& file) : m_file(file) {}
    int CountFatSectors() override { return Survey().CountFatSectors(); }
    int FindFatSector(int nOrdinal, bool bSkipFirst) override { return Survey().FindFatSector(nOrdinal, bSkipFirst); }
    int FindRootDirectorySector() override { return Survey().FindRootDirectorySector(); }

private:
    const CSectorSurvey& Survey()
    {
        if (!m_bSurveyed) {
            SurveyFile(m_file, m_survey);
            m_bSurveyed = true;
        }
        return m_survey;
    }

    CFile& m_file;
    CSectorSurvey m_survey;
    bool m_bSurveyed = false;
};
}  // namespace

void RepairCompoundHeader(CFile& file)
{
    CSurveyAnswers answers(file);
    RepairCompoundHeaderWith(file, answers);
}

namespace {

// A sector number the file can hold: 0 to n, n being ScanLength's count.
// Sector n itself lies past the end; read, it gives zeros.
struct CInRange {
    uint32_t nLast;
    bool operator()(uint32_t nSector) const { return nSector <= nLast; }
};

// The fields every version-3 header with 512-byte sectors holds the same:
// the signature, CLSID, versions, byte order, sector shifts, reserved
// bytes and Number of Directory Sectors, the transaction signature and
// the mini stream cutoff; and no DIFAT sectors counted where none is
// located.
void StampFixedFields(unsigned char* pHeader)
{
    StampFixedHeaderFields(pHeader);
    SetField(pHeader, OFS_TRANSACTION, 0);
    SetField(pHeader, OFS_MINI_CUTOFF, MINI_STREAM_CUTOFF);
    if (Field(pHeader, OFS_FIRST_DIFAT) == ENDOFCHAIN)
        SetField(pHeader, OFS_NUM_DIFAT, 0);
}

// The FAT counts at least as many sectors as the damaged header's DIFAT
// lists before its first FREESECT (when its first entry is not FREESECT).
// The header lists entries 0 to 108 only: when entries 1 to 108 hold no
// FREESECT the list is full and it lists 109.
void RaiseFatCountToListedEntries(const unsigned char* pDamaged, unsigned char* pHeader)
{
    if (Field(pDamaged, DifatOffset(0)) == FREESECT)
        return;
    uint32_t nListedDifatEntries = HEADER_DIFAT_ENTRIES;
    for (int j = 1; j < HEADER_DIFAT_ENTRIES; j++) {
        if (Field(pDamaged, DifatOffset(j)) == FREESECT) {
            nListedDifatEntries = (uint32_t)j;
            break;
        }
    }
    if (Field(pHeader, OFS_NUM_FAT_SECTORS) < nListedDifatEntries)
        SetField(pHeader, OFS_NUM_FAT_SECTORS, nListedDifatEntries);
}

// DIFAT entry 0 out of range becomes sector 0. When the sector it names
// is no FAT sector, the entries are found again by ordinal, as far as the
// damaged header lists them and while the one before lies in the first
// 128 sectors. Returns how many were found again (0 to 109).
uint32_t RefillDifat(CFile& file, const unsigned char* pDamaged, unsigned char* pHeader, CScanAnswers& answers,
                     CInRange inRange)
{
    if (!inRange(Field(pHeader, DifatOffset(0))))
        SetField(pHeader, DifatOffset(0), 0);
    unsigned char sector[SECTOR_SIZE];
    ReadNamedSector(file, Field(pHeader, DifatOffset(0)), sector);
    if (IsFatSector(sector) || EstimateFatOrdinal(sector, 0) == 1)
        return 0;
    SetField(pHeader, DifatOffset(0), (uint32_t)answers.FindFatSector(0, false));
    uint32_t nRefilledDifatEntries = 1;
    // The refill ends after entry 108 at the latest, the last entry the
    // header holds, so it never exceeds 109.
    for (int j = 1; j < HEADER_DIFAT_ENTRIES; j++) {
        if (Field(pDamaged, DifatOffset(j)) == FREESECT)
            break;
        if ((int32_t)Field(pHeader, DifatOffset(j - 1)) >= FAT_ENTRIES_PER_SECTOR)
            break;
        SetField(pHeader, DifatOffset(j), (uint32_t)answers.FindFatSector(j, false));
        nRefilledDifatEntries = (uint32_t)j + 1;
    }
    return nRefilledDifatEntries;
}

// The FAT count raised to the entries found again, unless the damaged
// header's FAT and mini FAT counts add up to the FAT-looking sectors; the
// mini FAT counts the FAT-looking sectors the FAT does not.
void SetTableCounts(unsigned char* pHeader, uint32_t nCountedTableSectors, uint32_t nFatLookingSectors,
                    uint32_t nRefilledDifatEntries)
{
    if (nCountedTableSectors != nFatLookingSectors && Field(pHeader, OFS_NUM_FAT_SECTORS) < nRefilledDifatEntries)
        SetField(pHeader, OFS_NUM_FAT_SECTORS, nRefilledDifatEntries);
    SetField(pHeader, OFS_NUM_MINIFAT, nFatLookingSectors - Field(pHeader, OFS_NUM_FAT_SECTORS));
}

// The mini FAT's first sector, out of range taken as sector 1; when that
// is no FAT sector, the second sector that matches ordinal 0 (the first
// is taken for the FAT's own first sector).
void LocateMiniFat(CFile& file, unsigned char* pHeader, CScanAnswers& answers, CInRange inRange)
{
    if (!inRange(Field(pHeader, OFS_FIRST_MINIFAT)))
        SetField(pHeader, OFS_FIRST_MINIFAT, 1);
    unsigned char sector[SECTOR_SIZE];
    ReadNamedSector(file, Field(pHeader, OFS_FIRST_MINIFAT), sector);
    if (!IsFatSector(sector))
        SetField(pHeader, OFS_FIRST_MINIFAT, (uint32_t)answers.FindFatSector(0, true));
}

// The directory's first sector, out of range taken as sector 0; when that
// does not start with a root entry, the first sector that does.
void LocateDirectory(CFile& file, unsigned char* pHeader, CScanAnswers& answers, CInRange inRange)
{
    if (!inRange(Field(pHeader, OFS_FIRST_DIR_SECTOR)))
        SetField(pHeader, OFS_FIRST_DIR_SECTOR, 0);
    unsigned char directory[SECTOR_SIZE];
    ReadNamedSector(file, Field(pHeader, OFS_FIRST_DIR_SECTOR), directory);
    if (!(IsDirectorySector(directory) && directory[DIR_OFS_OBJECT_TYPE] == OBJ_ROOT))
        SetField(pHeader, OFS_FIRST_DIR_SECTOR, (uint32_t)answers.FindRootDirectorySector());
}

}  // namespace

void RepairCompoundHeaderWith(CFile& file, CScanAnswers& answers)
{
    const CInRange inRange = {(uint32_t)ScanLength(file)};
    // The header as the file holds it; of a file under 512 bytes, what it
    // cannot fill stays zero.
    unsigned char damaged[HEADER_SIZE] = {};
    file.Seek(0, CFile::begin);
    ReadSector(file, damaged);
    unsigned char header[HEADER_SIZE];
    memcpy(header, damaged, HEADER_SIZE);

    StampFixedFields(header);
    // The FAT-looking sectors are counted before any sector is searched
    // for: the scans come in this order.
    const uint32_t nCountedTableSectors = Field(damaged, OFS_NUM_FAT_SECTORS) + Field(damaged, OFS_NUM_MINIFAT);
    const uint32_t nFatLookingSectors = (uint32_t)answers.CountFatSectors();
    RaiseFatCountToListedEntries(damaged, header);
    const uint32_t nRefilledDifatEntries = RefillDifat(file, damaged, header, answers, inRange);
    SetTableCounts(header, nCountedTableSectors, nFatLookingSectors, nRefilledDifatEntries);
    LocateMiniFat(file, header, answers, inRange);
    LocateDirectory(file, header, answers, inRange);

    file.Seek(0, CFile::begin);
    file.Write(header, HEADER_SIZE);
}
