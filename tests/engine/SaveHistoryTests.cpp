// Documents saved several times into one file (the tests' save writer):
// every save's header reads back that save's streams, and the earlier
// saves' structure lies in the file as a writer leaves it. Then the repair
// of files that hold more than one save, or more than one document.
#include "CfbReader.h"
#include "CfbSaveHistory.h"
#include "CompoundFile.h"
#include "DamageCorpus.h"
#include "EngineTestFiles.h"
#include "SaveHistory.h"
#include "SavedDocuments.h"
#include "SeededRandom.h"
#include "StructuralRebuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>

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
    if (GetParam().bSharesFatSectors) {
        EXPECT_GT(nShared, 0u);
    }
    EXPECT_NE(before.directorySectors.front(), latest.directorySectors.front());
}

INSTANTIATE_TEST_SUITE_P(SaveWriter, SavedDocumentTest, testing::ValuesIn(SavedDocumentCases()), SavedDocumentTestName);

}  // namespace

// ---------------------------------------------------------------------------
// The repair of files that hold more than one save, or more than one
// document: it brings back the document whole and says "Repaired", or says
// what it brought back; never another save's streams as the document's.

namespace {

using namespace cfb;

Bytes Zeroed(Bytes b, uint32_t nSector)
{
    std::fill_n(b.begin() + 512 * ((size_t)nSector + 1), 512, 0);
    return b;
}

// first, then second from byte nFrom on, from the sector after first's last.
Bytes Concatenated(const Bytes& first, const Bytes& second, size_t nFrom)
{
    Bytes b = first;
    b.insert(b.end(), second.begin() + (long)nFrom, second.end());
    return b;
}

Bytes Fixture(const char* name)
{
    return corpus::LoadFixture(SALVADOC_FIXTURES_DIR, name).Content();
}

struct ShapeCase {
    const char* name;
    std::function<Bytes()> file;
    // The document's streams: what "Repaired" must give.
    std::function<corpus::StreamMap()> document;
    RebuildOutcome withItsHeader;   // the file as it is
    RebuildOutcome withoutHeader;   // its header zeroed
};

const CfbSavedFile& SavedAtTheEnd()
{
    return FindSavedDocument("saved-at-the-end").File();
}
corpus::StreamMap LatestSave()
{
    return SavedAtTheEnd().Latest().streams;
}
corpus::StreamMap Letter()
{
    return corpus::LoadFixture(SALVADOC_FIXTURES_DIR, "letter.doc").streams;
}

const ShapeCase kShapes[] = {
    // The latest save's directory lost: the header, and the latest FAT
    // that no directory fits, show that a later save was written.
    {"latest_directory_zeroed",
     [] { return Zeroed(SavedAtTheEnd().bytes, SavedAtTheEnd().Latest().directorySectors[0]); }, LatestSave,
     RebuildOutcome::EarlierSave, RebuildOutcome::Unconfirmed},
    // A FAT sector of the latest save lost: its root entry's time shows it.
    {"latest_fat_sector_zeroed",
     [] { return Zeroed(SavedAtTheEnd().bytes, SavedAtTheEnd().Latest().fatSectors.back()); }, LatestSave,
     RebuildOutcome::EarlierSave, RebuildOutcome::EarlierSave},
    // Another document after the last sector, with its header or without:
    // its directory lies in sectors the document leaves free.
    {"another_document_appended", [] { return Concatenated(Fixture("letter.doc"), Fixture("report.doc"), 0); },
     Letter, RebuildOutcome::Sound, RebuildOutcome::Unconfirmed},
    {"another_documents_body_appended",
     [] { return Concatenated(Fixture("letter.doc"), Fixture("report.doc"), HEADER_SIZE); }, Letter,
     RebuildOutcome::Sound, RebuildOutcome::Unconfirmed},
    // A newer, shorter document written over an older, longer one: the
    // older one's structure is still in the tail.
    {"shorter_save_over_a_longer_one",
     [] {
         Bytes b = Fixture("report.doc");
         const Bytes letter = Fixture("letter.doc");
         std::copy(letter.begin(), letter.end(), b.begin());
         return b;
     },
     Letter, RebuildOutcome::Sound, RebuildOutcome::Unconfirmed},
};

class ShapeTest : public testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTest, ComesBackWholeOrSaysWhatItBroughtBack)
{
    const Bytes file = GetParam().file();
    Bytes headerless = file;
    std::fill_n(headerless.begin(), HEADER_SIZE, 0);
    for (const Bytes* input : {&file, (const Bytes*)&headerless}) {
        SCOPED_TRACE(input == &file ? "with its header" : "with its header zeroed");
        RebuildResult rebuilt;
        const Bytes repaired = RepairedByStructure(*input, rebuilt);
        EXPECT_EQ(input == &file ? GetParam().withItsHeader : GetParam().withoutHeader, rebuilt.outcome)
            << rebuilt.strWhyNot;
        if (rebuilt.outcome == RebuildOutcome::Sound) {
            EXPECT_EQ(*input, repaired);
        }
        if (!StandsForTheDocument(rebuilt.outcome))
            continue;
        const CfbReadResult read = ReadCompoundFile(repaired);
        ASSERT_TRUE(read.bOk) << read.strError;
        EXPECT_EQ(GetParam().document(), read.streams);
    }
}

