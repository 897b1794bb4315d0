// Rebuilding the header: stamp the fixed fields of a version-3 header,
// then re-derive the FAT and mini FAT counts, the DIFAT and the directory
// location from what the scans find in the sectors.
#include "HeaderRepair.h"

#include "CompoundFile.h"
#include "Files.h"
#include "SectorClassifiers.h"
#include "SectorReader.h"
#include "SectorSurvey.h"

#include <cstdint>
#include <cstring>

using namespace cfb;

namespace {
// Signature, CLSID, versions, byte order, sector shifts, reserved bytes and
// the Number of Directory Sectors: offsets 0x00 to 0x2B.
const unsigned char kHeaderTemplate[44] = {
    0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0x3E, 0x00, 0x03, 0x00, 0xFE, 0xFF, 0x09, 0x00, 0x06, 0x00,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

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

void RepairCompoundHeaderWith(CFile& file, CScanAnswers& answers)
{
    // Step 1. The tail of H that a file under 512 bytes cannot fill stays zero.
    const int n = ScanLength(file);
    const uint32_t nHighest = (uint32_t)n;   // the in-range limit, unsigned
    auto InRange = [nHighest](uint32_t x) { return x <= nHighest; };

    unsigned char header[HEADER_SIZE] = {};
    file.Seek(0, CFile::begin);
    ReadSector(file, header);
    unsigned char asRead[HEADER_SIZE];
    memcpy(asRead, header, HEADER_SIZE);

    // Steps 2 to 4.
    memcpy(header, kHeaderTemplate, sizeof kHeaderTemplate);
    SetField(header, OFS_TRANSACTION, 0);
    SetField(header, OFS_MINI_CUTOFF, 4096);
    if (Field(header, OFS_FIRST_DIFAT) == ENDOFCHAIN)
        SetField(header, OFS_NUM_DIFAT, 0);

    // Step 5.
    const uint32_t S = Field(asRead, OFS_NUM_FAT_SECTORS) + Field(asRead, OFS_NUM_MINIFAT);
    const uint32_t F = (uint32_t)answers.CountFatSectors();

    // Step 6. The header lists entries 0 to 108 only: when entries 1 to 108
    // hold no FREESECT the DIFAT is full and k is 109, the number it lists.
    if (Field(asRead, DifatOffset(0)) != FREESECT) {
        uint32_t k = HEADER_DIFAT_ENTRIES;
        for (int j = 1; j < HEADER_DIFAT_ENTRIES; j++) {
            if (Field(asRead, DifatOffset(j)) == FREESECT) {
                k = (uint32_t)j;
                break;
            }
        }
        if (Field(header, OFS_NUM_FAT_SECTORS) < k)
            SetField(header, OFS_NUM_FAT_SECTORS, k);
    }

    // Step 7.
    if (!InRange(Field(header, DifatOffset(0))))
        SetField(header, DifatOffset(0), 0);

    // Step 8.
    unsigned char sector[SECTOR_SIZE];
    ReadNamedSector(file, Field(header, DifatOffset(0)), sector);
    uint32_t R = 0;
    if (!IsFatSector(sector) && EstimateFatOrdinal(sector, 0) != 1) {
        SetField(header, DifatOffset(0), (uint32_t)answers.FindFatSector(0, false));
        R = 1;
        // The refill ends after entry 108 at the latest, the last entry the
        // header holds, so R never exceeds 109.
        for (int j = 1; j < HEADER_DIFAT_ENTRIES; j++) {
            if (Field(asRead, DifatOffset(j)) == FREESECT)
                break;
            if ((int32_t)Field(header, DifatOffset(j - 1)) >= 128)
                break;
            SetField(header, DifatOffset(j), (uint32_t)answers.FindFatSector(j, false));
            R = (uint32_t)j + 1;
        }
    }

    // Steps 9 and 10.
    if (S != F && Field(header, OFS_NUM_FAT_SECTORS) < R)
        SetField(header, OFS_NUM_FAT_SECTORS, R);
    SetField(header, OFS_NUM_MINIFAT, F - Field(header, OFS_NUM_FAT_SECTORS));

    // Step 11. The second sector that matches ordinal 0; the first is taken
    // for the FAT's own first sector.
    if (!InRange(Field(header, OFS_FIRST_MINIFAT)))
        SetField(header, OFS_FIRST_MINIFAT, 1);
    ReadNamedSector(file, Field(header, OFS_FIRST_MINIFAT), sector);
    if (!IsFatSector(sector))
        SetField(header, OFS_FIRST_MINIFAT, (uint32_t)answers.FindFatSector(0, true));

    // Step 12.
    if (!InRange(Field(header, OFS_FIRST_DIR_SECTOR)))
        SetField(header, OFS_FIRST_DIR_SECTOR, 0);
    unsigned char directory[SECTOR_SIZE];
    ReadNamedSector(file, Field(header, OFS_FIRST_DIR_SECTOR), directory);
    if (!(IsDirectorySector(directory) && directory[DIR_OFS_OBJECT_TYPE] == 5))
        SetField(header, OFS_FIRST_DIR_SECTOR, (uint32_t)answers.FindRootDirectorySector());

    // Step 13.
    file.Seek(0, CFile::begin);
    file.Write(header, HEADER_SIZE);
}
