#include "LiteralRepair.h"

#include "ClassicRepair.h"
#include "SectorScans.h"

namespace {

// Each question answered by a scan of its own, as it is asked.
class CLiteralScans : public CScanAnswers {
public:
    explicit CLiteralScans(CFile& file) : m_file(file) {}
    int CountFatSectors() override { return ::CountFatSectors(m_file); }
    int FindFatSector(int nOrdinal, bool bSkipFirst) override { return ::FindFatSector(m_file, nOrdinal, bSkipFirst); }
    int FindRootDirectorySector() override { return ::FindRootDirectorySector(m_file); }

private:
    CFile& m_file;
};

}  // namespace

void RepairCompoundHeaderLiterally(CFile& file)
{
    CLiteralScans scans(file);
    RepairCompoundHeaderWith(file, scans);
}
