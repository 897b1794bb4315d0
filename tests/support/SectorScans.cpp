// The three scans: one sequential pass from sector 0 through one buffer.
#include "SectorScans.h"

#include "CompoundFile.h"
#include "Files.h"
#include "SectorClassifiers.h"
#include "SectorReader.h"

using namespace cfb;

namespace {
// The frame the scans share: seek to sector 0, then read sectors 0 to
// n - 1 back to back into the scan's own buffer. The buffer starts zeroed,
// so a short first read (files of 512 to 1023 bytes) leaves zeros behind
// the bytes it got; later short reads leave the previous sector's bytes.
class CSectorScan {
public:
    explicit CSectorScan(CFile& file) : m_file(file)
    {
        m_file.Seek(HEADER_SIZE, CFile::begin);
        m_nSectors = ScanLength(m_file);
    }
    // Reads the next sector; false once sectors 0 to n - 1 have been read.
    bool Next()
    {
        if (m_nNext >= m_nSectors)
            return false;
        ReadSector(m_file, m_buffer);
        m_nNext++;
        return true;
    }
    int Current() const { return m_nNext - 1; }
    const unsigned char* Buffer() const { return m_buffer; }

private:
    CFile& m_file;
    int m_nSectors = 0;
    int m_nNext = 0;
    unsigned char m_buffer[SECTOR_SIZE] = {};
};
}  // namespace

int FindFatSector(CFile& file, int nOrdinal, bool bSkipFirst)
{
    CSectorScan scan(file);
    while (scan.Next()) {
        if (!IsFatSector(scan.Buffer()) || EstimateFatOrdinal(scan.Buffer(), nOrdinal) != nOrdinal)
            continue;
        if (bSkipFirst) {
            bSkipFirst = false;
            continue;
        }
        return scan.Current();
    }
    return -1;
}

int CountFatSectors(CFile& file)
{
    CSectorScan scan(file);
    int nCount = 0;
    while (scan.Next()) {
        if (IsFatSector(scan.Buffer()))
            nCount++;
    }
    return nCount;
}

int FindRootDirectorySector(CFile& file)
{
    CSectorScan scan(file);
    while (scan.Next()) {
        if (IsDirectorySector(scan.Buffer()) && scan.Buffer()[DIR_OFS_OBJECT_TYPE] == 5)
            return scan.Current();
    }
    return -1;
}
