// Documents saved several times into one file (the tests' save writer):
// every save's header reads back that save's streams, and the earlier
// saves' structure lies in the file as a writer leaves it.
#include "CfbReader.h"
#include "CfbSaveHistory.h"
#include "CompoundFile.h"
#include "EngineTestFiles.h"
#include "SavedDocuments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

using namespace cfbtest;

namespace {

class SavedDocumentTest : public testing::TestWithParam<SavedDocumentCase> {};

std::string SavedDocumentTestName(const testing::TestParamInfo<SavedDocumentCase>& info)
{
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

// The latest save and the one before read back whole through their
// headers; saves written at the end leave every earlier one whole too.
TEST_P(SavedDocumentTest, SavesReadBackTheirStreams)
{
    const CfbSavedFile& file = GetParam().File();
    ASSERT_GE(file.saves.size(), 2u);
    const size_t nWhole = GetParam().placement == CfbPlacement::AtTheEnd ? 0 : file.saves.size() - 2;
    for (size_t n = nWhole; n < file.saves.size(); n++) {
        SCOPED_TRACE("save " + std::to_string(n + 1));
        Bytes b = file.bytes;
        std::copy(file.saves[n].header.begin(), file.saves[n].header.end(), b.begin());
        const CfbReadResult read = ReadCompoundFile(b);
        ASSERT_TRUE(read.bOk) << read.strError;
        EXPECT_EQ(file.saves[n].streams, read.streams);
    }
    const char* pszDump = getenv("SALVADOC_DUMP_SAVES");
    if (pszDump) {
        std::ofstream(std::string(pszDump) + "/" + GetParam().name + ".doc", std::ios::binary)
            .write((const char*)file.bytes.data(), (std::streamsize)file.bytes.size());
    }
}

// The latest save shares the FAT sectors whose entries did not change
// with the save before, and moved the others.
TEST_P(SavedDocumentTest, TheLatestSaveSharesSomeFatSectorsAndMovedOthers)
{
    const CfbSavedFile& file = GetParam().File();
    const CfbSavedFile::Save& before = file.saves[file.saves.size() - 2];
    const CfbSavedFile::Save& latest = file.Latest();
    size_t nShared = 0, nMoved = 0;
    for (size_t k = 0; k < std::min(before.fatSectors.size(), latest.fatSectors.size()); k++)
        (before.fatSectors[k] == latest.fatSectors[k] ? nShared : nMoved)++;
    EXPECT_GT(nMoved, 0u);
    if (GetParam().bSharesFatSectors)
        EXPECT_GT(nShared, 0u);
    EXPECT_NE(before.directorySectors.front(), latest.directorySectors.front());
}

INSTANTIATE_TEST_SUITE_P(SaveWriter, SavedDocumentTest, testing::ValuesIn(SavedDocumentCases()), SavedDocumentTestName);

}  // namespace
