// The header repair on hand-built files: the 41-sector walk-through and
// its variants, and one case for each way a field is re-derived. Every
// case states the whole header it expects; bytes past 512 must not move.
#include "ClassicRepair.h"
#include "EngineTestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

using namespace cfb;

namespace {

const uint32_t MINUS_ONE = 0xFFFFFFFFu;   // a scan that found nothing

// Offsets 0x00 to 0x2B as a version-3 header has them.
const unsigned char kTemplate[44] = {
    0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 0, 0, 0, 0, 0, 0, 0,
    0,    0,    0,    0,    0,    0,    0,    0,    0, 0x3E, 0, 3, 0, 0xFE, 0xFF,
    9,    0,    6,    0,    0,    0,    0,    0,    0, 0,    0, 0, 0, 0};

struct RepairCase {
    const char* name;
    std::function<Bytes()> make;
    // Sets the fields the repair should derive, in a copy of the header as
    // read that already carries the template, transaction 0 and cutoff 4096.
    std::function<void(Bytes& h)> expect;
};

void Put(Bytes& h, int nOffset, uint32_t v)
{
    SetLe32(h, nOffset, v);
}

// The walk-through's outcome: DIFAT entry 0 refilled with the FAT at 34,
// the mini FAT kept at 35, the directory found at 36.
void WorkedExampleOutcome(Bytes& h)
{
    SetDifatEntry(h, 0, 34);
    Put(h, OFS_NUM_FAT_SECTORS, 1);
    Put(h, OFS_NUM_MINIFAT, 1);
    Put(h, OFS_FIRST_MINIFAT, 35);
    Put(h, OFS_FIRST_DIR_SECTOR, 36);
    Put(h, OFS_NUM_DIFAT, 0);
}

Bytes WorkedExampleWith(std::function<void(Bytes&)> change)
{
    Bytes b = WorkedExampleFile();
    change(b);
    return b;
}

void PutSector(Bytes& file, int nSector, const Sector& s)
{
    std::copy(s.begin(), s.end(), file.begin() + 512 * (nSector + 1));
}

// The walk-through file with a sound header.
Bytes SoundWorkedExample()
{
    return WorkedExampleWith([](Bytes& b) {
        SetDifatEntry(b, 0, 34);
        SetLe32(b, OFS_FIRST_DIR_SECTOR, 36);
        SetLe32(b, OFS_NUM_DIFAT, 0);
        std::copy(kTemplate, kTemplate + 44, b.begin());
        SetLe32(b, OFS_MINI_CUTOFF, 4096);
    });
}

// 132 text sectors with a FAT-looking sector at 130 (estimate 0).
Bytes FatPastSector128()
{
    std::vector<Sector> sectors;
    for (int i = 0; i < 132; i++)
        sectors.push_back(i == 130 ? FatSectorOf(ChainEntries(0, 40)) : TextSector(i));
    Bytes h = BlankHeader();
    SetDifatEntry(h, 0, 5000);
    SetDifatEntry(h, 1, 131);
    SetDifatEntry(h, 2, 77);
    SetLe32(h, OFS_NUM_FAT_SECTORS, 1);
    SetLe32(h, OFS_FIRST_MINIFAT, ENDOFCHAIN);
    SetLe32(h, OFS_FIRST_DIR_SECTOR, ENDOFCHAIN);
    SetLe32(h, OFS_FIRST_DIFAT, ENDOFCHAIN);
    return FileOf(h, sectors);
}

// The walk-through file without its FAT and mini FAT: text in their place.
Bytes WithoutFatSectors(int nJunkEntries)
{
    return WorkedExampleWith([nJunkEntries](Bytes& b) {
        PutSector(b, 34, TextSector(34));
        PutSector(b, 35, TextSector(35));
        for (int j = 1; j <= nJunkEntries; j++)
            SetDifatEntry(b, j, 7);
    });
}

Bytes TextBytes(size_t count)
{
    Bytes b;
    for (int i = 0; b.size() < count; i++) {
        Sector s = TextSector(i);
        b.insert(b.end(), s.begin(), s.end());
    }
    b.resize(count);
    return b;
}

// What the repair makes of a header it cannot read a thing from: the DIFAT
// scans find nothing and every entry is refilled with -1.
void NothingFoundOutcome(Bytes& h, uint32_t nFat)
{
    for (int j = 0; j < 109; j++)
        SetDifatEntry(h, j, MINUS_ONE);
    Put(h, OFS_NUM_FAT_SECTORS, nFat);
    Put(h, OFS_NUM_MINIFAT, 0u - nFat);
    Put(h, OFS_FIRST_MINIFAT, MINUS_ONE);
    Put(h, OFS_FIRST_DIR_SECTOR, MINUS_ONE);
}

// Sectors: 0 all FREESECT, 1 a FAT-looking run of entries 200.. that
// estimates 2, 2 text, 3 all FREESECT, 4 text; n = 6. DIFAT entry 0 and
// the mini FAT location both hold v, entry 1 holds 3.
Bytes RangeTestFile(uint32_t v)
{
    Bytes h = BlankHeader();
    SetDifatEntry(h, 0, v);
    SetDifatEntry(h, 1, 3);
    SetLe32(h, OFS_NUM_FAT_SECTORS, 1);
    SetLe32(h, OFS_NUM_MINIFAT, 1);
    SetLe32(h, OFS_FIRST_MINIFAT, v);
    SetLe32(h, OFS_FIRST_DIR_SECTOR, ENDOFCHAIN);
    SetLe32(h, OFS_FIRST_DIFAT, ENDOFCHAIN);
    std::vector<uint32_t> run;
    for (uint32_t i = 0; i < 128; i++)
        run.push_back(200 + i);
    return FileOf(h, {FilledSector(0xFF), FatSectorOf(run), TextSector(2), FilledSector(0xFF),
                      TextSector(4)});
}

void RangeTestOutcome(Bytes& h)
{
    Put(h, OFS_NUM_FAT_SECTORS, 2);   // k = 2
    Put(h, OFS_NUM_MINIFAT, 3 - 2);   // F = 3: sectors 0, 1 and 3
    Put(h, OFS_FIRST_DIR_SECTOR, MINUS_ONE);
    Put(h, OFS_NUM_DIFAT, 0);
}

const RepairCase kRepairCases[] = {
    {"worked_example", WorkedExampleFile, WorkedExampleOutcome},
    {"worked_example_mini_fat_at_text_sector_5",
     [] { return WorkedExampleWith([](Bytes& b) { SetLe32(b, OFS_FIRST_MINIFAT, 5); }); },
     WorkedExampleOutcome},
    // k = 2 raises the FAT count; the sparse FAT sector matches ordinal 1 too.
    {"worked_example_difat_0_and_1_zero",
     [] {
         return WorkedExampleWith([](Bytes& b) {
             SetDifatEntry(b, 0, 0);
             SetDifatEntry(b, 1, 0);
         });
     },
     [](Bytes& h) {
         WorkedExampleOutcome(h);
         SetDifatEntry(h, 1, 34);
         Put(h, OFS_NUM_FAT_SECTORS, 2);
         Put(h, OFS_NUM_MINIFAT, 0);
     }},
    {"sound_file_unchanged", SoundWorkedExample, [](Bytes&) {}},
    {"sound_file_with_wiped_fixed_fields",
     [] {
         Bytes b = SoundWorkedExample();
         for (int i = 0; i < 44; i++)
             b[i] = (unsigned char)(0x5A + i);
         SetLe32(b, OFS_TRANSACTION, 12345);
         SetLe32(b, OFS_MINI_CUTOFF, 0);
         return b;
     },
     [](Bytes&) {}},
    // No mini FAT: ENDOFCHAIN is out of range and becomes 1; sector 1 is
    // text and no second sector matches ordinal 0.
    {"no_mini_fat",
     [] {
         Bytes b = SoundWorkedExample();
         PutSector(b, 35, TextSector(35));
         SetLe32(b, OFS_FIRST_MINIFAT, ENDOFCHAIN);
         SetLe32(b, OFS_NUM_MINIFAT, 0);
         return b;
     },
     [](Bytes& h) {
         Put(h, OFS_FIRST_MINIFAT, MINUS_ONE);
         Put(h, OFS_NUM_MINIFAT, 0);
     }},
    {"directory_location_out_of_range_root_at_0",
     [] {
         Bytes b = SoundWorkedExample();
         PutSector(b, 0, RootDirectorySector());
         PutSector(b, 36, TextSector(36));
         SetLe32(b, OFS_FIRST_DIR_SECTOR, 0xFFFFFFF0u);
         return b;
     },
     [](Bytes& h) { Put(h, OFS_FIRST_DIR_SECTOR, 0); }},
    {"directory_location_in_range_but_wrong",
     [] {
         Bytes b = SoundWorkedExample();
         SetLe32(b, OFS_FIRST_DIR_SECTOR, 37);   // an empty directory sector
         return b;
     },
     [](Bytes& h) { Put(h, OFS_FIRST_DIR_SECTOR, 36); }},
    // Sectors 40 and 41 pass the range test (n = 41) but lie past the end
    // of the file: they are judged as zeros, not as the sector read before.
    {"mini_fat_location_past_the_end",
     [] {
         Bytes b = SoundWorkedExample();
         SetLe32(b, OFS_FIRST_MINIFAT, 41);
         return b;
     },
     [](Bytes& h) { Put(h, OFS_FIRST_MINIFAT, 35); }},
    {"directory_location_past_the_end",
     [] {
         Bytes b = SoundWorkedExample();
         SetLe32(b, OFS_FIRST_DIR_SECTOR, 40);
         return b;
     },
     [](Bytes& h) { Put(h, OFS_FIRST_DIR_SECTOR, 36); }},
    // n itself is in range: sector 6 lies past the end and reads as zeros,
    // so the DIFAT is refilled and the mini FAT found by the scan.
    {"range_test_accepts_n", [] { return RangeTestFile(6); },
     [](Bytes& h) {
         RangeTestOutcome(h);
         SetDifatEntry(h, 0, 0);
         SetDifatEntry(h, 1, 0);   // all FREESECT estimates ordinal 1 too
         Put(h, OFS_FIRST_MINIFAT, 3);
     }},
    // n + 1 is out of range: entry 0 becomes 0, a FAT-looking sector, so
    // there is no refill; the mini FAT location becomes 1, FAT-looking too.
    {"range_test_refuses_n_plus_1", [] { return RangeTestFile(7); },
     [](Bytes& h) {
         RangeTestOutcome(h);
         SetDifatEntry(h, 0, 0);
         Put(h, OFS_FIRST_MINIFAT, 1);
     }},
    {"no_root_directory_sector",
     [] {
         Bytes b = SoundWorkedExample();
         PutSector(b, 36, FilledSector(0));
         return b;
     },
     [](Bytes& h) { Put(h, OFS_FIRST_DIR_SECTOR, MINUS_ONE); }},
    // Entry 0 FREESECT: no k (the FAT count stays 1 although entries 1 to
    // 3 are not FREESECT), entry 0 becomes 0, sector 0 is text: refill.
    {"difat_0_free",
     [] {
         return WorkedExampleWith([](Bytes& b) {
             SetDifatEntry(b, 0, FREESECT);
             for (int j = 1; j <= 3; j++)
                 SetDifatEntry(b, j, 7);
         });
     },
     [](Bytes& h) {
         WorkedExampleOutcome(h);
         SetDifatEntry(h, 1, 34);
         SetDifatEntry(h, 2, 35);   // the mini FAT estimates 2 and 3 as well
         SetDifatEntry(h, 3, 35);
     }},
    // The same with S != F (mini FAT count 9): the refill count R = 4
    // raises the FAT count, and the mini FAT count wraps below zero.
    {"difat_0_free_refill_raises_fat_count",
     [] {
         return WorkedExampleWith([](Bytes& b) {
             SetDifatEntry(b, 0, FREESECT);
             for (int j = 1; j <= 3; j++)
                 SetDifatEntry(b, j, 7);
             SetLe32(b, OFS_NUM_MINIFAT, 9);
         });
     },
     [](Bytes& h) {
         WorkedExampleOutcome(h);
         SetDifatEntry(h, 1, 34);
         SetDifatEntry(h, 2, 35);
         SetDifatEntry(h, 3, 35);
         Put(h, OFS_NUM_FAT_SECTORS, 4);
         Put(h, OFS_NUM_MINIFAT, 2u - 4u);
     }},
    // Entry 0 names the FAT-looking mini FAT: no refill, and with R = 0
    // S != F leaves the FAT count alone.
    {"difat_0_names_fat_looking_sector",
     [] {
         return WorkedExampleWith([](Bytes& b) {
             SetDifatEntry(b, 0, 35);
             SetLe32(b, OFS_NUM_MINIFAT, 9);
         });
     },
     [](Bytes& h) {
         WorkedExampleOutcome(h);
         SetDifatEntry(h, 0, 35);
     }},
    // Entry 0 names a sector of entries 200: not FAT-looking, estimate 1.
    {"difat_0_names_sector_estimating_1",
     [] {
         return WorkedExampleWith([](Bytes& b) {
             PutSector(b, 5, FatSectorOf(std::vector<uint32_t>(128, 200)));
             SetDifatEntry(b, 0, 5);
         });
     },
     [](Bytes& h) {
         WorkedExampleOutcome(h);
         SetDifatEntry(h, 0, 5);
     }},
    // Fewer than 128 sectors: the refill runs to the first FREESECT as read.
    {"refill_ends_at_first_free_entry_as_read",
     [] {
         return WorkedExampleWith([](Bytes& b) {
             for (int j = 1; j <= 4; j++)
                 SetDifatEntry(b, j, 7);
         });
     },
     [](Bytes& h) {
         WorkedExampleOutcome(h);
         const uint32_t found[] = {34, 34, 35, 35, 35};
         for (int j = 0; j < 5; j++)
             SetDifatEntry(h, j, found[j]);
         Put(h, OFS_NUM_FAT_SECTORS, 5);       // k = 5
         Put(h, OFS_NUM_MINIFAT, 2u - 5u);
     }},
    // A full DIFAT: k = 109, the refill runs to entry 108 and no further.
    {"full_difat_refilled_to_entry_108",
     [] {
         return WorkedExampleWith([](Bytes& b) {
             for (int j = 1; j < 109; j++)
                 SetDifatEntry(b, j, 7);
         });
     },
     [](Bytes& h) {
         WorkedExampleOutcome(h);
         // Ordinal 1: the FAT; 2 to 31: the sparse mini FAT; then nothing.
         SetDifatEntry(h, 1, 34);
         for (int j = 2; j <= 31; j++)
             SetDifatEntry(h, j, 35);
         for (int j = 32; j < 109; j++)
             SetDifatEntry(h, j, MINUS_ONE);
         Put(h, OFS_NUM_FAT_SECTORS, 109);
         Put(h, OFS_NUM_MINIFAT, 2u - 109u);
     }},
    // The value found for entry 0 lies at 128 or more: the refill ends there.
    {"refill_ends_on_value_128_or_more", FatPastSector128,
     [](Bytes& h) {
         SetDifatEntry(h, 0, 130);
         Put(h, OFS_NUM_FAT_SECTORS, 3);   // k = 3
         Put(h, OFS_NUM_MINIFAT, 1u - 3u);
         Put(h, OFS_FIRST_MINIFAT, MINUS_ONE);
         Put(h, OFS_FIRST_DIR_SECTOR, MINUS_ONE);
         Put(h, OFS_NUM_DIFAT, 0);
     }},
    {"no_fat_looking_sector", [] { return WithoutFatSectors(0); },
     [](Bytes& h) {
         WorkedExampleOutcome(h);
         SetDifatEntry(h, 0, MINUS_ONE);
         Put(h, OFS_NUM_MINIFAT, MINUS_ONE);   // 0 - 1
         Put(h, OFS_FIRST_MINIFAT, MINUS_ONE);
     }},
    // -1 is below 128 as a signed number: it does not end the refill.
    {"minus_one_does_not_end_the_refill", [] { return WithoutFatSectors(3); },
     [](Bytes& h) {
         WorkedExampleOutcome(h);
         for (int j = 0; j < 4; j++)
             SetDifatEntry(h, j, MINUS_ONE);
         Put(h, OFS_NUM_FAT_SECTORS, 4);
         Put(h, OFS_NUM_MINIFAT, 0u - 4u);
         Put(h, OFS_FIRST_MINIFAT, MINUS_ONE);
     }},
    // No compound file at all: the text's own values where nothing derives.
    {"text_file", [] { return TextBytes(3000); },
     [](Bytes& h) {
         uint32_t nFat = Le32(h, OFS_NUM_FAT_SECTORS);   // text, above 109
         ASSERT_GT(nFat, 109u);
         NothingFoundOutcome(h, nFat);
     }},
    // Files under 512 bytes: n = 0, nothing is found, the header is padded
    // with zeros and the file comes out 512 bytes long.
    {"empty_file", [] { return Bytes(); }, [](Bytes& h) { NothingFoundOutcome(h, 109); }},
    {"100_zero_bytes", [] { return Bytes(100, 0); }, [](Bytes& h) { NothingFoundOutcome(h, 109); }},
    {"300_bytes_0xFF", [] { return Bytes(300, 0xFF); },
     [](Bytes& h) {
         // Entry 0 FREESECT: no k; entry 1 FREESECT ends the refill at once.
         SetDifatEntry(h, 0, MINUS_ONE);
         Put(h, OFS_NUM_MINIFAT, 0u - 0xFFFFFFFFu);
         Put(h, OFS_FIRST_MINIFAT, MINUS_ONE);
         Put(h, OFS_FIRST_DIR_SECTOR, MINUS_ONE);
     }},
};

std::string FieldName(int nOffset)
{
    static const struct { int ofs; const char* name; } kFields[] = {
        {0x00, "signature"}, {0x08, "CLSID"}, {0x18, "minor version"}, {0x1A, "major version"},
        {0x1C, "byte order"}, {0x1E, "sector shift"}, {0x20, "mini sector shift"},
        {0x22, "reserved"}, {0x28, "number of directory sectors"}, {0x2C, "number of FAT sectors"},
        {0x30, "first directory sector"}, {0x34, "transaction signature"},
        {0x38, "mini stream cutoff"}, {0x3C, "first mini FAT sector"},
        {0x40, "number of mini FAT sectors"}, {0x44, "first DIFAT sector"},
        {0x48, "number of DIFAT sectors"}};
    if (nOffset >= OFS_DIFAT)
        return "DIFAT entry " + std::to_string((nOffset - OFS_DIFAT) / 4);
    std::string name;
    for (const auto& f : kFields) {
        if (f.ofs <= nOffset)
            name = f.name;
    }
    return name;
}

std::string DescribeDifferences(const Bytes& expected, const Bytes& actual)
{
    std::ostringstream out;
    for (int i = 0; i < 512; i++) {
        if (expected[i] != actual[i]) {
            int at = i >= 0x2C ? i & ~3 : i;
            out << FieldName(at) << " at 0x" << std::hex << at;
            if (i >= 0x2C)
                out << ": expected 0x" << Le32(expected, at) << ", got 0x" << Le32(actual, at);
            out << std::dec << "\n";
            if (i >= 0x2C)
                i = at + 3;
        }
    }
    return out.str();
}

class HeaderRepairTest : public testing::TestWithParam<RepairCase> {};

TEST_P(HeaderRepairTest, DerivesEveryField)
{
    const RepairCase& c = GetParam();
    Bytes before = c.make();
    Bytes expected(512, 0);
    std::copy(before.begin(), before.begin() + std::min<size_t>(512, before.size()), expected.begin());
    std::copy(kTemplate, kTemplate + 44, expected.begin());
    Put(expected, OFS_TRANSACTION, 0);
    Put(expected, OFS_MINI_CUTOFF, 4096);
    c.expect(expected);

    Bytes after = RepairedBytes(before);

    ASSERT_EQ(after.size(), std::max<size_t>(512, before.size()));
    Bytes header(after.begin(), after.begin() + 512);
    EXPECT_EQ(header, expected) << DescribeDifferences(expected, header);
    if (before.size() > 512) {
        EXPECT_TRUE(std::equal(before.begin() + 512, before.end(), after.begin() + 512))
            << "a byte past the header changed";
    }
}

INSTANTIATE_TEST_SUITE_P(Repair, HeaderRepairTest, testing::ValuesIn(kRepairCases),
                         [](const testing::TestParamInfo<RepairCase>& info) { return info.param.name; });

}  // namespace