INSTANTIATE_TEST_SUITE_P(SaveHistory, ShapeTest, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

// FAT sectors listed out of order open, with every stream's chain whole
// and wrong: the file's own header is no document, and the rebuild lists
// them where their chains say.
TEST(SaveHistory, FatListedOutOfOrderComesBackInOrder)
{
    const std::vector<CfbStream> streams = {{"WordDocument", SeededBytes(2100000, 23)},
                                            {"CompObj", SeededBytes(106, 29)}};
    const CfbImage img = WriteCompoundFile(streams);
    ASSERT_GT(img.fatSectors.size(), 29u);
    Bytes swapped = img.bytes;
    SetDifatEntry(swapped, 23, img.fatSectors[29]);
    SetDifatEntry(swapped, 29, img.fatSectors[23]);
    RebuildResult rebuilt;
    const Bytes repaired = RepairedByStructure(swapped, rebuilt);
    EXPECT_EQ(RebuildOutcome::Rebuilt, rebuilt.outcome) << rebuilt.strWhyNot;
    EXPECT_EQ(img.fatSectors[23], DifatEntry(repaired, 23));
    EXPECT_EQ(img.fatSectors[29], DifatEntry(repaired, 29));
    const CfbReadResult read = ReadCompoundFile(repaired);
    ASSERT_TRUE(read.bOk) << read.strError;
    EXPECT_EQ(SeededBytes(2100000, 23), read.streams.at("WordDocument"));
}

}  // namespace

// ---------------------------------------------------------------------------
// Which of two saves is the later, rule by rule, on saves of a 16-sector
// file: a's FAT in sector 10, directory in 11; b's FAT in 12, directory in
// 13; both keep their streams in sectors 0 to 9.

namespace {

using namespace cfb;

SaveFound Save(uint32_t nFat, uint32_t nDirectory, uint64_t nModified)
{
    SaveFound save;
    save.layout.fatSectors = {nFat};
    save.layout.nDirectoryStart = nDirectory;
    save.layout.nRootModified = nModified;
    save.layout.roles.assign(16, SectorRole::Free);
    for (uint32_t s = 0; s < 10; s++)
        save.layout.roles[s] = SectorRole::Data;
    save.layout.roles[nFat] = save.layout.roles[nDirectory] = SectorRole::Structure;
    return save;
}

struct LaterCase {
    const char* name;
    std::function<void(SaveFound& a, SaveFound& b, Bytes& damaged)> make;
    int nExpected;   // > 0: a is the later; < 0: b; 0: nothing tells
};

const LaterCase kLaterCases[] = {
    {"nothing_tells", [](SaveFound&, SaveFound&, Bytes&) {}, 0},
    {"header_names_a_directory", [](SaveFound&, SaveFound&, Bytes& h) { SetLe32(h, OFS_FIRST_DIR_SECTOR, 11); }, +1},
    {"header_names_b_fat_sector", [](SaveFound&, SaveFound&, Bytes& h) { SetDifatEntry(h, 0, 12); }, -1},
    {"header_of_zeros_names_nothing",
     [](SaveFound& a, SaveFound&, Bytes&) { a.layout.fatSectors = {0}; }, 0},
    {"a_modified_later",
     [](SaveFound& a, SaveFound& b, Bytes&) {
         a.layout.nRootModified = SaveTime(2);
         b.layout.nRootModified = SaveTime(1);
     },
     +1},
    {"one_time_missing",
     [](SaveFound& a, SaveFound& b, Bytes&) {
         a.layout.nRootModified = SaveTime(2);
         b.layout.nRootModified = 0;
     },
     0},
    {"the_time_and_the_header_disagree",
     [](SaveFound& a, SaveFound& b, Bytes& h) {
         a.layout.nRootModified = SaveTime(2);
         b.layout.nRootModified = SaveTime(1);
         SetLe32(h, OFS_FIRST_DIR_SECTOR, 13);
     },
     0},
    {"a_fat_written_over_b_streams", [](SaveFound& a, SaveFound&, Bytes&) {
         a.layout.fatSectors = {4};
         a.layout.roles[4] = SectorRole::Structure;
     },
     +1},
    {"each_written_over_the_other", [](SaveFound& a, SaveFound& b, Bytes&) {
         a.layout.roles[4] = SectorRole::Structure;
         b.layout.roles[5] = SectorRole::Structure;
     },
     0},
};

class LaterTest : public testing::TestWithParam<LaterCase> {};

TEST_P(LaterTest, TellsTheLaterSaveOrNothing)
{
    SaveFound a = Save(10, 11, 0), b = Save(12, 13, 0);
    Bytes damaged(HEADER_SIZE, 0);
    GetParam().make(a, b, damaged);
    Evidence ev;
    ev.nSectors = 16;
    const CSaveHistory history(ev, damaged.data());
    std::string why, whyReversed;
    EXPECT_EQ(GetParam().nExpected, history.Later(a, b, why)) << why;
    EXPECT_EQ(-GetParam().nExpected, history.Later(b, a, whyReversed)) << whyReversed;
    EXPECT_FALSE(why.empty());
}

INSTANTIATE_TEST_SUITE_P(SaveHistory, LaterTest, testing::ValuesIn(kLaterCases),
                         [](const testing::TestParamInfo<LaterCase>& info) { return info.param.name; });

}  // namespace

