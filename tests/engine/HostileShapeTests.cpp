// The structural rebuild on the crafted files of HostileShapes: files that
// hold as many candidates of one kind as they can (FAT generations, root
// entries, FAT lookalikes, streams on one chain, directories run together).
// Their sizes here are small; the benchmark times them up to 256 MiB. The
// search must still find the file's own structure among the lookalikes,
// and where a file asks more work of it than its size allows, stop and
// say so rather than run on.
#include "ByteSource.h"
#include "CompoundReader.h"
#include "HostileShapes.h"
#include "StructuralRebuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace cfbtest;

namespace {

struct ShapeCase {
    const char* name;
    HostileShape shape;
    size_t nMiB;
    RebuildOutcome expected;
    // For a header found: a stream it must give; else words of the reason.
    const char* pszExpected;
};

const ShapeCase kShapeCases[] = {
    // The other generations are FATs that mark themselves whole and that
    // nothing shows to be earlier.
    {"generations", HostileShape::Generations, 2, RebuildOutcome::Unconfirmed, "WordDocument"},
    {"roots", HostileShape::Roots, 2, RebuildOutcome::Rebuilt, "WordDocument"},
    {"fat_lookalikes", HostileShape::FatLookalikes, 16, RebuildOutcome::Rebuilt, "WordDocument"},
    {"every_fat_looking", HostileShape::EveryFatLooking, 2, RebuildOutcome::NoStructure,
     "more sectors look like allocation tables than the file could hold"},
    {"shared_streams", HostileShape::SharedStreams, 2, RebuildOutcome::NoStructure, "shares sector"},
    // Each root's tree walks the whole tail: 256 roots times 8192 sectors.
    {"merged_directories", HostileShape::MergedDirectories, 16, RebuildOutcome::NoStructure,
     "the search stopped at its limit of work for a file of 32766 sectors"},
};

class HostileShapeTest : public testing::TestWithParam<ShapeCase> {};

TEST_P(HostileShapeTest, FindsTheFileOrSaysWhyNot)
{
    const ShapeCase& c = GetParam();
    std::vector<unsigned char> bytes = HostileShapeBytes(c.shape, c.nMiB << 20);
    CMemoryByteSource source(bytes.data(), bytes.size());
    const RebuildResult result = RebuildHeaderFromStructure(source);
    ASSERT_EQ((int)c.expected, (int)result.outcome) << result.strWhyNot;
    if (!result.bFound) {
        EXPECT_NE(std::string::npos, result.strWhyNot.find(c.pszExpected)) << result.strWhyNot;
        return;
    }
    memcpy(bytes.data(), result.header, cfb::HEADER_SIZE);
    const CompoundVerdict verdict = CheckCompoundFile(source);
    ASSERT_TRUE(verdict.bOpens) << verdict.strProblem;
    EXPECT_TRUE(std::any_of(verdict.streams.begin(), verdict.streams.end(),
                            [&c](const CompoundStream& s) { return s.strPath == c.pszExpected && s.nSize > 0; }));
}

INSTANTIATE_TEST_SUITE_P(Rebuild, HostileShapeTest, testing::ValuesIn(kShapeCases),
                         [](const testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

}  // namespace
