// Sound compound files from our writer, damaged in the header, repaired,
// and read back with the test reader: the streams must come back whole
// where the repair can find the parts again. The cases it cannot bring
// back are kept as tests of what the repair then does.
#include "CfbReader.h"
#include "CfbWriter.h"
#include "EngineTestFiles.h"

#include <gtest/gtest.h>

#include <functional>

using namespace cfb;
using namespace cfbtest;

namespace {

Bytes RandomBytes(size_t count, uint32_t seed)
{
    Bytes b(count);
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < count; i++) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b[i] = (unsigned char)(x >> 7);
    }
    return b;
}

// A Word-like set of streams: the document stream of the given size, a
// table stream, and small streams that live in the mini stream.
std::vector<CfbStream> WordStreams(size_t nDocumentBytes, uint32_t seed = 1)
{
    return {
        {"WordDocument", RandomBytes(nDocumentBytes, seed)},
        {"1Table", RandomBytes(5000, seed + 1)},
        {"\x05SummaryInformation", RandomBytes(300, seed + 2)},
        {"\x05DocumentSummaryInformation", RandomBytes(4095, seed + 3)},
        {"CompObj", RandomBytes(106, seed + 4)},
        {"Data", Bytes()},
    };
}

std::map<std::string, Bytes> StreamMap(const std::vector<CfbStream>& streams)
{
    std::map<std::string, Bytes> m;
    for (const CfbStream& s : streams)
        m[s.strName] = s.data;
    return m;
}

const CfbLayout kDataFirst;
const CfbLayout kFatFirst = {{CfbRegion::Fat, CfbRegion::MiniFat, CfbRegion::Directory,
                              CfbRegion::Streams, CfbRegion::MiniStream, CfbRegion::Difat}};

typedef std::function<void(Bytes& file, const CfbImage& img)> Damage;

struct RecoveryCase {
    const char* name;
    const CfbLayout* layout;
    Damage damage;
};

void WipeFixedFields(Bytes& b, const CfbImage&)
{
    for (int i = 0; i < 44; i++)
        b[i] = (unsigned char)(0xA5 ^ i);
    SetLe32(b, OFS_TRANSACTION, 0x1234);
    SetLe32(b, OFS_MINI_CUTOFF, 0);
}

const RecoveryCase kRecoveryCases[] = {
    {"undamaged", &kDataFirst, [](Bytes&, const CfbImage&) {}},
    {"fixed_fields_wiped", &kDataFirst, WipeFixedFields},
    {"directory_location_endofchain", &kDataFirst,
     [](Bytes& b, const CfbImage&) { SetLe32(b, OFS_FIRST_DIR_SECTOR, ENDOFCHAIN); }},
    {"directory_location_names_data", &kDataFirst,
     [](Bytes& b, const CfbImage& img) { SetLe32(b, OFS_FIRST_DIR_SECTOR, img.streamSectors[0][3]); }},
    {"difat_0_out_of_range", &kDataFirst,
     [](Bytes& b, const CfbImage&) { SetDifatEntry(b, 0, 0x00ABCDEF); }},
    {"difat_0_free", &kDataFirst, [](Bytes& b, const CfbImage&) { SetDifatEntry(b, 0, FREESECT); }},
    {"difat_0_names_data", &kDataFirst,
     [](Bytes& b, const CfbImage& img) { SetDifatEntry(b, 0, img.streamSectors[1][0]); }},
    {"mini_fat_location_endofchain", &kDataFirst,
     [](Bytes& b, const CfbImage&) { SetLe32(b, OFS_FIRST_MINIFAT, ENDOFCHAIN); }},
    {"mini_fat_location_names_directory", &kDataFirst,
     [](Bytes& b, const CfbImage& img) { SetLe32(b, OFS_FIRST_MINIFAT, img.directorySectors[0]); }},
    {"difat_count_garbage", &kDataFirst, [](Bytes& b, const CfbImage&) { SetLe32(b, OFS_NUM_DIFAT, 99); }},
    {"all_at_once", &kDataFirst,
     [](Bytes& b, const CfbImage& img) {
         WipeFixedFields(b, img);
         SetLe32(b, OFS_FIRST_DIR_SECTOR, 0xFFFFFFF0u);
         SetDifatEntry(b, 0, 0x7FFFFFFF);
         SetLe32(b, OFS_FIRST_MINIFAT, 0x80000000u);
         SetLe32(b, OFS_NUM_DIFAT, 3);
     }},
    // FAT first: entry 0 out of range becomes 0, which is the FAT itself.
    {"fat_first_difat_0_out_of_range", &kFatFirst,
     [](Bytes& b, const CfbImage&) { SetDifatEntry(b, 0, ENDOFCHAIN); }},
    {"fat_first_directory_and_mini_fat_lost", &kFatFirst,
     [](Bytes& b, const CfbImage&) {
         SetLe32(b, OFS_FIRST_DIR_SECTOR, ENDOFCHAIN);
         SetLe32(b, OFS_FIRST_MINIFAT, ENDOFCHAIN);
     }},
};