namespace {

TEST(SaveHistory, FileTimesReadAsDates)
{
    EXPECT_EQ("2024-03-01 00:00:00 UTC", FileTimeText(SaveTime(0)));
    EXPECT_EQ("2024-03-01 00:20:00 UTC", FileTimeText(SaveTime(2)));
    EXPECT_EQ("1601-01-01 00:00:00 UTC", FileTimeText(0));
    EXPECT_EQ("2000-02-29 23:59:59 UTC", FileTimeText((951868799ull + 11644473600ull) * 10000000));
}

}  // namespace

// ---------------------------------------------------------------------------
// Where no structure fits (here too many sectors look like FAT sectors for
// the search), the classic repair's result is weighed as a save too.

namespace {

using namespace cfb;

// The saved document, its header the given save's with the signature lost,
// followed by sectors of ENDOFCHAIN entries, which look like FAT sectors.
Bytes WithFatLookalikes(const CfbSavedFile& saved, size_t nSave)
{
    Bytes b = saved.bytes;
    std::copy(saved.saves[nSave].header.begin(), saved.saves[nSave].header.end(), b.begin());
    std::fill_n(b.begin(), 8, 0);
    for (int i = 0; i < 300; i++)
        for (int e = 0; e < FAT_ENTRIES_PER_SECTOR; e++)
            b.insert(b.end(), {0xFE, 0xFF, 0xFF, 0xFF});
    return b;
}

TEST(SaveHistory, TheClassicRepairIsWeighedAsASave)
{
    const CfbSavedFile& saved = SavedAtTheEnd();
    // The latest save's header: the classic repair gives the document.
    RebuildResult rebuilt;
    Bytes repaired = RepairedByStructure(WithFatLookalikes(saved, saved.saves.size() - 1), rebuilt);
    ASSERT_EQ(RebuildOutcome::NoStructure, rebuilt.outcome) << rebuilt.strWhyNot;
    EXPECT_NE(std::string::npos, rebuilt.strWhyNot.find("more sectors look like allocation tables"));
    CfbReadResult read = ReadCompoundFile(repaired);
    ASSERT_TRUE(read.bOk) << read.strError;
    EXPECT_EQ(saved.Latest().streams, read.streams);
    // An earlier save's header: it gives that save, and the latest one's
    // root entry, modified later, says so.
    repaired = RepairedByStructure(WithFatLookalikes(saved, 0), rebuilt);
    ASSERT_EQ(RebuildOutcome::EarlierSave, rebuilt.outcome) << rebuilt.strWhyNot;
    EXPECT_NE(std::string::npos, rebuilt.strWhyNot.find("was written later")) << rebuilt.strWhyNot;
    read = ReadCompoundFile(repaired);
    ASSERT_TRUE(read.bOk) << read.strError;
    EXPECT_EQ(saved.saves[0].streams, read.streams);
}

// More saves open than the search weighs at once: those shown to be
// earlier give their place to later ones, so the latest is still found.
TEST(SaveHistory, MoreSavesThanTheSearchWeighsAtOnce)
{
    std::vector<CfbSave> saves;
    for (int i = 0; i < 12; i++)
        saves.push_back({{{"WordDocument", Bytes(5000 + 700 * (size_t)i, (unsigned char)('a' + i))}}, SaveTime(i)});
    const CfbSavedFile saved = WriteSaves(saves, CfbPlacement::AtTheEnd);
    Bytes headerless = saved.bytes;
    std::fill_n(headerless.begin(), HEADER_SIZE, 0);
    RebuildResult rebuilt;
    const Bytes repaired = RepairedByStructure(headerless, rebuilt);
    ASSERT_EQ(RebuildOutcome::Rebuilt, rebuilt.outcome) << rebuilt.strWhyNot;
    const CfbReadResult read = ReadCompoundFile(repaired);
    ASSERT_TRUE(read.bOk) << read.strError;
    EXPECT_EQ(saved.Latest().streams, read.streams);
}

}  // namespace
