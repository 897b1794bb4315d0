// The three scans over real files: short files, files whose length is a
// multiple of 512 (the last sector visited lies past the end and repeats
// the one before), incomplete tails, and the skip-first flag.
#include "EngineTestFiles.h"
#include "SectorScans.h"

#include <gtest/gtest.h>

#include <functional>

using namespace cfb;

namespace {

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes b;
    for (const Bytes& p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

Bytes Repeat(unsigned char byte, size_t count)
{
    return Bytes(count, byte);
}

Bytes Part(const Sector& s, size_t count = 512)
{
    return Bytes(s.begin(), s.begin() + count);
}

Bytes Sectors(std::initializer_list<Sector> sectors)
{
    return FileOf(Repeat(0x11, 512), sectors);
}

struct ScanCase {
    const char* name;
    std::function<Bytes()> make;
    int nCount;          // CountFatSectors
    int nFirstFat;       // FindFatSector(0, false)
    int nSecondFat;      // FindFatSector(0, true)
    int nRoot;           // FindRootDirectorySector
};

const Sector kFree = FilledSector(0xFF);
const Sector kZero = FilledSector(0);

const ScanCase kScanCases[] = {
    {"empty_file", [] { return Bytes(); }, 0, -1, -1, -1},
    {"300_bytes_0xFF", [] { return Repeat(0xFF, 300); }, 0, -1, -1, -1},
    {"511_bytes_0xFF", [] { return Repeat(0xFF, 511); }, 0, -1, -1, -1},
    // n = 1: sector 0 starts at the end of the file and reads nothing; the
    // scan's buffer starts zeroed, and zeros are no FAT and no root.
    {"512_bytes_0xFF", [] { return Repeat(0xFF, 512); }, 0, -1, -1, -1},
    {"1023_bytes_0xFF", [] { return Repeat(0xFF, 1023); }, 1, 0, -1, -1},
    // A short first read: 64 FREESECT entries and 64 zero entries.
    {"header_and_256_bytes_0xFF", [] { return Join({Repeat(0x11, 512), Repeat(0xFF, 256)}); }, 1, 0,
     -1, -1},
    // 55 FREESECT entries fit, 54 do not; the zeros behind them never fit.
    {"header_and_220_bytes_0xFF", [] { return Join({Repeat(0x11, 512), Repeat(0xFF, 220)}); }, 1, 0,
     -1, -1},
    {"header_and_216_bytes_0xFF", [] { return Join({Repeat(0x11, 512), Repeat(0xFF, 216)}); }, 0, -1,
     -1, -1},
    {"header_and_one_root_entry",
     [] { return Join({Repeat(0x11, 512), Part(RootDirectorySector(), 128)}); }, 0, -1, -1, 0},
    // Multiples of 512: sector n - 1 lies past the end and judges sector
    // n - 2 again.
    {"text_fat", [] { return Sectors({TextSector(0), kFree}); }, 2, 1, 2, -1},
    {"text_fat_text", [] { return Sectors({TextSector(0), kFree, TextSector(1)}); }, 1, 1, -1, -1},
    {"fat_text_fat_text", [] { return Sectors({kFree, TextSector(0), kFree, TextSector(1)}); }, 2, 0,
     2, -1},
    {"text_root", [] { return Sectors({TextSector(0), RootDirectorySector()}); }, 0, -1, -1, 1},
    // An incomplete tail keeps the bytes of the sector read before it.
    {"fat_then_100_text_bytes",
     [] { return Join({Sectors({TextSector(0), kFree}), Part(TextSector(1), 100)}); }, 2, 1, 2, -1},
    {"text_then_100_bytes_0xFF",
     [] { return Join({Sectors({kFree, TextSector(0)}), Repeat(0xFF, 100)}); }, 1, 0, -1, -1},
    // Zeros look like a directory sector but hold no root entry.
    {"zero_then_root", [] { return Sectors({kZero, RootDirectorySector(), TextSector(0)}); }, 0, -1,
     -1, 1},
    {"root_copy_first",
     [] { return Sectors({RootDirectorySector(), TextSector(0), RootDirectorySector()}); }, 0, -1, -1,
     0},
};

class ScanTest : public testing::TestWithParam<ScanCase> {};

TEST_P(ScanTest, FindsAndCounts)
{
    const ScanCase& c = GetParam();
    Bytes content = c.make();
    CTempFile temp(content);
    CFile file;
    temp.Open(file);
    EXPECT_EQ(CountFatSectors(file), c.nCount);
    EXPECT_EQ(FindFatSector(file, 0, false), c.nFirstFat);
    EXPECT_EQ(FindFatSector(file, 0, true), c.nSecondFat);
    EXPECT_EQ(FindRootDirectorySector(file), c.nRoot);
    file.Close();
    EXPECT_EQ(temp.ReadAll(), content) << "a scan wrote to the file";
}

INSTANTIATE_TEST_SUITE_P(Scans, ScanTest, testing::ValuesIn(kScanCases),
                         [](const testing::TestParamInfo<ScanCase>& info) { return info.param.name; });

struct OrdinalScanCase {
    int nOrdinal;
    bool bSkipFirst;
    int nExpected;
};

// Sectors: 0 text, 1 the chain 0..39 (estimates 0, 1, 1 for ordinals 0, 1,
// 2), 2 text, 3 all FREESECT (estimates any ordinal), 4 text.
const OrdinalScanCase kOrdinalScanCases[] = {
    {0, false, 1}, {0, true, 3}, {1, false, 1}, {1, true, 3},
    {2, false, 3}, {2, true, -1}, {5, false, 3}, {108, false, 3}, {108, true, -1},
};

class OrdinalScanTest : public testing::TestWithParam<OrdinalScanCase> {};

TEST_P(OrdinalScanTest, MatchesFatLookAndEstimate)
{
    CTempFile temp(Sectors({TextSector(0), FatSectorOf(ChainEntries(0, 40)), TextSector(1), kFree,
                            TextSector(2)}));
    CFile file;
    temp.Open(file);
    EXPECT_EQ(FindFatSector(file, GetParam().nOrdinal, GetParam().bSkipFirst), GetParam().nExpected);
}

INSTANTIATE_TEST_SUITE_P(Scans, OrdinalScanTest, testing::ValuesIn(kOrdinalScanCases),
                         [](const testing::TestParamInfo<OrdinalScanCase>& info) {
                             return "ordinal_" + std::to_string(info.param.nOrdinal) +
                                    (info.param.bSkipFirst ? "_skip_first" : "");
                         });

}  // namespace
