// The four classifiers, judged on sectors built for each rule.
#include "EngineTestFiles.h"
#include "SectorClassifiers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace cfb;

namespace {

// Entries that never fit: not special and never one more than the entry before.
Sector NonFittingSector()
{
    std::vector<uint32_t> e;
    for (uint32_t i = 0; i < 128; i++)
        e.push_back(1000 + 2 * i);
    return FatSectorOf(e);
}

// The first nSpecial entries FREESECT, the rest never fitting.
Sector SpecialPrefix(int nSpecial, uint32_t value = FREESECT)
{
    Sector s = NonFittingSector();
    for (int i = 0; i < nSpecial; i++)
        SetLE32(&s[4 * i], value);
    return s;
}

// Entries 0..nRun-1 a run v, v+1, ...: the last of the run does not fit.
Sector RunPrefix(int nRun)
{
    Sector s = NonFittingSector();
    for (int i = 0; i < nRun; i++)
        SetLE32(&s[4 * i], 5000 + (uint32_t)i);
    return s;
}

Sector AllEntries(uint32_t value)
{
    return FatSectorOf(std::vector<uint32_t>(128, value));
}

struct FatCase {
    const char* name;
    std::function<Sector()> make;
    bool bFat;
};

const FatCase kFatCases[] = {
    {"all_0xFF", [] { return FilledSector(0xFF); }, true},
    {"all_zero", [] { return FilledSector(0); }, false},
    {"chain_0_to_39", [] { return FatSectorOf(ChainEntries(0, 40)); }, true},
    {"text", [] { return TextSector(3); }, false},
    {"55_free_entries", [] { return SpecialPrefix(55); }, true},
    {"54_free_entries", [] { return SpecialPrefix(54); }, false},
    {"55_endofchain", [] { return SpecialPrefix(55, ENDOFCHAIN); }, true},
    {"55_fatsect", [] { return SpecialPrefix(55, FATSECT); }, true},
    {"55_difsect", [] { return SpecialPrefix(55, DIFSECT); }, true},
    {"55_of_0xFFFFFFFB", [] { return SpecialPrefix(55, 0xFFFFFFFBu); }, false},
    {"run_of_56", [] { return RunPrefix(56); }, true},
    {"run_of_55", [] { return RunPrefix(55); }, false},
    {"same_value_repeated", [] { return AllEntries(200); }, false},
    // Entry 127 fits by a special value only: 54 fits before it decide.
    {"54_fits_and_free_entry_127",
     [] {
         Sector s = RunPrefix(55);
         SetLE32(&s[4 * 127], FREESECT);
         return s;
     },
     true},
    // A regular entry 127 does not fit, not even one below entry 0 (the
    // sector does not wrap around).
    {"54_fits_and_regular_entry_127",
     [] {
         Sector s = RunPrefix(55);
         SetLE32(&s[4 * 127], 4999);
         return s;
     },
     false},
    {"full_run_0_to_127", [] { return FatSectorOf(ChainEntries(1000, 129)); }, true},
};

class FatSectorTest : public testing::TestWithParam<FatCase> {};

TEST_P(FatSectorTest, JudgesTheSector)
{
    Sector s = GetParam().make();
    EXPECT_EQ(IsFatSector(s.data()), GetParam().bFat);
}

INSTANTIATE_TEST_SUITE_P(Classifiers, FatSectorTest, testing::ValuesIn(kFatCases),
                         [](const testing::TestParamInfo<FatCase>& info) { return info.param.name; });

struct OrdinalCase {
    const char* name;
    std::function<Sector()> make;
    int nOrdinal;
    int nExpected;
};

// A sector with sum exactly nSum at ordinal 0: all entries regular, under 512.
Sector RegularSum(int nSum)
{
    std::vector<uint32_t> e(128, (uint32_t)(nSum / 128));
    for (int i = 0; i < nSum % 128; i++)
        e[i]++;
    return FatSectorOf(e);
}

const OrdinalCase kOrdinalCases[] = {
    {"chain_ordinal_0", [] { return FatSectorOf(ChainEntries(0, 40)); }, 0, 0},
    {"chain_ordinal_1", [] { return FatSectorOf(ChainEntries(0, 40)); }, 1, 1},
    {"chain_ordinal_2", [] { return FatSectorOf(ChainEntries(0, 40)); }, 2, 1},
    {"sum_16384_is_1", [] { return RegularSum(16384); }, 0, 1},
    {"sum_16383_is_0", [] { return RegularSum(16383); }, 0, 0},
    {"sum_49152_is_3", [] { return RegularSum(49152); }, 0, 3},
    {"sum_49151_is_2", [] { return RegularSum(49151); }, 0, 2},
    {"entries_511_are_kept", [] { return AllEntries(511); }, 0, 3},
    {"entries_512_are_replaced", [] { return AllEntries(512); }, 0, 0},
    {"all_free_ordinal_0", [] { return FilledSector(0xFF); }, 0, 0},
    {"all_free_ordinal_1", [] { return FilledSector(0xFF); }, 1, 1},
    {"all_free_ordinal_4", [] { return FilledSector(0xFF); }, 4, 4},
    {"all_free_ordinal_108", [] { return FilledSector(0xFF); }, 108, 108},
    {"high_bit_entries_replaced", [] { return AllEntries(0x80000000u); }, 7, 7},
    {"text_any_ordinal", [] { return TextSector(1); }, 50, 50},
    // 128 * 131072 + 8128 wraps to -2147475520; each division truncates
    // towards zero: -16777152, then -131071.
    {"wrapped_sum_truncates_towards_zero", [] { return FilledSector(0xFF); }, 131072, -131071},
    {"zero_sector_any_ordinal", [] { return FilledSector(0); }, 9, 0},
};

class OrdinalTest : public testing::TestWithParam<OrdinalCase> {};

TEST_P(OrdinalTest, EstimatesTheOrdinal)
{
    Sector s = GetParam().make();
    EXPECT_EQ(EstimateFatOrdinal(s.data(), GetParam().nOrdinal), GetParam().nExpected);
}

INSTANTIATE_TEST_SUITE_P(Classifiers, OrdinalTest, testing::ValuesIn(kOrdinalCases),
                         [](const testing::TestParamInfo<OrdinalCase>& info) { return info.param.name; });

// The exact sums of the chain 0..39: adding 16384 - sum through regular
// entries that replace FREESECT entries moves the estimate up by one, and
// one less leaves it.
TEST(OrdinalSums, ChainSumsAre8167_19559_30951)
{
    struct { int nOrdinal; int nSum; } sums[] = {{0, 8167}, {1, 19559}, {2, 30951}};
    for (auto c : sums) {
        int target = (c.nSum / 16384 + 1) * 16384;
        for (int missing : {0, 1}) {
            Sector s = FatSectorOf(ChainEntries(0, 40));
            int need = target - c.nSum - missing;
            // Entries 40.. are FREESECT, each counted as 128 * ordinal + i;
            // a regular value v < 512 there adds v - (128 * ordinal + i).
            for (int i = 127; i >= 40 && need != 0; i--) {
                int replaced = 128 * c.nOrdinal + i;
                int add = need;
                if (replaced + add > 511)
                    add = 511 - replaced;
                if (replaced + add < 0)
                    add = -replaced;
                SetLE32(&s[4 * i], (uint32_t)(replaced + add));
                need -= add;
            }
            ASSERT_EQ(need, 0) << "ordinal " << c.nOrdinal;
            EXPECT_EQ(EstimateFatOrdinal(s.data(), c.nOrdinal), target / 16384 - missing)
                << "ordinal " << c.nOrdinal << ", sum " << c.nSum;
        }
    }
}

struct NameCase {
    const char* name;
    std::u16string units;   // stored from offset 0, the rest of the buffer zero
    int nBytesLeft;
    int nExpected;
};

const NameCase kNameCases[] = {
    {"root_entry", u"Root Entry", 128, 10},
    {"empty", u"", 128, 0},
    {"u0100_ends_the_count", u"AB\u0100CD", 128, 2},
    {"u4E00_ends_the_count", u"A\u4E00B", 128, 1},
    {"high_byte_ignored", u"\uFF41\u0142", 128, 2},
    {"stops_at_end_of_sector", std::u16string(64, u'x'), 128, 64},
    {"runs_past_the_name_field", std::u16string(40, u'x'), 512, 40},
    {"nothing_left", u"abc", 0, 0},
    {"two_bytes_left", u"abc", 2, 1},
};

class NameCountTest : public testing::TestWithParam<NameCase> {};

TEST_P(NameCountTest, CountsLowBytes)
{
    const NameCase& c = GetParam();
    // Exactly nBytesLeft bytes on the heap, so a read past them is caught
    // by the address sanitizer.
    std::unique_ptr<unsigned char[]> buf(new unsigned char[c.nBytesLeft]);
    unsigned char* p = buf.get();
    for (int i = 0; i < c.nBytesLeft; i++)
        p[i] = 0;
    for (size_t i = 0; i < c.units.size() && 2 * i + 1 < (size_t)c.nBytesLeft; i++) {
        p[2 * i] = (unsigned char)c.units[i];
        p[2 * i + 1] = (unsigned char)(c.units[i] >> 8);
    }
    EXPECT_EQ(CountNameChars(p, c.nBytesLeft), c.nExpected);
}

INSTANTIATE_TEST_SUITE_P(Classifiers, NameCountTest, testing::ValuesIn(kNameCases),
                         [](const testing::TestParamInfo<NameCase>& info) { return info.param.name; });

TEST(NameCount, CountsIntoTheFieldsThatFollow)
{
    // 32 units without a zero low byte, then the name length 0x0140, the
    // type 2 and colour 1, then zero: the count runs on to the type byte.
    Sector s = FilledSector(0);
    for (int i = 0; i < 32; i++)
        s[2 * i] = 'n';
    s[DIR_OFS_NAME_LENGTH] = 0x40;
    s[DIR_OFS_NAME_LENGTH + 1] = 0x01;
    s[DIR_OFS_OBJECT_TYPE] = 2;
    s[DIR_OFS_COLOR] = 1;
    EXPECT_EQ(CountNameChars(s.data(), 512), 34);
}

struct DirCase {
    const char* name;
    std::function<Sector()> make;
    bool bDirectory;
};

// Four entries with the given name and name length whose type fails and
// colour passes: the four name tests decide (4 + names > 7).
Sector NameDecides(const std::u16string& name, int nNameLength, int nFailingNames)
{
    Sector s = FilledSector(0);
    for (int k = 0; k < 4; k++) {
        bool bFail = k < nFailingNames;
        PutDirEntry(s, k, bFail ? name + u"x" : name, nNameLength, 9, 0);
    }
    return s;
}

Sector TypesAndColours(int nType, int nColour)
{
    // Names fail (length 0), so type and colour of the four entries decide.
    Sector s = FilledSector(0);
    for (int k = 0; k < 4; k++)
        PutDirEntry(s, k, u"", 0, nType, nColour);
    return s;
}

const DirCase kDirCases[] = {
    {"zero_sector", [] { return FilledSector(0); }, true},
    {"root_directory_sector", [] { return RootDirectorySector(); }, true},
    {"all_0xFF", [] { return FilledSector(0xFF); }, false},
    {"text", [] { return TextSector(5); }, false},
    {"fat_chain", [] { return FatSectorOf(ChainEntries(0, 40)); }, false},
    {"name_length_2_empty_names", [] { return NameDecides(u"", 2, 0); }, true},
    {"name_length_3_empty_names", [] { return NameDecides(u"", 3, 0); }, true},
    {"name_length_1_never_passes", [] { return NameDecides(u"", 1, 0); }, false},
    {"name_length_0_never_passes", [] { return NameDecides(u"", 0, 0); }, false},
    {"name_length_4_empty_names", [] { return NameDecides(u"", 4, 0); }, false},
    {"names_match_lengths", [] { return NameDecides(u"Data", 10, 0); }, true},
    {"one_name_too_long", [] { return NameDecides(u"Data", 10, 1); }, false},
    {"u4E00_in_one_name", [] {
         Sector s = NameDecides(u"Data", 10, 0);
         PutDirEntry(s, 2, u"D\u4E00ta", 10, 9, 0);
         return s;
     }, false},
    {"type_5_colour_1", [] { return TypesAndColours(5, 1); }, true},
    {"type_6_colour_1", [] { return TypesAndColours(6, 1); }, false},
    {"type_5_colour_2", [] { return TypesAndColours(5, 2); }, false},
    // The type byte is unsigned: 0x80 and up are large types, not negative.
    {"type_0x80_colour_0", [] { return TypesAndColours(0x80, 0); }, false},
    {"type_0xFF_colour_1", [] { return TypesAndColours(0xFF, 1); }, false},
    {"seven_passes", [] {
         Sector s = TypesAndColours(0, 0);   // 8 passes
         s[DIR_OFS_COLOR] = 7;                // one fails
         return s;
     }, false},
};

class DirectorySectorTest : public testing::TestWithParam<DirCase> {};

TEST_P(DirectorySectorTest, JudgesTheSector)
{
    Sector s = GetParam().make();
    EXPECT_EQ(IsDirectorySector(s.data()), GetParam().bDirectory);
}

INSTANTIATE_TEST_SUITE_P(Classifiers, DirectorySectorTest, testing::ValuesIn(kDirCases),
                         [](const testing::TestParamInfo<DirCase>& info) { return info.param.name; });

}  // namespace