class RecoveryTest : public testing::TestWithParam<RecoveryCase> {};

TEST_P(RecoveryTest, StreamsReadBackWhole)
{
    std::vector<CfbStream> streams = WordStreams(20000);
    CfbImage img = WriteCompoundFile(streams, *GetParam().layout);
    ASSERT_TRUE(ReadCompoundFile(img.bytes).bOk);
    Bytes damaged = img.bytes;
    GetParam().damage(damaged, img);

    Bytes repaired = RepairedBytes(damaged);

    CfbReadResult read = ReadCompoundFile(repaired);
    ASSERT_TRUE(read.bOk) << read.strError;
    EXPECT_EQ(read.streams, StreamMap(streams));
    EXPECT_TRUE(repaired == img.bytes) << "the repaired file differs from the sound one";
}

INSTANTIATE_TEST_SUITE_P(RoundTrip, RecoveryTest, testing::ValuesIn(kRecoveryCases),
                         [](const testing::TestParamInfo<RecoveryCase>& info) { return info.param.name; });

// Several FAT sectors, the FAT past sector 128: the refill of entry 0
// finds the FAT's first sector and ends on its number; entries 1 on are
// kept as read.
TEST(RoundTrip, SeveralFatSectorsDifat0Lost)
{
    std::vector<CfbStream> streams = WordStreams(400000);
    CfbImage img = WriteCompoundFile(streams);
    ASSERT_GE(img.fatSectors.size(), 6u);
    ASSERT_GE(img.fatSectors[0], 128u);
    Bytes damaged = img.bytes;
    SetDifatEntry(damaged, 0, 0xDEADBEEF);

    Bytes repaired = RepairedBytes(damaged);

    CfbReadResult read = ReadCompoundFile(repaired);
    ASSERT_TRUE(read.bOk) << read.strError;
    EXPECT_EQ(read.streams, StreamMap(streams));
    EXPECT_TRUE(repaired == img.bytes);
}

// More than 109 FAT sectors: the header lists the first 109 and a DIFAT
// sector the rest. That sector lists FAT sector numbers in a run, so it
// looks like a FAT sector too and the mini FAT count comes out one high;
// readers that follow the mini FAT chain read every stream back.
TEST(RoundTrip, DifatSectorFileDifat0Lost)
{
    std::vector<CfbStream> streams = WordStreams(7400000);
    CfbImage img = WriteCompoundFile(streams);
    ASSERT_GT(img.fatSectors.size(), 109u);
    ASSERT_EQ(img.difatSectors.size(), 1u);
    Bytes damaged = img.bytes;
    SetDifatEntry(damaged, 0, 0xFFFFFF00u);
    SetLe32(damaged, OFS_FIRST_DIR_SECTOR, ENDOFCHAIN);

    Bytes repaired = RepairedBytes(damaged);

    CfbReadResult read = ReadCompoundFile(repaired);
    ASSERT_TRUE(read.bOk) << read.strError;
    EXPECT_EQ(read.streams, StreamMap(streams));
    Bytes expected = img.bytes;
    SetLe32(expected, OFS_NUM_MINIFAT, (uint32_t)img.miniFatSectors.size() + 1);
    EXPECT_TRUE(repaired == expected);
}

// What the repair does where it cannot bring the header back.

// The mini FAT location lost in a file of five or more FAT sectors: FAT
// sector 4 and later have every entry at 512 or more, so they estimate
// ordinal 0 and the second match is FAT sector 4, not the mini FAT.
TEST(RoundTripLimits, MiniFatLocationLostAmongManyFatSectors)
{
    std::vector<CfbStream> streams = WordStreams(400000);
    CfbImage img = WriteCompoundFile(streams);
    ASSERT_GE(img.fatSectors.size(), 5u);
    Bytes damaged = img.bytes;
    SetLe32(damaged, OFS_FIRST_MINIFAT, ENDOFCHAIN);

    Bytes repaired = RepairedBytes(damaged);

    EXPECT_EQ(Le32(repaired, OFS_FIRST_MINIFAT), img.fatSectors[4]);
    EXPECT_FALSE(ReadCompoundFile(repaired).bOk);
}

