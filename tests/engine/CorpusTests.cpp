// The damage corpus held to what it claims: every sound variant of the
// writer reads back whole through the tests' reader, every layout option a
// variant names shows in its bytes (read back from the file, not taken
// from the writer's word), and the damaged and garbage files are what
// their names say.
#include "CfbReader.h"
#include "DamageCorpus.h"
#include "EngineTestFiles.h"
#include "SavedDocuments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

using namespace cfb;
using namespace cfbtest;
using corpus::SoundFile;

namespace {

const Bytes& SectorOf(const Bytes& file, uint32_t s, Bytes& into)
{
    into.assign(file.begin() + 512 * ((size_t)s + 1), file.begin() + 512 * ((size_t)s + 2));
    return into;
}

// The FAT as the file's header and DIFAT sectors give it.
std::vector<uint32_t> FatSectorsOf(const Bytes& file)
{
    const uint32_t nFat = Le32(file, OFS_NUM_FAT_SECTORS);
    std::vector<uint32_t> secs;
    for (int j = 0; j < HEADER_DIFAT_ENTRIES && secs.size() < nFat; j++)
        secs.push_back(DifatEntry(file, j));
    for (uint32_t d = Le32(file, OFS_FIRST_DIFAT); secs.size() < nFat; d = Le32(file, 512 * ((size_t)d + 1) + 508))
        for (int e = 0; e < 127 && secs.size() < nFat; e++)
            secs.push_back(Le32(file, 512 * ((size_t)d + 1) + 4 * e));
    return secs;
}

std::vector<uint32_t> FatOf(const Bytes& file)
{
    std::vector<uint32_t> fat;
    for (uint32_t s : FatSectorsOf(file))
        for (int e = 0; e < 128; e++)
            fat.push_back(Le32(file, 512 * ((size_t)s + 1) + 4 * e));
    return fat;
}

// The chain from start, until ENDOFCHAIN or anything else that is no
// sector of the table (a free or marked entry); at most the table's size.
std::vector<uint32_t> ChainOf(const std::vector<uint32_t>& fat, uint32_t start)
{
    std::vector<uint32_t> chain;
    for (uint32_t s = start; s < fat.size() && chain.size() < fat.size(); s = fat[s])
        chain.push_back(s);
    return chain;
}

bool Contiguous(const std::vector<uint32_t>& secs)
{
    for (size_t i = 1; i < secs.size(); i++)
        if (secs[i] != secs[i - 1] + 1)
            return false;
    return true;
}

// Directory entries of the file's own directory, by name.
struct DirEntry {
    uint32_t nNameLength, nChild, nStart, nSize;
    int nType;
};

DirEntry EntryAt(const Bytes& file, size_t off)
{
    return {(uint32_t)(file[off + 0x40] | file[off + 0x41] << 8), Le32(file, off + 0x4C), Le32(file, off + 0x74),
            Le32(file, off + 0x78), file[off + 0x42]};
}

bool IsRootEntryAt(const Bytes& file, uint32_t s)
{
    static const char kRoot[] = "Root Entry";
    const size_t off = 512 * ((size_t)s + 1);
    for (size_t i = 0; i < 10; i++)
        if (file[off + 2 * i] != (unsigned char)kRoot[i] || file[off + 2 * i + 1] != 0)
            return false;
    return EntryAt(file, off).nType == 5;
}

uint32_t ChainSectorsFor(uint32_t nSize) { return (nSize + 511) / 512; }

class SoundVariantTest : public testing::TestWithParam<std::string> {
protected:
    // The variant last built is kept: a variant's tests run one after
    // the other, and the large one takes 7.5 MB.
    static const SoundFile& Variant(const std::string& name)
    {
        static std::string s_name;
        static SoundFile s_file;
        if (s_name != name) {
            s_file = corpus::WriterVariant(name);
            s_name = name;
        }
        return s_file;
    }
};

TEST_P(SoundVariantTest, ReadsBackEveryStream)
{
    const SoundFile& f = Variant(GetParam());
    CfbReadResult read = ReadCompoundFile(f.Content());
    ASSERT_TRUE(read.bOk) << read.strError;
    EXPECT_TRUE(read.streams == f.streams);
    EXPECT_EQ(read.streams.size(), f.streams.size());
}

TEST_P(SoundVariantTest, EveryLayoutOptionShowsInTheFile)
{
    const SoundFile& f = Variant(GetParam());
    const CfbLayout& l = f.layout;
    const CfbImage& img = f.image;
    const Bytes& b = f.Content();
    const std::vector<uint32_t> fat = FatOf(b);
    const uint32_t nSectors = img.SectorCount();
    ASSERT_EQ(FatSectorsOf(b), img.fatSectors);
    const uint32_t nDir = Le32(b, OFS_FIRST_DIR_SECTOR);
    const DirEntry root = EntryAt(b, 512 * ((size_t)nDir + 1));
    Bytes s1, s2;

    // The chains, read from the FAT: the large streams' (from the
    // directory's start sectors), the mini stream's, the directory's.
    const std::vector<uint32_t> directory = ChainOf(fat, nDir);
    std::vector<DirEntry> streams;
    for (uint32_t s : directory)
        for (int k = 0; k < 4; k++) {
            DirEntry e = EntryAt(b, 512 * ((size_t)s + 1) + 128 * k);
            if (e.nType == 2)
                streams.push_back(e);
        }
    ASSERT_EQ(streams.size(), f.streams.size());
    std::vector<std::vector<uint32_t>> largeChains;
    for (const DirEntry& e : streams)
        if (e.nSize >= 4096)
            largeChains.push_back(ChainOf(fat, e.nStart));
    const std::vector<uint32_t> miniStream = ChainOf(fat, root.nStart);

    if (l.nShuffleSeed) {
        bool bAnyInPieces = !Contiguous(miniStream) || !Contiguous(directory);
        for (const std::vector<uint32_t>& chain : largeChains)
            bAnyInPieces |= !Contiguous(chain);
        EXPECT_TRUE(bAnyInPieces) << "no chain in pieces";
    } else {
        for (const std::vector<uint32_t>& chain : largeChains)
            EXPECT_TRUE(Contiguous(chain));
    }
    std::vector<uint32_t> fatInOrder = img.fatSectors;
    std::sort(fatInOrder.begin(), fatInOrder.end());
    if (l.bShuffleFatAndDifat)
        EXPECT_FALSE(Contiguous(img.fatSectors)) << "the FAT sectors still in a run";
    else
        EXPECT_TRUE(fatInOrder == img.fatSectors && Contiguous(img.fatSectors));

    // Older FAT copies: in free sectors, different from the live sector of
    // their ordinal, and older: with them in place of the live ones, the
    // stream that grew since ends at its old size.
    ASSERT_EQ(img.staleFatSectors.size(), l.nStaleFatSectors);
    if (l.nStaleFatSectors) {
        ASSERT_GE(img.nGrownStream, 0);
        std::vector<uint32_t> oldFat = fat;
        for (const CfbStaleFat& stale : img.staleFatSectors) {
            EXPECT_EQ(fat.at(stale.nSector), FREESECT) << "sector " << stale.nSector;
            const Bytes copy = SectorOf(b, stale.nSector, s1);
            EXPECT_TRUE(copy != SectorOf(b, img.fatSectors.at(stale.nOrdinal), s2)) << "ordinal " << stale.nOrdinal;
            for (int e = 0; e < 128; e++)
                oldFat[stale.nOrdinal * 128 + e] = Le32(copy, 4 * e);
        }
        const std::vector<uint32_t> oldChain = ChainOf(oldFat, img.streamSectors[img.nGrownStream][0]);
        ASSERT_EQ(oldChain.size(), img.nGrownStreamOldSize / 512);
        EXPECT_EQ(oldFat[oldChain.back()], ENDOFCHAIN);
    }

    // The older root: a root entry in a free sector before the directory,
    // unlike the directory's first sector.
    if (l.bStaleRoot) {
        const uint32_t s = img.nStaleRootSector;
        ASSERT_LT(s, nSectors);
        EXPECT_EQ(fat[s], FREESECT);
        EXPECT_TRUE(IsRootEntryAt(b, s));
        EXPECT_LT(s, *std::min_element(directory.begin(), directory.end())) << "the copy lies after the directory";
        EXPECT_TRUE(SectorOf(b, s, s1) != SectorOf(b, nDir, s2)) << "the copy is the live root";
    } else {
        EXPECT_EQ(img.nStaleRootSector, kNoSector);
    }
    if (l.bEarlyEmptyRoot) {
        EXPECT_EQ(img.nEarlyRootSector, 1u);
        EXPECT_EQ(fat[1], FREESECT);
        EXPECT_TRUE(IsRootEntryAt(b, 1));
        const DirEntry early = EntryAt(b, 1024);
        EXPECT_EQ(early.nChild, 0xFFFFFFFFu);
        EXPECT_EQ(early.nSize, 0u);
    }

    // Every sector the FAT marks free holds an older copy, and the other
    // way round.
    std::set<uint32_t> copies;
    for (const CfbStaleFat& stale : img.staleFatSectors)
        copies.insert(stale.nSector);
    if (l.bStaleRoot)
        copies.insert(img.nStaleRootSector);
    if (l.bEarlyEmptyRoot)
        copies.insert(1);
    std::set<uint32_t> freeSectors;
    for (uint32_t s = 0; s < nSectors; s++)
        if (fat[s] == FREESECT && std::find(img.fatSectors.begin(), img.fatSectors.end(), s) == img.fatSectors.end() &&
            std::find(img.difatSectors.begin(), img.difatSectors.end(), s) == img.difatSectors.end())
            freeSectors.insert(s);
    EXPECT_TRUE(copies == freeSectors);

    // The FAT's marks of its own sectors and the DIFAT's.
    for (uint32_t s : img.fatSectors)
        EXPECT_EQ(fat[s], l.bUnmarkedFat ? FREESECT : FATSECT) << "FAT sector " << s;
    for (uint32_t s : img.difatSectors)
        EXPECT_EQ(fat[s], l.bUnmarkedFat ? FREESECT : DIFSECT) << "DIFAT sector " << s;

    // The entries past the last sector.
    if (l.bEndOfChainPastEnd) {
        EXPECT_LT(nSectors, fat.size()) << "no entry past the end to show it";
    }
    for (size_t e = nSectors; e < fat.size(); e++)
        EXPECT_EQ(fat[e], l.bEndOfChainPastEnd ? ENDOFCHAIN : FREESECT) << "entry " << e;

    EXPECT_EQ(root.nNameLength, l.bRootNameUnterminated ? 20u : 22u);

    // Spare sectors: each chain one sector longer than its size needs.
    const uint32_t nSpare = l.bSpareSectors ? 1 : 0;
    for (const DirEntry& e : streams) {
        if (e.nSize >= 4096) {
            EXPECT_EQ(ChainOf(fat, e.nStart).size(), ChainSectorsFor(e.nSize) + nSpare);
        }
    }
    EXPECT_EQ(miniStream.size(), ChainSectorsFor(root.nSize) + nSpare);
    EXPECT_EQ(img.spareSectors.size(), l.bSpareSectors ? largeChains.size() + 1 : 0u);

    EXPECT_EQ(b[0x18] | b[0x19] << 8, l.nMinorVersion);
}

INSTANTIATE_TEST_SUITE_P(Corpus, SoundVariantTest, testing::ValuesIn(corpus::WriterVariantNames(corpus::CorpusOptions())),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The variants between them take every option, the two orders of the
// parts, several mini FAT sectors and a DIFAT sector, and combinations.
TEST(CorpusVariants, EveryOptionIsTakenSomewhere)
{
    std::set<std::string> seen;
    for (const SoundFile& f : corpus::WriterVariants(corpus::CorpusOptions())) {
        const CfbLayout& l = f.layout;
        const int nOptions = (l.nShuffleSeed != 0) + (l.nStaleFatSectors != 0) + l.bStaleRoot + l.bEarlyEmptyRoot +
                             l.bUnmarkedFat + l.bEndOfChainPastEnd + l.bRootNameUnterminated + l.bSpareSectors +
                             (l.nMinorVersion != 0x003E);
        const std::pair<const char*, bool> traits[] = {
            {"data first", l.order.front() == CfbRegion::Streams},
            {"FAT first", l.order.front() == CfbRegion::Fat},
            {"FAT last", l.order.back() == CfbRegion::Fat},
            {"fragmented", l.nShuffleSeed != 0},
            {"fragmented FAT", l.bShuffleFatAndDifat},
            {"stale FAT sectors", l.nStaleFatSectors >= 2},
            {"stale root", l.bStaleRoot},
            {"early empty root", l.bEarlyEmptyRoot},
            {"unmarked FAT", l.bUnmarkedFat},
            {"ENDOFCHAIN past the end", l.bEndOfChainPastEnd},
            {"root name unterminated", l.bRootNameUnterminated},
            {"spare sectors", l.bSpareSectors},
            {"minor version 0x003B", l.nMinorVersion == 0x003B},
            {"several mini FAT sectors", f.image.miniFatSectors.size() >= 2},
            {"DIFAT sector", f.image.difatSectors.size() >= 1 && f.image.fatSectors.size() > 109},
            {"several FAT sectors", f.image.fatSectors.size() >= 4},
            {"four options at once", nOptions >= 4},
            {"every option at once", nOptions == 9 && l.bShuffleFatAndDifat},
        };
        for (const auto& t : traits)
            if (t.second)
                seen.insert(t.first);
    }
    EXPECT_EQ(seen.size(), 18u) << "missing traits; seen: " << testing::PrintToString(seen);
}

// The writer will not pretend: older copies need something that changed.
TEST(CorpusVariants, OlderCopiesOfAnUnchangedFileAreRefused)
{
    std::vector<CfbStream> one = {{"WordDocument", Bytes(3000, 'w')}};
    CfbLayout staleFat;
    staleFat.nStaleFatSectors = 1;
    EXPECT_THROW(WriteCompoundFile(one, staleFat), std::invalid_argument);
    CfbLayout staleRoot;
    staleRoot.bStaleRoot = true;
    EXPECT_THROW(WriteCompoundFile(one, staleRoot), std::invalid_argument);
    // One FAT sector, so one copy at most.
    CfbLayout tooMany;
    tooMany.nStaleFatSectors = 2;
    EXPECT_THROW(WriteCompoundFile({{"WordDocument", Bytes(20000, 'w')}, {"Data", Bytes(9000, 'd')}}, tooMany),
                 std::invalid_argument);
    tooMany.nStaleFatSectors = 1;
    EXPECT_NO_THROW(WriteCompoundFile({{"WordDocument", Bytes(20000, 'w')}, {"Data", Bytes(9000, 'd')}}, tooMany));
}

// A DIFAT sector the FAT does not mark, in a FAT of scattered sectors:
// the corpus's large file is the plain one, so this case is made here.
TEST(CorpusVariants, UnmarkedDifatSectorAmongScatteredFatSectors)
{
    CfbLayout l;
    l.bUnmarkedFat = true;
    l.nShuffleSeed = 3;
    l.bShuffleFatAndDifat = true;
    l.nStaleFatSectors = 2;
    std::vector<CfbStream> streams = {{"WordDocument", Bytes(7400000, 'w')}, {"1Table", Bytes(300, 't')}};
    CfbImage img = WriteCompoundFile(streams, l);
    ASSERT_EQ(img.difatSectors.size(), 1u);
    const std::vector<uint32_t> fat = FatOf(img.bytes);
    EXPECT_EQ(fat.at(img.difatSectors[0]), FREESECT);
    EXPECT_EQ(fat.at(img.fatSectors.at(112)), FREESECT);   // listed in the DIFAT sector
    EXPECT_FALSE(Contiguous(img.fatSectors));
    CfbReadResult read = ReadCompoundFile(img.bytes);
    ASSERT_TRUE(read.bOk) << read.strError;
    EXPECT_TRUE(read.streams["WordDocument"] == streams[0].data);
    EXPECT_TRUE(read.streams["1Table"] == streams[1].data);
}

// The whole corpus: names unique; each damaged file its sound file with
// another header; each damage of the table used; garbage with no streams.
TEST(CorpusFiles, DamagedFilesDifferFromTheirSoundFileInTheHeaderOnly)
{
    corpus::CorpusOptions options;
    options.strFixtureDir = SALVADOC_FIXTURES_DIR;
    std::map<std::string, Bytes> sound;
    std::map<std::string, const corpus::StreamMap*> soundStreams;
    std::set<std::string> files, damages;
    std::map<corpus::CorpusKind, int> counts;
    corpus::VisitCorpus(options, [&](const corpus::CorpusEntry& e) {
        SCOPED_TRACE(e.strFile);
        EXPECT_TRUE(files.insert(e.strFile).second) << "twice";
        counts[e.kind]++;
        switch (e.kind) {
        case corpus::CorpusKind::Sound:
            ASSERT_TRUE(e.pStreams && !e.pStreams->empty());
            sound[e.strVariant] = e.bytes;
            soundStreams[e.strVariant] = e.pStreams;
            break;
        case corpus::CorpusKind::Damaged: {
            ASSERT_EQ(sound.count(e.strVariant), 1u) << "no sound file before it";
            const Bytes& s = sound[e.strVariant];
            ASSERT_EQ(e.bytes.size(), s.size());
            EXPECT_TRUE(std::equal(s.begin() + 512, s.end(), e.bytes.begin() + 512)) << "damaged past the header";
            EXPECT_FALSE(std::equal(s.begin(), s.begin() + 512, e.bytes.begin())) << "the header is whole";
            EXPECT_EQ(e.pStreams, soundStreams[e.strVariant]);
            damages.insert(e.strDamage);
            break;
        }
        case corpus::CorpusKind::Garbage:
            EXPECT_EQ(e.pStreams, nullptr);
            if (!e.strVariant.empty()) {
                ASSERT_EQ(sound.count(e.strVariant), 1u);
                const Bytes& s = sound[e.strVariant];
                EXPECT_LT(e.bytes.size(), s.size());
                EXPECT_TRUE(std::equal(e.bytes.begin(), e.bytes.end(), s.begin())) << "not a truncation";
            }
            break;
        }
    });
    for (const corpus::HeaderDamage& d : corpus::HeaderDamages())
        EXPECT_EQ(damages.count(d.strName), 1u) << d.strName << " damages no file";
    // The writer's variants, the four fixtures, the documents saved several times.
    EXPECT_EQ(counts[corpus::CorpusKind::Sound],
              (int)(corpus::WriterVariantNames(options).size() + 4 + SavedDocumentCases().size()));
    EXPECT_GE(counts[corpus::CorpusKind::Garbage], 7 + 2);
    // A few hundred files, as the tool's tests expect.
    EXPECT_GT(files.size(), 200u);
    EXPECT_LT(files.size(), 600u);
}

}  // namespace
