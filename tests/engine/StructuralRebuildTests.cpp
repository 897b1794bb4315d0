// The structural rebuild on the whole corpus, as the tool makes it
// (RepairByStructure on a copy), then the strict reader's verdict. A file
// comes back with every stream equal to its sound original, or is reported
// as not opening, or, where its sound file keeps another save's directory
// that nothing orders, as a save that may not be the latest: a wrong
// "Repaired" is the one failure that may never happen. The recovery rate
// is printed, and every file no structure fits is named.
#include "BadFiles.h"
#include "ByteSource.h"
#include "CfbReader.h"
#include "ClassicRepair.h"
#include "CompoundReader.h"
#include "DamageCorpus.h"
#include "EngineTestFiles.h"
#include "StructuralRebuild.h"

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <map>

using namespace cfb;

namespace {

// The tool's repair of the bytes: the result, what the rebuild made of
// them, and the verdict.
struct Outcome {
    Bytes bytes;
    RebuildResult rebuilt;
    CompoundVerdict verdict;

    // What the tool reports as "Repaired".
    bool Repaired() const
    {
        return verdict.bOpens && StandsForTheDocument(rebuilt.outcome);
    }
};

Outcome RepairAsTheToolDoes(const Bytes& damaged)
{
    Outcome o;
    // The rebuild in memory, its header written as the tool writes it;
    // where no structure fits, the tool's whole repair of a copy on disk
    // (the classic repair works on a file). The files of the corpus are
    // many: a copy on disk for each would be most of the test's time.
    CMemoryByteSource source(damaged.data(), damaged.size());
    o.rebuilt = RebuildHeaderFromStructure(source);
    if (o.rebuilt.outcome == RebuildOutcome::NoStructure) {
        o.bytes = RepairedByStructure(damaged, o.rebuilt);
    } else {
        o.bytes = damaged;
        if (o.rebuilt.bFound)
            memcpy(o.bytes.data(), o.rebuilt.header, HEADER_SIZE);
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
    std::map<std::string, int> total, recovered, cautioned;
    std::vector<std::string> unfitted;
    corpus::VisitCorpus(options, [&](const corpus::CorpusEntry& entry) {
        SCOPED_TRACE(entry.strFile);
        const std::string kind = corpus::KindName(entry.kind);
        total[kind]++;
        const Outcome o = RepairAsTheToolDoes(entry.bytes);
        if (o.rebuilt.outcome == RebuildOutcome::NoStructure)
            unfitted.push_back(entry.strFile + ": " + o.rebuilt.strWhyNot);
        // Nothing but the header written.
        ASSERT_TRUE(entry.bytes.size() < HEADER_SIZE ||
                    std::equal(entry.bytes.begin() + HEADER_SIZE, entry.bytes.end(), o.bytes.begin() + HEADER_SIZE));
        if (entry.kind == corpus::CorpusKind::Sound) {
            EXPECT_EQ(RebuildOutcome::Sound, o.rebuilt.outcome) << o.rebuilt.strWhyNot;
            EXPECT_EQ(entry.bytes, o.bytes) << "a sound file changed";
        }
        if (!o.verdict.bOpens && o.rebuilt.outcome != RebuildOutcome::SavesUndecided)
            return;
        if (!o.Repaired()) {
            // Said to be an earlier save, perhaps not the latest, or one of
            // several nothing tells apart (then nothing is written): only
            // where the file keeps another save that nothing orders.
            EXPECT_TRUE(entry.bUnorderedSaves) << o.rebuilt.strWhyNot;
            cautioned[kind]++;
            return;
        }
        // Repaired: then it must be the original, stream for stream. Made-up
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
    });
    printf("[ corpus   ] recovered: sound %d of %d, damaged %d of %d (%d more said to be saves that nothing orders), "
           "garbage %d of %d\n",
           recovered["sound"], total["sound"], recovered["damaged"], total["damaged"], cautioned["damaged"],
           recovered["garbage"], total["garbage"]);
    for (const std::string& name : unfitted)
        printf("[ no fit   ] %s\n", name.c_str());
    // Every sound file and every damaged copy of one comes back, or, where
    // another save's directory lies beside the latest, is said to be a save.
    EXPECT_EQ(total["sound"], recovered["sound"]);
    EXPECT_EQ(total["damaged"], recovered["damaged"] + cautioned["damaged"]);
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
        // In memory: the rebuilt header over the damaged one, as the tool
        // writes it (a copy of 26 MB on disk for each damage tells nothing more).
        CMemoryByteSource source(damaged.data(), damaged.size());
        const RebuildResult rebuilt = RebuildHeaderFromStructure(source);
        ASSERT_EQ(RebuildOutcome::Rebuilt, rebuilt.outcome) << rebuilt.strWhyNot;
        memcpy(damaged.data(), rebuilt.header, HEADER_SIZE);
        CMemoryByteSource repaired(damaged.data(), damaged.size());
        const CompoundVerdict verdict = CheckCompoundFile(repaired);
        ASSERT_TRUE(verdict.bOpens) << verdict.strProblem;
        const CfbReadResult read = ReadCompoundFile(damaged);
        ASSERT_TRUE(read.bOk) << read.strError;
        EXPECT_EQ(large.streams, read.streams);
    }
}

}  // namespace
