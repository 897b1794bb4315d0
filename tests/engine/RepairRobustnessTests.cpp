// The repair under seeded bad input: headers and sectors drawn from
// families that matter to the classifiers, mutated at random, in files of
// every length from 0 up. Nothing may crash or read outside its buffers
// (the sanitizer build runs these too), no byte past offset 511 may
// change, and the fields the repair derives must hold values it can derive.
#include "BadFiles.h"
#include "ClassicRepair.h"
#include "EngineTestFiles.h"
#include "SectorClassifiers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace cfb;

namespace {

// A scan result or a value step 7 and steps 11 and 12 set: 0 to n, or -1.
bool IsDerivable(uint32_t v, uint32_t n)
{
    return v <= n || v == 0xFFFFFFFFu;
}

void CheckRepair(const Bytes& before, const Bytes& after)
{
    const uint32_t n = (uint32_t)(before.size() / 512);
    ASSERT_EQ(after.size(), std::max<size_t>(before.size(), 512));
    ASSERT_TRUE(std::equal(before.begin() + std::min<size_t>(512, before.size()), before.end(),
                           after.begin() + std::min<size_t>(512, before.size())))
        << "a byte past the header changed";
    Bytes h(512, 0);
    std::copy(before.begin(), before.begin() + std::min<size_t>(512, before.size()), h.begin());

    static const unsigned char kFixed[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    EXPECT_TRUE(std::equal(kFixed, kFixed + 8, after.begin()));
    EXPECT_EQ(Le32(after, 0x18), 0x0003003Eu);
    EXPECT_EQ(Le32(after, 0x1C), 0x0009FFFEu);
    EXPECT_EQ(Le32(after, 0x20), 0x00000006u);
    EXPECT_EQ(Le32(after, 0x24), 0u);
    EXPECT_EQ(Le32(after, OFS_NUM_DIR_SECTORS), 0u);
    EXPECT_EQ(Le32(after, OFS_TRANSACTION), 0u);
    EXPECT_EQ(Le32(after, OFS_MINI_CUTOFF), 4096u);
    EXPECT_EQ(Le32(after, OFS_FIRST_DIFAT), Le32(h, OFS_FIRST_DIFAT));
    EXPECT_EQ(Le32(after, OFS_NUM_DIFAT),
              Le32(h, OFS_FIRST_DIFAT) == ENDOFCHAIN ? 0u : Le32(h, OFS_NUM_DIFAT));
    EXPECT_GE(Le32(after, OFS_NUM_FAT_SECTORS), Le32(h, OFS_NUM_FAT_SECTORS));
    EXPECT_LE(Le32(after, OFS_NUM_FAT_SECTORS), std::max(Le32(h, OFS_NUM_FAT_SECTORS), 109u));
    EXPECT_TRUE(IsDerivable(Le32(after, OFS_FIRST_DIR_SECTOR), n));
    EXPECT_TRUE(IsDerivable(Le32(after, OFS_FIRST_MINIFAT), n));
    EXPECT_TRUE(IsDerivable(DifatEntry(after, 0), n));
    for (int j = 1; j < 109; j++) {
        uint32_t v = DifatEntry(after, j);
        EXPECT_TRUE(v == DifatEntry(h, j) || v < n || v == 0xFFFFFFFFu) << "DIFAT entry " << j;
    }
}

// Lengths 0 to 3000 at a stride, then random lengths up to 40 KB.
TEST(RepairRobustness, SeededBadFilesOfEveryLength)
{
    CRandom r(20240601);
    std::vector<size_t> sizes;
    for (size_t size = 0; size <= 3000; size += 7)
        sizes.push_back(size);
    for (size_t size : {511, 512, 513, 1023, 1024, 1025, 1536, 2048})
        sizes.push_back(size);
    for (int i = 0; i < 60; i++)
        sizes.push_back(3000 + r.Below(37000));
    for (size_t size : sizes) {
        SCOPED_TRACE("length " + std::to_string(size));
        Bytes before = BadFile(r, size);
        CheckRepair(before, RepairedBytes(before));
        if (HasFatalFailure() || HasFailure())
            return;
    }
}

// The classifiers on sectors held in exactly 512 bytes of heap, so that a
// read past the sector is caught by the address sanitizer.
TEST(RepairRobustness, ClassifiersStayInsideTheSector)
{
    CRandom r(77);
    std::unique_ptr<unsigned char[]> sector(new unsigned char[512]);
    unsigned char* p = sector.get();
    for (int round = 0; round < 3000; round++) {
        FillSector(p, r, 200);
        if (round % 10 == 0)
            memset(p, 'x', 512);   // no zero byte anywhere
        IsFatSector(p);
        IsDirectorySector(p);
        for (int off = 0; off < 512; off += 128) {
            int nCount = CountNameChars(p + off, 512 - off);
            ASSERT_GE(nCount, 0);
            ASSERT_LE(nCount, (512 - off) / 2);
        }
        // Every value counted is under 512 or at most 128 * ordinal + 127,
        // so the estimate lies between 0 and the larger of 3 and the ordinal.
        int nOrdinal = (int)r.Below(109);
        int nEstimate = EstimateFatOrdinal(p, nOrdinal);
        ASSERT_GE(nEstimate, 0);
        ASSERT_LE(nEstimate, std::max(3, nOrdinal));
    }
}

}  // namespace