// An older copy of the directory stored earlier in the file (here in the
// Data stream, which comes before the real directory) is the first root
// directory sector the scan meets.
TEST(RoundTripLimits, OlderDirectoryCopyEarlierInTheFile)
{
    CfbImage old = WriteCompoundFile(WordStreams(12000, 7));
    Bytes staleDirectory(old.bytes.begin() + 512 * (old.directorySectors[0] + 1),
                         old.bytes.begin() + 512 * (old.directorySectors[0] + 2));
    std::vector<CfbStream> streams = WordStreams(20000);
    streams.back().data = staleDirectory;
    streams.back().data.resize(6000, 0x20);
    CfbImage img = WriteCompoundFile(streams);
    uint32_t nStale = img.streamSectors.back()[0];
    ASSERT_LT(nStale, img.directorySectors[0]);
    Bytes damaged = img.bytes;
    SetLe32(damaged, OFS_FIRST_DIR_SECTOR, ENDOFCHAIN);

    Bytes repaired = RepairedBytes(damaged);

    EXPECT_EQ(Le32(repaired, OFS_FIRST_DIR_SECTOR), nStale);
    CfbReadResult read = ReadCompoundFile(repaired);
    EXPECT_FALSE(read.bOk && read.streams == StreamMap(streams));
}

// A header wiped to zeros: entries 1 to 108 hold no FREESECT, so k = 109
// raises the FAT count to 109 and the refill runs to entry 108, storing -1
// where no sector matches; readers then find no FAT.
TEST(RoundTripLimits, HeaderWipedToZeros)
{
    std::vector<CfbStream> streams = WordStreams(20000);
    CfbImage img = WriteCompoundFile(streams);
    Bytes damaged = img.bytes;
    std::fill(damaged.begin(), damaged.begin() + 512, 0);

    Bytes repaired = RepairedBytes(damaged);

    EXPECT_EQ(Le32(repaired, OFS_NUM_FAT_SECTORS), 109u);
    EXPECT_EQ(DifatEntry(repaired, 0), img.fatSectors[0]);
    EXPECT_EQ(DifatEntry(repaired, 108), 0xFFFFFFFFu);
    EXPECT_EQ(Le32(repaired, OFS_FIRST_DIR_SECTOR), img.directorySectors[0]);
    EXPECT_FALSE(ReadCompoundFile(repaired).bOk);
}

// The FAT first and six or more FAT sectors, entry 0 naming a data sector:
// the refill runs on through the header's entries (all found below 128),
// and from ordinal 5 on it finds FAT sector 4, which estimates any
// ordinal of 4 or more.
TEST(RoundTripLimits, FatFirstRefillRepeatsFatSector4)
{
    std::vector<CfbStream> streams = WordStreams(400000);
    CfbImage img = WriteCompoundFile(streams, kFatFirst);
    ASSERT_GE(img.fatSectors.size(), 6u);
    Bytes damaged = img.bytes;
    SetDifatEntry(damaged, 0, img.streamSectors[0][0]);

    Bytes repaired = RepairedBytes(damaged);

    for (uint32_t j = 0; j < img.fatSectors.size(); j++)
        EXPECT_EQ(DifatEntry(repaired, (int)j), img.fatSectors[j < 5 ? j : 4]) << "entry " << j;
    CfbReadResult read = ReadCompoundFile(repaired);
    EXPECT_FALSE(read.bOk && read.streams == StreamMap(streams));
}

// A sound file whose last sector is a FAT sector: its length is a multiple
// of 512, so the scan judges that sector twice and the mini FAT count
// comes out one high. The streams still read back.
TEST(RoundTripLimits, SoundFileEndingInFatSector)
{
    std::vector<CfbStream> streams = WordStreams(20000);
    CfbLayout fatLast = {{CfbRegion::Streams, CfbRegion::MiniStream, CfbRegion::Directory,
                          CfbRegion::MiniFat, CfbRegion::Difat, CfbRegion::Fat}};
    CfbImage img = WriteCompoundFile(streams, fatLast);
    ASSERT_EQ(img.fatSectors.back(), img.SectorCount() - 1);

    Bytes repaired = RepairedBytes(img.bytes);

    Bytes expected = img.bytes;
    SetLe32(expected, OFS_NUM_MINIFAT, (uint32_t)img.miniFatSectors.size() + 1);
    EXPECT_TRUE(repaired == expected);
    CfbReadResult read = ReadCompoundFile(repaired);
    ASSERT_TRUE(read.bOk) << read.strError;
    EXPECT_EQ(read.streams, StreamMap(streams));
}

}  // namespace
