// The structural rebuild on the whole corpus, as the tool makes it: the
// rebuilt header (the classic repair where no structure fits), then the
// strict reader's verdict. A file either comes back with every stream
// equal to its sound original or is reported as not opening: a wrong
// "opens" is the one failure that may never happen. The recovery rate is
// printed, and every file no structure fits is named.
#include "BadFiles.h"
#include "ByteSource.h"
#include "CfbReader.h"
#include "CompoundReader.h"
#include "DamageCorpus.h"
#include "EngineTestFiles.h"
#include "HeaderRepair.h"
#include "StructuralRebuild.h"

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <map>

using namespace cfb;

namespace {

// The tool's repair of the bytes, in memory: the result and the verdict.
struct Outcome {
    Bytes bytes;
    bool bRebuilt = false;
    CompoundVerdict verdict;
    std::string strWhyNot;
};

Outcome RepairAsTheToolDoes(const Bytes& damaged)
{
    Outcome o;
    CMemoryByteSource source(damaged.data(), damaged.size());
    const RebuildResult rebuilt = RebuildHeaderFromStructure(source);
    o.bRebuilt = rebuilt.bFound;
    o.strWhyNot = rebuilt.strWhyNot;
    if (rebuilt.bFound) {
        o.bytes = damaged;
        if (o.bytes.size() < HEADER_SIZE)
            o.bytes.resize(HEADER_SIZE, 0);
        memcpy(o.bytes.data(), rebuilt.header, HEADER_SIZE);
    } else {
        o.bytes = RepairedBytesBy(RepairCompoundHeader, damaged);
    }
    CMemoryByteSource result(o.bytes.data(), o.bytes.size());
    o.verdict = CheckCompoundFile(result);
    return o;
}

// The streams of the sound file a truncated document was cut from.
const corpus::StreamMap& OriginalStreams(const std::string& strVariant)
{
    static std::map<std::string, corpus::StreamMap> s_loaded;
    auto it = s_loaded.find(strVariant);
    if (it == s_loaded.end()) {
        const std::vector<std::string> writer = corpus::WriterVariantNames(corpus::CorpusOptions());
        const corpus::SoundFile sound = std::find(writer.begin(), writer.end(), strVariant) != writer.end()
                                            ? corpus::WriterVariant(strVariant)
                                            : corpus::LoadFixture(SALVADOC_FIXTURES_DIR, strVariant + ".doc");
        it = s_loaded.emplace(strVariant, sound.streams).first;
    }
    return it->second;
}

TEST(StructuralRebuild, EveryCorpusFileComesBackWholeOrIsSaidNotToOpen)
{
    corpus::CorpusOptions options;
    options.strFixtureDir = SALVADOC_FIXTURES_DIR;
    std::map<std::string, int> total, recovered;
    std::vector<std::string> unfitted;
    corpus::VisitCorpus(options, [&](const corpus::CorpusEntry& entry) {
        SCOPED_TRACE(entry.strFile);
        const std::string kind = corpus::KindName(entry.kind);
        total[kind]++;
        const Outcome o = RepairAsTheToolDoes(entry.bytes);
        if (!o.bRebuilt)
            unfitted.push_back(entry.strFile + ": " + o.strWhyNot);
        if (!o.verdict.bOpens)
            return;
        // It opens: then it must be the original, stream for stream. Made-up
        // garbage has none; a document cut short may have lost nothing.
        const corpus::StreamMap* pOriginal = entry.pStreams;
        if (!pOriginal && !entry.strVariant.empty())
            pOriginal = &OriginalStreams(entry.strVariant);
        ASSERT_NE(nullptr, pOriginal) << "garbage said to open";
        // Readers take a cut last sector as padded with zeros.
        Bytes padded = o.bytes;
        padded.resize((padded.size() + SECTOR_SIZE - 1) / SECTOR_SIZE * SECTOR_SIZE, 0);
        const CfbReadResult read = ReadCompoundFile(padded);
        ASSERT_TRUE(read.bOk) << "the verdict says it opens, the test reader says " << read.strError;
        ASSERT_EQ(*pOriginal, read.streams) << "opens, but not as the original";
        recovered[kind]++;
        // Nothing but the header written.
        ASSERT_TRUE(entry.bytes.size() < HEADER_SIZE ||
                    std::equal(entry.bytes.begin() + HEADER_SIZE, entry.bytes.end(), o.bytes.begin() + HEADER_SIZE));
    });
    printf("[ corpus   ] recovered: sound %d of %d, damaged %d of %d, garbage %d of %d\n", recovered["sound"],
           total["sound"], recovered["damaged"], total["damaged"], recovered["garbage"], total["garbage"]);
    for (const std::string& name : unfitted)
        printf("[ no fit   ] %s\n", name.c_str());
    // Every sound file and every damaged copy of one comes back.
    EXPECT_EQ(total["sound"], recovered["sound"]);
    EXPECT_EQ(total["damaged"], recovered["damaged"]);
}

}  // namespace