namespace {

// The length is taken as a signed 32-bit count: a (sparse) file of 2 GiB
// and 1 KB gives n of 0 or less, so the scans read nothing, while every
// sector number up to 0xFFC00002 passes the range test as unsigned.
TEST(HeaderRepairLength, TwoGigabytesAndMoreGiveNoScan)
{
    const unsigned long long nLength = (1ull << 31) + 1024;
    Bytes h = BlankHeader();
    SetDifatEntry(h, 0, 0xFFC00001u);   // in range, far past the end
    SetLe32(h, OFS_NUM_FAT_SECTORS, 1);
    SetLe32(h, OFS_FIRST_MINIFAT, 0);
    SetLe32(h, OFS_FIRST_DIR_SECTOR, ENDOFCHAIN);
    SetLe32(h, OFS_FIRST_DIFAT, ENDOFCHAIN);
    Bytes start = FileOf(h, {FilledSector(0xFF)});   // sector 0 looks like the FAT
    CTempFile temp(start);
    std::error_code error;
    std::filesystem::resize_file(temp.Path(), nLength, error);
    if (error)
        GTEST_SKIP() << "no sparse file of 2 GiB here: " << error.message();
    {
        CFile file;
        temp.Open(file);
        RepairCompoundHeader(file);
        EXPECT_EQ(file.GetLength(), nLength);
        file.Close();
    }
    Bytes after(1024);
    {
        std::ifstream in(temp.Path(), std::ios::binary);
        in.read(reinterpret_cast<char*>(after.data()), 1024);
    }
    // Entry 0 names a sector past the end (zeros): the refill scans find
    // nothing. Sector 0 is FAT-looking, so the mini FAT location stays 0.
    EXPECT_EQ(DifatEntry(after, 0), MINUS_ONE);
    EXPECT_EQ(DifatEntry(after, 1), FREESECT);
    EXPECT_EQ(Le32(after, OFS_NUM_FAT_SECTORS), 1u);
    EXPECT_EQ(Le32(after, OFS_NUM_MINIFAT), 0u - 1u);   // F = 0
    EXPECT_EQ(Le32(after, OFS_FIRST_MINIFAT), 0u);
    EXPECT_EQ(Le32(after, OFS_FIRST_DIR_SECTOR), MINUS_ONE);
    EXPECT_TRUE(std::equal(start.begin() + 512, start.end(), after.begin() + 512));
}

}  // namespace
