// The one-pass repair against the literal one. The survey's answers are
// held against the scans run one by one (a pass each, 512 bytes a read) on
// seeded files of every length, around every multiple of 512, made of 0xFF
// sectors or of FAT sectors of every ordinal, read in blocks of any size;
// and the repair itself, byte for byte, on the real documents with every
// header damage of the corpus (tests/support/DamageCorpus.h). Every other repair of the engine's
// tests is compared too (RepairedBytes).
#include "BadFiles.h"
#include "DamageCorpus.h"
#include "EngineTestFiles.h"
#include "SectorClassifiers.h"
#include "SectorScans.h"
#include "SectorSurvey.h"

#include <gtest/gtest.h>

using namespace cfb;

namespace {

const int kOrdinals = HEADER_DIFAT_ENTRIES;

// Every answer the repair may ask for.
struct Answers {
    int nCount = 0;
    std::vector<int> firstMatch;   // by ordinal, 0 to 108
    int nSecondMatchOfZero = 0;
    int nRoot = 0;

    bool operator==(const Answers& o) const
    {
        return nCount == o.nCount && firstMatch == o.firstMatch && nSecondMatchOfZero == o.nSecondMatchOfZero &&
               nRoot == o.nRoot;
    }
};

std::ostream& operator<<(std::ostream& os, const Answers& a)
{
    os << "count " << a.nCount << ", second match of ordinal 0 " << a.nSecondMatchOfZero << ", root " << a.nRoot
       << ", first matches";
    for (int m : a.firstMatch)
        os << ' ' << m;
    return os;
}

Answers Scanned(CFile& file)
{
    Answers a;
    a.nCount = CountFatSectors(file);
    for (int k = 0; k < kOrdinals; k++)
        a.firstMatch.push_back(FindFatSector(file, k, false));
    a.nSecondMatchOfZero = FindFatSector(file, 0, true);
    a.nRoot = FindRootDirectorySector(file);
    return a;
}

Answers Surveyed(const CSectorSurvey& survey)
{
    Answers a;
    a.nCount = survey.CountFatSectors();
    for (int k = 0; k < kOrdinals; k++)
        a.firstMatch.push_back(survey.FindFatSector(k, false));
    a.nSecondMatchOfZero = survey.FindFatSector(0, true);
    a.nRoot = survey.FindRootDirectorySector();
    return a;
}

// The survey of the file, read in blocks of each size given, answers as
// the scans do.
void ExpectSurveyAnswersAsTheScans(const Bytes& content, const std::vector<int>& blockSizes)
{
    CTempFile temp(content);
    CFile file;
    temp.Open(file);
    const Answers scanned = Scanned(file);
    for (int nBlock : blockSizes) {
        CSectorSurvey survey;
        SurveyFile(file, survey, nBlock);
        EXPECT_EQ(scanned, Surveyed(survey)) << "a " << content.size() << "-byte file read " << nBlock
                                             << " sectors at a time";
    }
}

const std::vector<int> kBlockSizes = {1, 3, SURVEY_BLOCK_SECTORS};

// Lengths 0 to 1600 one by one, then around every multiple of 512 up to
// 24 sectors: sector n - 1 partial, or wholly past the end; the first read
// short (512 to 1023 bytes).
std::vector<size_t> EveryLength()
{
    std::vector<size_t> sizes;
    for (size_t size = 0; size <= 1600; size++)
        sizes.push_back(size);
    for (size_t k = 4; k <= 24; k++)
        for (size_t size = k * 512 - 2; size <= k * 512 + 2; size++)
            sizes.push_back(size);
    return sizes;
}

TEST(OnePassSurvey, SeededFilesOfEveryLength)
{
    CRandom r(7411);
    for (size_t size : EveryLength()) {
        ExpectSurveyAnswersAsTheScans(BadFile(r, size), kBlockSizes);
        if (HasFailure())
            return;
    }
}

// Every sector FAT-looking and matching every ordinal: the count, each
// first match and the second match of ordinal 0 all come from the file's
// first sectors, and a last sector past the end counts twice.
TEST(OnePassSurvey, FilesOfFfSectors)
{
    for (size_t nSectors : {1, 2, 3, 5, 40})
        for (size_t nTail : {0, 1, 300, 511}) {
            Bytes b = FileOf(BlankHeader(), std::vector<Sector>(nSectors, FilledSector(0xFF)));
            b.resize(b.size() + nTail, 0xFF);
            ExpectSurveyAnswersAsTheScans(b, kBlockSizes);
        }
}

// A FAT sector with ordinal k: a chain through the sectors it describes,
// some entries free, or a sparse one whose few small entries pull its
// estimate to other ordinals.
Sector FatSectorOfOrdinal(CRandom& r, uint32_t k)
{
    std::vector<uint32_t> entries;
    const uint32_t base = k * 128;
    const uint32_t nUsed = 20 + r.Below(109);
    for (uint32_t i = 0; i < nUsed; i++)
        entries.push_back(i + 1 == nUsed ? ENDOFCHAIN : base + i + 1);
    Sector s = FatSectorOf(entries);
    if (r.Chance(30)) {   // sparse: a few small entries among free ones
        s = FilledSector(0xFF);
        for (uint32_t j = r.Below(12); j > 0; j--)
            SetLE32(&s[4 * r.Below(128)], r.Below(512));
    }
    return s;
}

TEST(OnePassSurvey, FilesOfFatSectorsOfEveryOrdinal)
{
    CRandom r(109);
    for (int round = 0; round < 6; round++) {
        std::vector<Sector> sectors;
        for (uint32_t k = 0; k < (uint32_t)kOrdinals + 11; k++)
            sectors.push_back(FatSectorOfOrdinal(r, (k * 37 + (uint32_t)round * 5) % kOrdinals));
        sectors.insert(sectors.begin() + r.Below((uint32_t)sectors.size()), RootDirectorySector());
        Bytes b = FileOf(BlankHeader(), sectors);
        b.resize(b.size() - r.Below(512));
        ExpectSurveyAnswersAsTheScans(b, kBlockSizes);
    }
}

// Blocks of every size from one sector to more than the file, so that the
// file's end falls at every place in a block.
TEST(OnePassSurvey, BlocksOfEverySize)
{
    CRandom r(2048);
    for (size_t size : {size_t(20 * 512), size_t(20 * 512 + 77), size_t(23 * 512 - 1)}) {
        std::vector<int> blocks;
        for (int nBlock = 1; nBlock <= 25; nBlock++)
            blocks.push_back(nBlock);
        ExpectSurveyAnswersAsTheScans(BadFile(r, size), blocks);
    }
}

// The default block of 1 MiB: a file just over two blocks, with FAT and
// directory sectors on both sides of each block's end.
TEST(OnePassSurvey, FileOfMoreThanOneBlock)
{
    CRandom r(31);
    const size_t nSectors = 2 * SURVEY_BLOCK_SECTORS + 3;
    Bytes b = BadFile(r, (nSectors + 1) * 512 + 100);
    for (size_t s : {size_t(SURVEY_BLOCK_SECTORS - 1), size_t(SURVEY_BLOCK_SECTORS), size_t(2 * SURVEY_BLOCK_SECTORS)}) {
        Sector fat = FatSectorOfOrdinal(r, (uint32_t)r.Below(kOrdinals));
        std::copy(fat.begin(), fat.end(), b.begin() + (long)(512 * (s + 1)));
    }
    ExpectSurveyAnswersAsTheScans(b, {SURVEY_BLOCK_SECTORS});
}

// The ordinals a sector matches, worked out as one run, are exactly those
// for which EstimateFatOrdinal gives back the ordinal tested.
TEST(OnePassSurvey, OrdinalsMatchedAreThoseTheEstimateGivesBack)
{
    CRandom r(12);
    Sector s;
    for (int round = 0; round < 4000; round++) {
        if (round % 2)
            s = FatSectorOfOrdinal(r, r.Below(kOrdinals));
        else
            FillSector(s.data(), r, 1 + r.Below(2000));
        CSectorSurvey survey;
        survey.Add(s.data(), 0);
        for (int k = 0; k < kOrdinals; k++) {
            const bool bMatches = IsFatSector(s.data()) && EstimateFatOrdinal(s.data(), k) == k;
            ASSERT_EQ(bMatches, survey.FindFatSector(k, false) == 0) << "ordinal " << k << ", round " << round;
        }
    }
}

// ---------------------------------------------------------------------------
// The real documents with every header damage of the corpus's table:
// RepairedBytes compares the two repairs byte for byte.

class RealDocumentTest : public testing::TestWithParam<const char*> {};

TEST_P(RealDocumentTest, EveryHeaderDamageIsRepairedAsTheLiteralRepairDoes)
{
    const corpus::SoundFile doc = corpus::LoadFixture(SALVADOC_FIXTURES_DIR, GetParam());
    const Bytes& sound = doc.Content();
    ASSERT_GT(sound.size(), 4096u) << GetParam();
    RepairedBytes(sound);
    for (const corpus::HeaderDamage& damage : corpus::HeaderDamages()) {
        if (damage.applies && !damage.applies(doc))
            continue;
        SCOPED_TRACE(damage.strName);
        Bytes damaged = sound;
        damage.apply(damaged, doc);
        ASSERT_TRUE(damaged != sound) << "the damage changes nothing";
        RepairedBytes(damaged);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealDocumentTest,
                         testing::Values("letter.doc", "report.doc", "picture.doc", "gallery.doc"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