namespace {

// Hostile input, under the sanitizers too: seeded bad files of every
// length, and sound files with their sectors mutated at random. The
// rebuild finishes, reads nothing outside the bytes, and a header it
// returns is one the reader opens.
TEST(StructuralRebuild, BadFilesEndInAHeaderThatOpensOrInNone)
{
    CRandom r(4242);
    std::vector<Bytes> files;
    for (size_t size = 0; size <= 6000; size += 37)
        files.push_back(BadFile(r, size));
    for (const char* variant : {"plain", "fragmented", "stale-fat", "many-small"}) {
        const Bytes sound = corpus::WriterVariant(variant).Content();
        for (int round = 0; round < 40; round++) {
            Bytes b = sound;
            for (uint32_t k = 1 + r.Below(40); k > 0; k--)
                b[r.Below((uint32_t)b.size())] = (unsigned char)r.Next();
            if (round % 4 == 0)
                std::fill(b.begin(), b.begin() + 512, (unsigned char)r.Next());
            files.push_back(b);
        }
    }
    for (const Bytes& b : files) {
        SCOPED_TRACE("a " + std::to_string(b.size()) + "-byte file");
        CMemoryByteSource source(b.data(), b.size());
        const RebuildResult rebuilt = RebuildHeaderFromStructure(source);
        if (!rebuilt.bFound) {
            EXPECT_FALSE(rebuilt.strWhyNot.empty());
            continue;
        }
        const CompoundVerdict verdict = CheckCompoundFile(source, rebuilt.header);
        ASSERT_TRUE(verdict.bOpens) << verdict.strProblem;
    }
}

}  // namespace

namespace {

// A file with DIFAT sectors (here 400 FAT sectors: whole ordinals of
// them, which mark nothing but FAT sectors and so show no ordinal of
// their own) whose header is lost in every way the corpus knows: the FAT
// comes from its marks and chains, ordinals past the 109th from the DIFAT
// sectors.
TEST(StructuralRebuild, LargeFileComesBackFromEveryHeaderDamage)
{
    corpus::CorpusOptions options;
    options.nLargeDocumentBytes = 26000000;
    const corpus::SoundFile large = corpus::WriterVariant("large-difat", options);
    ASSERT_GT(large.FatSectorCount(), 3u * FAT_ENTRIES_PER_SECTOR);
    ASSERT_TRUE(large.HasDifatSector());
    for (const char* name : {"header_zeroed", "header_all_ff", "header_random", "difat0_and_1_zero", "difat_lost",
                             "directory_location_endofchain", "fat_count_zero"}) {
        SCOPED_TRACE(name);
        Bytes damaged = large.Content();
        corpus::FindDamage(name).apply(damaged, large);
        ASSERT_NE(damaged, large.Content());
        const Outcome o = RepairAsTheToolDoes(damaged);
        ASSERT_TRUE(o.bRebuilt) << o.strWhyNot;
        ASSERT_TRUE(o.verdict.bOpens) << o.verdict.strProblem;
        const CfbReadResult read = ReadCompoundFile(o.bytes);
        ASSERT_TRUE(read.bOk) << read.strError;
        EXPECT_EQ(large.streams, read.streams);
    }
}

}  // namespace
