// The repair job's second try at a copy, on both builds: a copy the
// classic repair makes open is kept without the source being read again;
// one it does not is given the source's bytes and made what the tool
// makes of them; a source that is gone leaves the classic repair's copy;
// and a failed write of the copy is raised, not reported as an outcome.
#include "BatchProtocol.h"
#include "ByteSource.h"
#include "ClassicRepair.h"
#include "CompoundFile.h"
#include "CopyRecovery.h"
#include "DocumentRecovery.h"
#include "EngineTestFiles.h"
#include "MemFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

Bytes Fixture(const char* name)
{
    std::ifstream in(std::string(SALVADOC_FIXTURES_DIR "/") + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The signature wiped, and with bLoseDirectory the directory's location
// too: the classic repair then takes the early, empty root copy of sector
// 1 for the directory, and its copy does not open.
Bytes Damaged(const char* name, bool bLoseDirectory)
{
    Bytes b = Fixture(name);
    for (int i = 0; i < 8; i++)
        b[i] = 0;
    if (bLoseDirectory)
        SetLe32(b, cfb::OFS_FIRST_DIR_SECTOR, cfb::FREESECT);
    return b;
}

// What the tool's repair makes of the bytes, on a copy of its own.
Bytes RecoveredByTheEngine(const Bytes& bytes)
{
    CMemFile copy(bytes);
    CMemoryByteSource input(bytes.data(), bytes.size());
    DocumentRecovery recovery;
    RecoverDocument(copy, input, recovery);
    return copy.Bytes();
}

enum class Expect { ClassicCopy, EngineCopy };

struct CopyCase {
    const char* label;
    Bytes bytes;
    bool bSourceThere;   // the source can still be read when the copy is judged
    int nOutcome;
    Expect copy;
};

class CopyRecoveryTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyRecoveryTest, GivesItsOutcomeAndItsCopy)
{
    const CopyCase& c = GetParam();
    CTempFile source(c.bytes);
    CTempFile missing;
    CMemFile copy(c.bytes);
    RepairCompoundHeader(copy);
    const Bytes classic = copy.Bytes();
    EXPECT_EQ(c.nOutcome, RecoverUnreadableCopy(copy, (c.bSourceThere ? source : missing).Path().c_str(),
                                                RepairCompoundHeader));
    EXPECT_EQ(c.copy == Expect::ClassicCopy ? classic : RecoveredByTheEngine(c.bytes), copy.Bytes());
    EXPECT_NE(classic, RecoveredByTheEngine(c.bytes)) << "the case cannot tell the copies apart";
}

const CopyCase kCases[] = {
    // Not read again: it is gone, and the copy is kept all the same.
    {"ACopyThatOpensIsKept", Damaged("report.doc", false), false, PROGRESS_OK, Expect::ClassicCopy},
    {"AnUnreadableCopyIsMadeAsTheToolMakesIt", Damaged("letter.doc", true), true, PROGRESS_OK,
     Expect::EngineCopy},
    {"ASourceGoneLeavesTheClassicCopy", Damaged("letter.doc", true), false, PROGRESS_NOT_READABLE,
     Expect::ClassicCopy},
};

INSTANTIATE_TEST_SUITE_P(Copies, CopyRecoveryTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CopyCase>& info) { return info.param.label; });

// A copy that refuses every write from the moment it is armed.
class CFullDiskFile : public CMemFile {
public:
    using CMemFile::CMemFile;
    void Write(const void* lpBuf, UINT nCount) override
    {
        if (m_bFull)
            throw CFileException(CFileException::diskFull, 28);
        CMemFile::Write(lpBuf, nCount);
    }
    bool m_bFull = false;
};

TEST(CopyRecovery, AWriteThatFailsIsRaisedNotReported)
{
    const Bytes bytes = Damaged("letter.doc", true);
    CTempFile source(bytes);
    CFullDiskFile copy(bytes);
    RepairCompoundHeader(copy);
    copy.m_bFull = true;
    EXPECT_THROW(RecoverUnreadableCopy(copy, source.Path().c_str(), RepairCompoundHeader), CFileException);
}

}  // namespace
