// The strict compound-file reader. Sound files (our writer's, in both
// layouts and with a DIFAT sector, and the real documents) open with
// exactly their streams; each damage is refused with words that name it;
// what readers tolerate opens; hostile bytes always end in a verdict,
// without a read outside the file or of stream data.
#include "BadFiles.h"
#include "CfbReader.h"
#include "CfbWriter.h"
#include "CompoundReader.h"
#include "DamageCorpus.h"
#include "EngineTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>

using namespace cfb;
using namespace cfbtest;

namespace {

// The bytes of a file, then zeros up to nLength (a long file costs no
// memory). A read that starts at or past the end fails the test; every
// read is recorded.
class CWatchedSource : public CByteSource {
public:
    // With no length given, the file is exactly the stored bytes, so no zeros are served past
    // their end.
    explicit CWatchedSource(const Bytes& bytes) : CWatchedSource(bytes, bytes.size()) {}
    // Only a reference to the bytes is kept, so the caller's vector must outlive the source. An
    // nLength beyond bytes.size() makes the file longer without storing anything: the extra bytes
    // read as zeros.
    CWatchedSource(const Bytes& bytes, uint64_t nLength) : m_bytes(bytes), m_nLength(nLength) {}

    uint64_t Length() override { return m_nLength; }
    // Serves up to nCount bytes from nOffset, never past nLength. Stored bytes are copied, and any
    // offset between bytes.size() and nLength yields zero.
    size_t ReadAt(uint64_t nOffset, unsigned char* pBuffer, size_t nCount) override
    {
        // A read starting at or past the end is neither recorded nor served. It counts as a test
        // failure, so any case in this file that reads outside the file fails.
        if (nOffset >= m_nLength) {
            ADD_FAILURE() << "read at " << nOffset << ", past the end of a " << m_nLength << "-byte file";
            return 0;
        }
        reads.push_back({nOffset, nCount});
        // Clips the count to what remains. For example, a 1000-byte file read at 900 for 512 bytes
        // returns 100.
        const size_t n = (size_t)std::min<uint64_t>(nCount, m_nLength - nOffset);
        for (size_t i = 0; i < n; i++)
            pBuffer[i] = nOffset + i < m_bytes.size() ? m_bytes[(size_t)(nOffset + i)] : 0;
        return n;
    }

    // Offset and requested count of each in-file read, in call order. The structure-only test
    // checks every one of them.
    std::vector<std::pair<uint64_t, size_t>> reads;

private:
    const Bytes& m_bytes;
    uint64_t m_nLength;
};

// Runs the reader on the stored bytes alone. pHeader, when given, is passed on as a header to use
// in place of the file's own first 512 bytes.
CompoundVerdict Check(const Bytes& bytes, const unsigned char* pHeader = nullptr)
{
    CWatchedSource source(bytes);
    return CheckCompoundFile(source, pHeader);
}

// A Word-like set: two large streams (one of exactly the cutoff), three
// small ones (one a byte under the cutoff) and an empty one. The directory
// has one unused entry, 7.
std::vector<CfbStream> WordStreams()
{
    // WordDocument needs 40 sectors (20000 / 512 rounded up) and 1Table exactly 8. The three small
    // streams take 5 + 64 + 2 = 71 mini sectors of 64 bytes. With the root, 7 entries fill two
    // 4-entry directory sectors, leaving entry 7 unused.
    return {
        {"WordDocument", SeededBytes(20000, 1)},
        {"1Table", SeededBytes(4096, 2)},
        {"\x05SummaryInformation", SeededBytes(300, 3)},
        {"\x05DocumentSummaryInformation", SeededBytes(4095, 4)},
        {"CompObj", SeededBytes(106, 5)},
        {"Data", Bytes()},
    };
}

// The default layout, used wherever a case names no other.
const CfbLayout kDataFirst;
// Places the FAT and other structure ahead of the stream data, so sector numbers differ from the
// default layout while the streams stay the same.
const CfbLayout kFatFirst = {{CfbRegion::Fat, CfbRegion::MiniFat, CfbRegion::Directory, CfbRegion::Streams,
                              CfbRegion::MiniStream, CfbRegion::Difat}};

// More than 109 FAT sectors, so the FAT is listed by a DIFAT sector too:
// written once per test program.
const std::vector<CfbStream>& DifatStreams()
{
    // 7400000 bytes need 14454 sectors, more than the 109 × 128 = 13952 sectors that the header's
    // 109 FAT entries can cover. The FAT therefore spills into a DIFAT sector.
    static const std::vector<CfbStream> s_streams = {{"WordDocument", SeededBytes(7400000, 7)},
                                                     {"CompObj", SeededBytes(106, 8)}};
    return s_streams;
}
const CfbImage& DifatImage()
{
    // Function-local statics are built on first use and shared by every test that reads them.
    // Tests copy the bytes before damaging them.
    static const CfbImage s_image = WriteCompoundFile(DifatStreams());
    return s_image;
}

const CfbImage& WordImage()
{
    static const CfbImage s_image = WriteCompoundFile(WordStreams());
    return s_image;
}

// What the verdict should list for the writer's streams, which the writer
// names in ASCII and keeps in the root's tree.
std::map<std::string, std::pair<uint64_t, bool>> ExpectedStreams(const std::vector<CfbStream>& streams)
{
    // The expected size is the data's length. A stream counts as mini exactly when it is shorter
    // than the 4096-byte cutoff, so a 4096-byte stream is large.
    std::map<std::string, std::pair<uint64_t, bool>> m;
    for (const CfbStream& s : streams)
        m[s.strName] = {s.data.size(), s.data.size() < 4096};
    return m;
}

std::map<std::string, std::pair<uint64_t, bool>> Listed(const CompoundVerdict& v)
{
    // Keyed by path, so comparing against ExpectedStreams ignores listing order.
    std::map<std::string, std::pair<uint64_t, bool>> m;
    for (const CompoundStream& s : v.streams)
        m[s.strPath] = {s.nSize, s.bMini};
    // A path listed twice collapses to one map key. The size check catches that instead of hiding
    // it.
    EXPECT_EQ(m.size(), v.streams.size()) << "a stream is listed twice";
    return m;
}

// ---------------------------------------------------------------------------
// Sound files open, with exactly their streams.

struct SoundCase {
    const char* name;
    // Called by each test run, so every run writes from a fresh stream set.
    std::function<std::vector<CfbStream>()> streams;
    const CfbLayout* layout;
};

// Covers both layouts, files with only large or only small streams (no mini stream, or no large
// chains), and a file of the root alone.
const SoundCase kSoundCases[] = {
    {"word_data_first", WordStreams, &kDataFirst},
    {"word_fat_first", WordStreams, &kFatFirst},
    {"only_large_streams",
     [] { return std::vector<CfbStream>{{"A", SeededBytes(9000, 9)}, {"B", SeededBytes(4096, 10)}}; }, &kDataFirst},
    {"only_small_streams",
     [] { return std::vector<CfbStream>{{"A", SeededBytes(1, 11)}, {"B", SeededBytes(700, 12)}}; }, &kFatFirst},
    {"no_streams", [] { return std::vector<CfbStream>{}; }, &kDataFirst},
};

class SoundFileTest : public testing::TestWithParam<SoundCase> {};

TEST_P(SoundFileTest, OpensWithItsStreams)
{
    const std::vector<CfbStream> streams = GetParam().streams();
    const CfbImage img = WriteCompoundFile(streams, *GetParam().layout);
    const CompoundVerdict v = Check(img.bytes);
    // The problem text is printed on failure, so a refusal shows its reason.
    ASSERT_TRUE(v.bOpens) << v.strProblem;
    EXPECT_EQ(v.strProblem, "");
    // Every written stream must be listed with its size and mini flag, and nothing else may be.
    EXPECT_EQ(Listed(v), ExpectedStreams(streams));
}

INSTANTIATE_TEST_SUITE_P(CompoundReader, SoundFileTest, testing::ValuesIn(kSoundCases),
                         [](const testing::TestParamInfo<SoundCase>& info) { return info.param.name; });

TEST(CompoundReader, FileWithADifatSectorOpens)
{
    // Guards the premise: if the writer stopped needing a DIFAT sector, this test would silently
    // stop covering one.
    ASSERT_EQ(DifatImage().difatSectors.size(), 1u);
    const CompoundVerdict v = Check(DifatImage().bytes);
    ASSERT_TRUE(v.bOpens) << v.strProblem;
    EXPECT_EQ(Listed(v), ExpectedStreams(DifatStreams()));
}

// The walk lists entries in order, so the writer's tree (shorter names
// first) comes out sorted.
TEST(CompoundReader, StreamsComeInTheTreesOrder)
{
    // The image's streams were given in another order, so this order comes from the tree walk and
    // not from directory ids.
    const CompoundVerdict v = Check(WordImage().bytes);
    std::vector<std::string> paths;
    for (const CompoundStream& s : v.streams)
        paths.push_back(s.strPath);
    // Name lengths 4, 6, 7, 12, 19 and 27: the writer's tree, walked in order, yields them
    // shortest first.
    EXPECT_EQ(paths, (std::vector<std::string>{"Data", "1Table", "CompObj", "WordDocument",
                                               "\x05SummaryInformation", "\x05DocumentSummaryInformation"}));
}

// The real documents, read from their files as the tool reads them, list
// what the test reader reads back.
class RealDocumentReaderTest : public testing::TestWithParam<const char*> {};

TEST_P(RealDocumentReaderTest, OpensWithTheStreamsTheTestReaderReads)
{
    // The fixture's streams, as the test reader read them, give the expected listing.
    const corpus::SoundFile doc = corpus::LoadFixture(SALVADOC_FIXTURES_DIR, GetParam());
    const Bytes& bytes = doc.Content();
    // A fixture this large has at least some sectors beyond the header, so it exercises more than
    // a header check.
    ASSERT_GT(bytes.size(), 4096u);
    std::map<std::string, std::pair<uint64_t, bool>> expected;
    for (const auto& stream : doc.streams)
        expected[stream.first] = {stream.second.size(), stream.second.size() < 4096};

    // The bytes go through a temporary file and the file-backed source, so the real read path is
    // tested, not the in-memory one.
    CTempFile temp(bytes);
    CFile file;
    temp.Open(file);
    CFileByteSource source(file);
    const CompoundVerdict v = CheckCompoundFile(source);
    ASSERT_TRUE(v.bOpens) << v.strProblem;
    EXPECT_EQ(Listed(v), expected);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealDocumentReaderTest,
                         testing::Values("letter.doc", "report.doc", "picture.doc", "gallery.doc"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // The test name is the fixture's file name up to its first dot:
                             // "letter.doc" gives "letter".
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

// ---------------------------------------------------------------------------
// Editing a written file.

size_t SectorAt(uint32_t s)
{
    // The 512-byte header occupies the first slot, so sector s starts at (s + 1) × 512. Sector 0
    // is at 512, sector 3 at 2048.
    return ((size_t)s + 1) * 512;
}
size_t FatEntryAt(const CfbImage& img, uint32_t s)
{
    // Each FAT sector holds 128 four-byte entries. Sector 130's entry is entry 2 of the second
    // listed FAT sector, at its start plus 8.
    return SectorAt(img.fatSectors[s / 128]) + 4 * (s % 128);
}
void SetFat(Bytes& b, const CfbImage& img, uint32_t s, uint32_t v)
{
    // Rewrites the FAT's link for sector s in the image's first-listed FAT sectors. The FAT
    // sectors' places come from img, not from b.
    SetLe32(b, FatEntryAt(img, s), v);
}
void SetMiniFat(Bytes& b, const CfbImage& img, uint32_t m, uint32_t v)
{
    // Same arithmetic as FatEntryAt, over the sectors the image's mini FAT chain occupies, for
    // mini sector m.
    SetLe32(b, SectorAt(img.miniFatSectors[m / 128]) + 4 * (m % 128), v);
}
size_t EntryAt(const CfbImage& img, uint32_t id)
{
    // Four 128-byte entries per directory sector. Id 5 is the second entry of the second directory
    // sector.
    return SectorAt(img.directorySectors[id / 4]) + 128 * (id % 4);
}
void Set16(Bytes& b, size_t off, uint32_t v)
{
    // Little-endian 16-bit store; bits above 16 are dropped.
    b[off] = (unsigned char)v;
    b[off + 1] = (unsigned char)(v >> 8);
}
void SetName(Bytes& b, size_t entry, const std::u16string& name, uint32_t nLength)
{
    // Clears the whole 64-byte name field first, so no part of the old name survives past the new
    // one.
    std::fill_n(b.begin() + entry, 64, 0);
    for (size_t i = 0; i < name.size(); i++)
        Set16(b, entry + 2 * i, name[i]);
    // nLength is written as given and not derived from name. Callers pass the byte length
    // including a terminator, or 64 for a name with none.
    Set16(b, entry + DIR_OFS_NAME_LENGTH, nLength);
}

// The directory id of the written stream of that name (ids follow the
// order the streams were given in, from 1).
uint32_t IdOf(const std::vector<CfbStream>& streams, const std::string& name)
{
    // Entry 0 is the root, so the i-th given stream has id i + 1.
    for (size_t i = 0; i < streams.size(); i++)
        if (streams[i].strName == name)
            return (uint32_t)i + 1;
    // An unknown name throws rather than returning an id that would point at some other entry.
    throw std::invalid_argument(name);
}
uint32_t WordId(const std::string& name)
{
    // WordStreams() builds a fresh vector on each call; only the names are used here.
    return IdOf(WordStreams(), name);
}
// A stream of the Word-like file at the bottom of the tree, with no siblings.
const char* const kLeaf = "1Table";

// ---------------------------------------------------------------------------
// Damages: each refused with the words expected.

struct DamageCase {
    const char* name;
    // A function, so each image is written only when a case that needs it runs.
    const CfbImage& (*image)();
    // Damages the file; returns the problem expected (a part of it).
    std::function<std::string(Bytes& b, const CfbImage& img)> damage;
    // Sectors of zeros the file goes on with (served, not stored).
    uint64_t nZeroSectorsAfter = 0;
};

// Each case edits a copy of a sound image. The expected text may be a prefix or any part of the
// reader's message.
const DamageCase kDamages[] = {
    // The header.
    {"no_signature", WordImage,
     [](Bytes& b, const CfbImage&) {
         // Changes one byte inside the file's opening signature, which is enough to refuse the
         // file.
         b[3] = 0;
         return "not a compound file (no signature)";
     }},
    {"shorter_than_a_header", WordImage,
     [](Bytes& b, const CfbImage&) {
         // 300 bytes cannot hold the 512-byte header. The message names the actual length.
         b.resize(300);
         return "not a compound file (300 bytes, shorter than a header)";
     }},
    {"byte_order_swapped", WordImage,
     [](Bytes& b, const CfbImage&) {
         Set16(b, OFS_BYTE_ORDER, 0xFEFF);
         return "the header's byte order is 0xFEFF, not 0xFFFE";
     }},
    {"version_4", WordImage,
     [](Bytes& b, const CfbImage&) {
         Set16(b, OFS_MAJOR_VERSION, 4);
         return "the header's major version is 4, not 3";
     }},
    {"sector_shift_12", WordImage,
     [](Bytes& b, const CfbImage&) {
         Set16(b, OFS_SECTOR_SHIFT, 12);
         return "the header's sector shift is 12, not 9";
     }},
    {"mini_sector_shift_7", WordImage,
     [](Bytes& b, const CfbImage&) {
         Set16(b, OFS_MINI_SECTOR_SHIFT, 7);
         return "the header's mini sector shift is 7, not 6";
     }},
    // What follows the FAT's list, which readers read up to its first free
    // entry and check against the FAT's size.
    {"difat_counted_for_a_small_fat", WordImage,
     [](Bytes& b, const CfbImage&) {
         // With a one-sector FAT the header's 109 entries suffice, so any DIFAT count is refused.
         SetLe32(b, OFS_NUM_DIFAT, 3);
         return "the header counts 3 DIFAT sectors, but a FAT of 1 sector needs 0";
     }},
    {"difat_located_for_a_small_fat", WordImage,
     [](Bytes& b, const CfbImage&) {
         // The DIFAT start must name no sector when none is needed. The message gives 0xDEADBEEF
         // in decimal.
         SetLe32(b, OFS_FIRST_DIFAT, 0xDEADBEEF);
         return "the header locates a DIFAT sector at 3735928559, but a FAT of 1 sector needs none";
     }},
    {"junk_after_the_last_header_entry", WordImage,
     [](Bytes& b, const CfbImage&) {
         // Entry 0 lists the only FAT sector. Every later header entry must be FREESECT, and entry
         // 1 is the first that must be.
         SetDifatEntry(b, 1, 0xDEADBEEF);
         return "the header's DIFAT entry 1 follows the last FAT sector but holds 3735928559, not FREESECT";
     }},
    {"difat_counted_high", DifatImage,
     [](Bytes& b, const CfbImage&) {
         // Only the message's opening is matched, so the FAT sector count it continues with does
         // not enter the test.
         SetLe32(b, OFS_NUM_DIFAT, 2);
         return "the header counts 2 DIFAT sectors, but a FAT of";
     }},
    {"junk_after_the_last_difat_entry", DifatImage,
     [](Bytes& b, const CfbImage& img) {
         // The header lists the first 109 FAT sectors and the DIFAT sector the rest, so nLast is
         // the first DIFAT-sector entry past the last FAT sector.
         const uint32_t nLast = (uint32_t)(img.fatSectors.size() - HEADER_DIFAT_ENTRIES);
         SetLe32(b, SectorAt(img.difatSectors[0]) + 4 * nLast, ENDOFCHAIN);
         return "entry " + std::to_string(nLast) + " of DIFAT sector " + std::to_string(img.difatSectors[0]) +
                " follows the last FAT sector but holds ENDOFCHAIN, not FREESECT";
     }},
    {"mini_stream_cutoff_zero", WordImage,
     [](Bytes& b, const CfbImage&) {
         // A cutoff of 0 would make every stream large. The reader accepts only 4096.
         SetLe32(b, OFS_MINI_CUTOFF, 0);
         return "the header's mini stream cutoff is 0, not 4096";
     }},
    // The FAT and the DIFAT.
    {"no_fat_sectors", WordImage,
     [](Bytes& b, const CfbImage&) {
         // A FAT of zero sectors could link nothing, so it is refused outright.
         SetLe32(b, OFS_NUM_FAT_SECTORS, 0);
         return "the header counts no FAT sectors";
     }},
    {"fat_count_beyond_the_list", WordImage,
     [](Bytes& b, const CfbImage&) {
         // The header's only listed FAT sector is followed by FREESECT, so a count of 2 leaves one
         // FAT sector unlisted.
         SetLe32(b, OFS_NUM_FAT_SECTORS, 2);
         return "the DIFAT lists 1 of the 2 FAT sectors the header counts";
     }},
    {"fat_count_hostile", WordImage,
     [](Bytes& b, const CfbImage& img) {
         // A count far beyond the file's sector count is refused before anything sized by that
         // count is read.
         SetLe32(b, OFS_NUM_FAT_SECTORS, 0xFFFFFFF0u);
         return "the header counts 4294967280 FAT sectors, more than the file's " + std::to_string(img.SectorCount()) +
                " sectors";
     }},
    {"fat_sector_outside", DifatImage,
     [](Bytes& b, const CfbImage& img) {
         // Header entry 2 now names the first sector past the image's end. The ordinal is the
         // entry's place in the list.
         SetDifatEntry(b, 2, img.SectorCount());
         return "FAT sector " + std::to_string(img.SectorCount()) + " (ordinal 2) lies outside the file";
     }},
    {"fat_sector_in_the_difat_sector_outside", DifatImage,
     [](Bytes& b, const CfbImage& img) {
         // Entry 1 of the DIFAT sector comes after the header's 109 entries and that sector's
         // entry 0, hence ordinal 110.
         SetLe32(b, SectorAt(img.difatSectors[0]) + 4, 0x7FFFFFFF);
         return "FAT sector 2147483647 (ordinal 110) lies outside the file";
     }},
    {"fat_sector_free_in_the_header", WordImage,
     [](Bytes& b, const CfbImage&) {
         // Listing stops at the first FREESECT, so a free entry 0 lists none of the one counted
         // FAT sector.
         SetDifatEntry(b, 0, FREESECT);
         return "the DIFAT lists 0 of the 1 FAT sector the header counts";
     }},
    {"fat_sector_listed_twice", DifatImage,
     [](Bytes& b, const CfbImage& img) {
         // Entry 5 now repeats the sector already listed at entry 1. The message names both
         // ordinals.
         SetDifatEntry(b, 5, img.fatSectors[1]);
         return "the DIFAT lists sector " + std::to_string(img.fatSectors[1]) +
                " twice: as FAT sector ordinal 1 and as FAT sector ordinal 5";
     }},
    {"difat_sector_listed_as_a_fat_sector", DifatImage,
     [](Bytes& b, const CfbImage& img) {
         // The DIFAT sector cannot double as a FAT sector, so listing it at entry 7 is a clash.
         SetDifatEntry(b, 7, img.difatSectors[0]);
         return "the DIFAT lists sector " + std::to_string(img.difatSectors[0]) +
                " twice: as FAT sector ordinal 7 and as DIFAT sector 0";
     }},
    {"difat_count_zero", DifatImage,
     [](Bytes& b, const CfbImage& img) {
         // With no DIFAT sectors counted, only the header's 109 entries list FAT sectors, short of
         // the image's FAT.
         SetLe32(b, OFS_NUM_DIFAT, 0);
         return "the DIFAT lists 109 of the " + std::to_string(img.fatSectors.size()) +
                " FAT sectors the header counts";
     }},
    {"difat_chain_lost", DifatImage,
     [](Bytes& b, const CfbImage&) {
         // ENDOFCHAIN as the first DIFAT sector means the chain is empty, with the same shortfall
         // as a zero count.
         SetLe32(b, OFS_FIRST_DIFAT, ENDOFCHAIN);
         return "the DIFAT lists 109 of the";
     }},
    {"difat_chain_loops", DifatImage,
     [](Bytes& b, const CfbImage& img) {
         // 240 FAT sectors need a second DIFAT sector; the first names itself.
         SetLe32(b, OFS_NUM_FAT_SECTORS, 240);
         // 109 header entries plus 127 from one DIFAT sector list 236 FAT sectors, so 240 needs a
         // second DIFAT sector.
         SetLe32(b, OFS_NUM_DIFAT, 2);
         // The DIFAT sector's own entries start at this offset.
         const size_t difat = SectorAt(img.difatSectors[0]);
         // Fills the entries past the real FAT sectors with sectors beyond the image. The 31000
         // zero sectors served after it keep these inside the file, so the listing is not refused
         // before the chain is followed.
         for (uint32_t e = (uint32_t)img.fatSectors.size() - 109; e < 127; e++)
             SetLe32(b, difat + 4 * e, img.SectorCount() + e);
         // Entry 127 links to the next DIFAT sector. Pointing it at itself makes the second DIFAT
         // sector the first one again.
         SetLe32(b, difat + 4 * 127, img.difatSectors[0]);
         return "the DIFAT chain loops at sector " + std::to_string(img.difatSectors[0]);
     },
     31000},
    {"difat_chain_outside", DifatImage,
     [](Bytes& b, const CfbImage&) {
         // A DIFAT start far past the file's end is refused as leaving the file, without a read
         // there.
         SetLe32(b, OFS_FIRST_DIFAT, 0x00ABCDEF);
         return "the DIFAT chain leaves the file at sector 11259375";
     }},
    // Chains through the FAT.
    {"directory_chain_leaves_the_file", WordImage,
     [](Bytes& b, const CfbImage& img) {
         // Sector 912 lies beyond the Word-like image's sectors, so following the directory's
         // first link would leave the file.
         SetFat(b, img, img.directorySectors[0], 912);
         return "the directory chain leaves the file at sector 912";
     }},
    {"directory_chain_loops", WordImage,
     [](Bytes& b, const CfbImage& img) {
         // The second directory sector links back to the first, so the two-sector chain never
         // ends.
         SetFat(b, img, img.directorySectors[1], img.directorySectors[0]);
         return "the directory chain loops at sector " + std::to_string(img.directorySectors[0]);
     }},
    {"directory_chain_runs_into_the_fat", WordImage,
     [](Bytes& b, const CfbImage& img) {
         // The directory's second sector links into the FAT sector. The message names the
         // structure that already owns it.
         SetFat(b, img, img.directorySectors[1], img.fatSectors[0]);
         return "the directory chain shares sector " + std::to_string(img.fatSectors[0]) + " with the FAT";
     }},
    {"directory_chain_breaks_off", WordImage,
     [](Bytes& b, const CfbImage& img) {
         // A FREESECT link inside a chain is neither a next sector nor an end, so the chain breaks
         // there.
         SetFat(b, img, img.directorySectors[0], FREESECT);
         return "the directory chain breaks off after sector " + std::to_string(img.directorySectors[0]) +
                ": its entry is FREESECT";
     }},
    {"no_directory", WordImage,
     [](Bytes& b, const CfbImage&) {
         // ENDOFCHAIN as the first directory sector leaves no root entry at all.
         SetLe32(b, OFS_FIRST_DIR_SECTOR, ENDOFCHAIN);
         return "the header locates no directory";
     }},
    {"directory_starts_outside", WordImage,
     [](Bytes& b, const CfbImage&) {
         // 0x80000000 is far past any sector of the file, so the chain leaves the file at its
         // first step.
         SetLe32(b, OFS_FIRST_DIR_SECTOR, 0x80000000u);
         return "the directory chain leaves the file at sector 2147483648";
     }},
    {"stream_chain_loops", WordImage,
     [](Bytes& b, const CfbImage& img) {
         // streamSectors follow the given stream order, so [0] is WordDocument's chain.
         const std::vector<uint32_t>& doc = img.streamSectors[0];
         // The 11th link jumps back to the 5th sector, so the walk meets doc[4] again.
         SetFat(b, img, doc[10], doc[4]);
         return "the chain of stream \"WordDocument\" loops at sector " + std::to_string(doc[4]);
     }},
    {"stream_chains_share", WordImage,
     [](Bytes& b, const CfbImage& img) {
         // 1Table's 6th sector now links into WordDocument's 4th sector.
         const std::vector<uint32_t>& doc = img.streamSectors[0];
         const std::vector<uint32_t>& table = img.streamSectors[1];
         // 1Table (6-character name) is walked before WordDocument (12). It claims doc[3] onward,
         // and the document's own chain then meets a held sector.
         SetFat(b, img, table[5], doc[3]);
         // 1Table comes first in the walk and takes the document's tail.
         return "the chain of stream \"WordDocument\" shares sector " + std::to_string(doc[3]) +
                " with stream \"1Table\"";
     }},
    {"stream_chain_too_short", WordImage,
     [](Bytes& b, const CfbImage& img) {
         // Ending the chain at its 9th sector leaves 9 links where 20000 bytes need 40.
         SetFat(b, img, img.streamSectors[0][8], ENDOFCHAIN);
         return "stream \"WordDocument\" needs 40 sectors but its chain has 9";
     }},
    {"stream_without_a_chain", WordImage,
     [](Bytes& b, const CfbImage& img) {
         // An ENDOFCHAIN start gives an empty chain, while 4096 bytes need 8 sectors.
         SetLe32(b, EntryAt(img, WordId("1Table")) + DIR_OFS_START, ENDOFCHAIN);
         return "stream \"1Table\" needs 8 sectors but its chain has 0";
     }},
    {"stream_starts_on_a_mark", WordImage,
     [](Bytes& b, const CfbImage& img) {
         // A special mark as the starting sector is refused rather than read as a sector number.
         SetLe32(b, EntryAt(img, WordId("WordDocument")) + DIR_OFS_START, FATSECT);
         return "the chain of stream \"WordDocument\" starts with FATSECT";
     }},
    {"stream_chain_past_the_fats_reach", WordImage,
     [](Bytes& b, const CfbImage& img) {
         // The link points at sector 200. The 300 zero sectors served after the image keep it
         // inside the file, so the refusal comes from the one-sector FAT covering only sectors 0
         // to 127.
         SetFat(b, img, img.streamSectors[0][5], 200);
         return "the chain of stream \"WordDocument\" reaches sector 200, which the FAT (1 sector) does not cover";
     },
     300},
    {"stream_chain_through_the_mini_fat", WordImage,
     [](Bytes& b, const CfbImage& img) {
         // The document's last sector, which held ENDOFCHAIN, now links onto the mini FAT chain's
         // sector.
         SetFat(b, img, img.streamSectors[0].back(), img.miniFatSectors[0]);
         return "the chain of stream \"WordDocument\" shares sector " + std::to_string(img.miniFatSectors[0]) +
                " with the mini FAT chain";
     }},
    // The directory tree.
    {"no_root_entry", WordImage,
     [](Bytes& b, const CfbImage& img) {
         // Object type 1 makes entry 0 a storage. The directory must start with a root entry.
         b[EntryAt(img, 0) + DIR_OFS_OBJECT_TYPE] = 1;
         return "no root entry at the start of the directory (sector " + std::to_string(img.directorySectors[0]) +
                ")";
     }},
    {"tree_cycle", WordImage,
     [](Bytes& b, const CfbImage& img) {
         // The root's child is the top of the streams' tree.
         const uint32_t top = Le32(b, EntryAt(img, 0) + DIR_OFS_CHILD);
         // The leaf has no siblings, so giving it a left sibling at the top closes a cycle.
         SetLe32(b, EntryAt(img, WordId(kLeaf)) + DIR_OFS_LEFT, top);
         return "the directory tree reaches entry " + std::to_string(top) + " twice (as the left sibling of entry " +
                std::to_string(WordId(kLeaf)) + ")";
     }},
    {"tree_back_to_the_root", WordImage,
     [](Bytes& b, const CfbImage& img) {
         // Id 0 as a sibling points the tree back at the root, which the walk has already reached.
         SetLe32(b, EntryAt(img, WordId(kLeaf)) + DIR_OFS_RIGHT, 0);
         return "the directory tree reaches entry 0 twice";
     }},
    {"sibling_outside_the_directory", WordImage,
     [](Bytes& b, const CfbImage& img) {
         // Two directory sectors hold ids 0 to 7, so id 8 is past the directory.
         SetLe32(b, EntryAt(img, WordId(kLeaf)) + DIR_OFS_RIGHT, 8);
         return "entry " + std::to_string(WordId(kLeaf)) +
                " names a right sibling 8, outside the directory (8 entries)";
     }},
    {"root_child_outside_the_directory", WordImage,
     [](Bytes& b, const CfbImage& img) {
         // A child of 0xFFFFFFFA is none of the marks that mean no child, so it counts as an id
         // outside the directory.
         SetLe32(b, EntryAt(img, 0) + DIR_OFS_CHILD, 0xFFFFFFFAu);
         return "entry 0 names a child 4294967290, outside the directory";
     }},
    {"name_length_odd", WordImage,
     [](Bytes& b, const CfbImage& img) {
         // Names are UTF-16, so the byte length must be even, and the 64-byte field caps it.
         Set16(b, EntryAt(img, WordId(kLeaf)) + DIR_OFS_NAME_LENGTH, 13);
         return "entry " + std::to_string(WordId(kLeaf)) + " has a name length of 13; it must be even and at most 64";
     }},
    {"name_length_over_64", WordImage,
     [](Bytes& b, const CfbImage& img) {
         // 66 is even but larger than the name field. Only the message's middle part is matched.
         Set16(b, EntryAt(img, WordId(kLeaf)) + DIR_OFS_NAME_LENGTH, 66);
         return "has a name length of 66";
     }},
    {"root_name_length_bad", WordImage,
     [](Bytes& b, const CfbImage& img) {
         // The root's name length is checked too, even though the root has no path of its own.
         Set16(b, EntryAt(img, 0) + DIR_OFS_NAME_LENGTH, 0xFFFF);
         return "entry 0 has a name length of 65535";
     }},
    {"unused_entry_in_the_tree", WordImage,
     [](Bytes& b, const CfbImage& img) {
         // An unused entry (type 0) may not be reached from the tree.
         b[EntryAt(img, WordId(kLeaf)) + DIR_OFS_OBJECT_TYPE] = 0;
         return "entry " + std::to_string(WordId(kLeaf)) +
                " in the directory tree has object type 0, neither a storage (1) nor a stream (2)";
     }},
    {"second_root_in_the_tree", WordImage,
     [](Bytes& b, const CfbImage& img) {
         // 5 is the root's type, so a second root inside the tree is refused by the same type
         // check.
         b[EntryAt(img, WordId(kLeaf)) + DIR_OFS_OBJECT_TYPE] = 5;
         return "has object type 5";
     }},
    {"colour_neither_red_nor_black", WordImage,
     [](Bytes& b, const CfbImage& img) {
         // The colour byte must be 0 or 1, although the walk does not depend on colour.
         b[EntryAt(img, WordId(kLeaf)) + DIR_OFS_COLOR] = 2;
         return "entry " + std::to_string(WordId(kLeaf)) + " has colour flag 2; it must be 0 (red) or 1 (black)";
     }},
    // The mini stream and the mini FAT.
    {"mini_stream_too_short", WordImage,
     [](Bytes& b, const CfbImage& img) {
         // The root's size is the mini stream's, so one sector's worth more than the chain holds
         // leaves it short by one sector.
         SetLe32(b, EntryAt(img, 0) + DIR_OFS_SIZE, (uint32_t)(img.miniStreamSectors.size() + 1) * 512);
         return "the mini stream needs " + std::to_string(img.miniStreamSectors.size() + 1) +
                " sectors but its chain has " + std::to_string(img.miniStreamSectors.size());
     }},
    {"mini_stream_chain_loops", WordImage,
     [](Bytes& b, const CfbImage& img) {
         // The 4th mini stream sector links back to the 2nd, so the root's chain loops.
         SetFat(b, img, img.miniStreamSectors[3], img.miniStreamSectors[1]);
         return "the mini stream loops at sector " + std::to_string(img.miniStreamSectors[1]);
     }},
    {"mini_chain_leaves_the_mini_stream", WordImage,
     [](Bytes& b, const CfbImage& img) {
         // Mini sector 100 lies beyond the 71 mini sectors that the three small streams fill.
         SetLe32(b, EntryAt(img, WordId("CompObj")) + DIR_OFS_START, 100);
         return "the mini chain of stream \"CompObj\" leaves the mini stream (71 mini sectors) at mini sector 100";
     }},
    {"mini_chain_loops", WordImage,
     [](Bytes& b, const CfbImage& img) {
         // The test relies on the writer placing a small stream's mini sectors one after another
         // from its start.
         const uint32_t first = Le32(b, EntryAt(img, WordId("\x05SummaryInformation")) + DIR_OFS_START);
         // The 4th mini sector links back to the 2nd, so the mini chain loops.
         SetMiniFat(b, img, first + 3, first + 1);
         return "the mini chain of stream \"\x05SummaryInformation\" loops at mini sector " +
                std::to_string(first + 1);
     }},
    {"mini_chains_share", WordImage,
     [](Bytes& b, const CfbImage& img) {
         const uint32_t comp = Le32(b, EntryAt(img, WordId("CompObj")) + DIR_OFS_START);
         const uint32_t summary = Le32(b, EntryAt(img, WordId("\x05SummaryInformation")) + DIR_OFS_START);
         // CompObj's 2-mini-sector chain now continues into SummaryInformation's first mini
         // sector. The CompObj comes first in the walk, so SummaryInformation is the one refused.
         SetMiniFat(b, img, comp + 1, summary);
         return "the mini chain of stream \"\x05SummaryInformation\" shares mini sector " + std::to_string(summary) +
                " with stream \"CompObj\"";
     }},
    {"mini_chain_too_short", WordImage,
     [](Bytes& b, const CfbImage& img) {
         const uint32_t first = Le32(b, EntryAt(img, WordId("\x05DocumentSummaryInformation")) + DIR_OFS_START);
         // 4095 bytes need 64 mini sectors; ending at the 10th link leaves 10.
         SetMiniFat(b, img, first + 9, ENDOFCHAIN);
         return "stream \"\x05DocumentSummaryInformation\" needs 64 mini sectors but its mini chain has 10";
     }},
    {"mini_fat_chain_leaves_the_file", WordImage,
     [](Bytes& b, const CfbImage&) {
         // Sector 912 is past the image's end, as in the directory chain case.
         SetLe32(b, OFS_FIRST_MINIFAT, 912);
         return "the mini FAT chain leaves the file at sector 912";
     }},
    {"mini_fat_chain_on_the_directory", WordImage,
     [](Bytes& b, const CfbImage& img) {
         // The mini FAT now starts on the directory's second sector, which the directory chain
         // already holds.
         SetLe32(b, OFS_FIRST_MINIFAT, img.directorySectors[1]);
         return "the mini FAT chain shares sector " + std::to_string(img.directorySectors[1]) +
                " with the directory chain";
     }},
    {"mini_fat_chain_loops", WordImage,
     [](Bytes& b, const CfbImage& img) {
         // The mini FAT sector's FAT entry points at itself, so the chain loops.
         SetFat(b, img, img.miniFatSectors[0], img.miniFatSectors[0]);
         return "the mini FAT chain loops at sector " + std::to_string(img.miniFatSectors[0]);
     }},
    {"mini_fat_lost", WordImage,
     [](Bytes& b, const CfbImage& img) {
         // Without a mini FAT no mini sector is covered.
         SetLe32(b, OFS_FIRST_MINIFAT, ENDOFCHAIN);
         // CompObj is the first small stream in the walk, after the empty Data and the large
         // 1Table, so it is the one reported.
         const uint32_t first = Le32(b, EntryAt(img, WordId("CompObj")) + DIR_OFS_START);
         return "the mini chain of stream \"CompObj\" reaches mini sector " + std::to_string(first) +
                ", which the mini FAT (0 sectors) does not cover";
     }},
    {"mini_stream_lost", WordImage,
     [](Bytes& b, const CfbImage& img) {
         // A root size of 0 makes the mini stream hold no mini sectors, so the first mini chain
         // leaves it at once.
         SetLe32(b, EntryAt(img, 0) + DIR_OFS_SIZE, 0);
         return "leaves the mini stream (0 mini sectors)";
     }},
    // Readers that take the count read the small streams empty.
    {"mini_fat_counted_zero", WordImage,
     [](Bytes& b, const CfbImage&) {
         // The chain still holds the mini FAT, but a count of 0 contradicts the mini stream's 71
         // mini sectors, which need one 128-entry mini FAT sector.
         SetLe32(b, OFS_NUM_MINIFAT, 0);
         return "the header counts 0 mini FAT sectors, but the mini stream's 71 mini sectors need 1";
     }},
    // Readers that do not pad a cut sector lose the directory's last entries.
    {"directory_cut_short", WordImage,
     [](Bytes& b, const CfbImage& img) {
         // Removing 100 bytes leaves 412 of the last sector's 512, and that sector belongs to the
         // directory chain.
         b.resize(b.size() - 100);
         return "the file ends 412 bytes into sector " + std::to_string(img.SectorCount() - 1) +
                ", which holds the directory chain";
     }},
    // The FAT and the tree of two saves: what opens may still not be one
    // save's file. The sectors after the image are zeros the FAT calls free.
    {"free_sector_marked_fatsect", WordImage,
     [](Bytes& b, const CfbImage& img) {
         // Sector SectorCount() + 1 lies among the 4 zero sectors served after the image. Its FAT
         // entry, which still lies in the first FAT sector, claims it is a FAT sector the DIFAT
         // never lists.
         SetFat(b, img, img.SectorCount() + 1, FATSECT);
         return "the FAT marks sector " + std::to_string(img.SectorCount() + 1) +
                " FATSECT, but the DIFAT does not list it";
     },
     4},
    {"free_sector_marked_difsect", WordImage,
     [](Bytes& b, const CfbImage& img) {
         // The first sector past the image is marked as a DIFAT sector, although this image has no
         // DIFAT chain.
         SetFat(b, img, img.SectorCount(), DIFSECT);
         return "the FAT marks sector " + std::to_string(img.SectorCount()) +
                " DIFSECT, but the DIFAT chain does not hold it";
     },
     4},
    {"sector_in_use_that_no_stream_holds", WordImage,
     [](Bytes& b, const CfbImage& img) {
         // Builds a two-sector chain in the served zeros that no directory entry starts, so its
         // sectors are in use but orphaned.
         SetFat(b, img, img.SectorCount() + 2, img.SectorCount() + 3);
         SetFat(b, img, img.SectorCount() + 3, ENDOFCHAIN);
         return "sector " + std::to_string(img.SectorCount() + 2) +
                " is in use in the FAT, but no stream of the directory holds it";
     },
     4},
    {"fat_sector_in_a_chain", WordImage,
     [](Bytes& b, const CfbImage& img) {
         // The FAT sector's own entry becomes a link to the first served zero sector, which ends
         // the chain. The one zero sector keeps that link inside the file.
         SetFat(b, img, img.fatSectors[0], img.SectorCount());
         SetFat(b, img, img.SectorCount(), ENDOFCHAIN);
         return "FAT sector " + std::to_string(img.fatSectors[0]) + " (ordinal 0) is a link of a chain in the FAT";
     },
     1},
    {"fat_marking_all_but_one_of_its_sectors", DifatImage,
     [](Bytes& b, const CfbImage& img) {
         // Frees one FAT sector's mark while the FAT marks its other sectors FATSECT. That lone
         // exception is refused, unlike an unmarked one-sector FAT.
         SetFat(b, img, img.fatSectors[5], FREESECT);
         return "the FAT marks its sectors FATSECT, but not sector " + std::to_string(img.fatSectors[5]) +
                " (ordinal 5)";
     }},
    // Each chain still reaches every sector of its stream, in another order.
    {"fat_sectors_listed_out_of_order", DifatImage,
     [](Bytes& b, const CfbImage& img) {
         // Swapping two header entries keeps every chain complete but in a shuffled order. The
         // reader detects it because the entries of the sector at ordinal 23 describe the chains
         // of ordinal 29's range.
         SetDifatEntry(b, 23, img.fatSectors[29]);
         SetDifatEntry(b, 29, img.fatSectors[23]);
         return "FAT sector " + std::to_string(img.fatSectors[29]) +
                " stands at ordinal 23, but its chains are those of ordinal 29";
     }},
};

class DamageTest : public testing::TestWithParam<DamageCase> {};

TEST_P(DamageTest, IsRefusedWithItsProblem)
{
    // The shared image stays untouched; each case damages its own copy.
    const CfbImage& img = GetParam().image();
    Bytes b = img.bytes;
    const std::string expected = GetParam().damage(b, img);
    // Zero sectors are served past the damaged bytes only when the case asks for them, so links
    // into them stay inside the file.
    CWatchedSource source(b, b.size() + 512 * GetParam().nZeroSectorsAfter);
    const CompoundVerdict v = CheckCompoundFile(source);
    EXPECT_FALSE(v.bOpens);
    // A substring match lets cases pin only the part of the message they depend on.
    EXPECT_NE(v.strProblem.find(expected), std::string::npos)
        << "expected: " << expected << "\n     got: " << v.strProblem;
    // A refused file lists no streams, not even those read before the damage.
    EXPECT_TRUE(v.streams.empty());
}

INSTANTIATE_TEST_SUITE_P(CompoundReader, DamageTest, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// What real files carry and readers take: the file still opens, with the
// same streams.

struct ToleranceCase {
    const char* name;
    std::function<void(Bytes& b, const CfbImage& img)> change;
};

const ToleranceCase kTolerances[] = {
    {"minor_version_3b", [](Bytes& b, const CfbImage&) { Set16(b, 0x18, 0x003B); }},
    {"root_name_unterminated", [](Bytes& b, const CfbImage& img) {
         // 32 units fill all 64 bytes with a length of 64, so the root's name has no terminator.
         SetName(b, EntryAt(img, 0), std::u16string(32, u'R'), 64);
     }},
    {"unused_entry_of_garbage_outside_the_tree", [](Bytes& b, const CfbImage& img) {
         // Entry 7 is the Word-like directory's unused entry, which no sibling or child names.
         const size_t e = EntryAt(img, 7);
         // Garbage throughout the entry, but with type 0 and outside the tree, so it is never
         // walked.
         std::fill_n(b.begin() + e, 128, 0xEE);
         b[e + DIR_OFS_OBJECT_TYPE] = 0;
     }},
    {"fat_entries_past_the_file_end_chains", [](Bytes& b, const CfbImage& img) {
         // Entries for sectors past the file's end, up to the FAT's 128th, form one-sector chains
         // that no stream reaches and that lie outside the file.
         for (uint32_t s = img.SectorCount(); s < 128; s++)
             SetFat(b, img, s, ENDOFCHAIN);
     }},
    {"fat_sector_not_marked", [](Bytes& b, const CfbImage& img) {
         // A FAT sector left unmarked in its own FAT is tolerated, unlike one exception among many
         // marked sectors.
         SetFat(b, img, img.fatSectors[0], FREESECT);
     }},
    // A writer habit (badzip.ppt of Apache POI's test files): a FAT sector
    // more than the file needs, at the end of the file.
    {"fat_sector_covering_nothing", [](Bytes& b, const CfbImage& img) {
         // The appended sector's number is the old sector count.
         const uint32_t nExtra = img.SectorCount();
         // Filling with 0xFF makes each entry of the extra FAT sector FREESECT, so it covers only
         // free sectors.
         b.resize(b.size() + 512, 0xFF);
         SetLe32(b, OFS_NUM_FAT_SECTORS, 2);
         SetDifatEntry(b, 1, nExtra);
         // The extra sector's number is below 128, so its mark goes into the first FAT sector.
         SetFat(b, img, nExtra, FATSECT);
     }},
    // A writer habit (Bug 48075 of Apache POI's test files).
    {"fat_sector_marked_end_of_chain", [](Bytes& b, const CfbImage& img) {
         // ENDOFCHAIN in place of FATSECT on a FAT sector is accepted.
         SetFat(b, img, img.fatSectors[0], ENDOFCHAIN);
     }},
    {"mini_fat_counted_high", [](Bytes& b, const CfbImage&) { SetLe32(b, OFS_NUM_MINIFAT, 3); }},
    {"no_difat_located_freesect", [](Bytes& b, const CfbImage&) { SetLe32(b, OFS_FIRST_DIFAT, FREESECT); }},
    {"size_high_half_set", [](Bytes& b, const CfbImage& img) {
         // The upper half of a 64-bit size is set, yet the expected listing keeps the lower half's
         // size.
         SetLe32(b, EntryAt(img, WordId("WordDocument")) + DIR_OFS_SIZE + 4, 0x12345678);
         SetLe32(b, EntryAt(img, WordId("CompObj")) + DIR_OFS_SIZE + 4, 1);
     }},
    {"empty_stream_with_any_start", [](Bytes& b, const CfbImage& img) {
         // A zero-size stream owns no sectors, so its start is not followed.
         SetLe32(b, EntryAt(img, WordId("Data")) + DIR_OFS_START, 0xDEADBEEF);
     }},
};

class ToleranceTest : public testing::TestWithParam<ToleranceCase> {};

TEST_P(ToleranceTest, StillOpens)
{
    Bytes b = WordImage().bytes;
    GetParam().change(b, WordImage());
    // Makes sure the change really altered the file; otherwise the case would test nothing.
    ASSERT_NE(b, WordImage().bytes);
    const CompoundVerdict v = Check(b);
    ASSERT_TRUE(v.bOpens) << v.strProblem;
    EXPECT_EQ(Listed(v), ExpectedStreams(WordStreams()));
}

INSTANTIATE_TEST_SUITE_P(CompoundReader, ToleranceTest, testing::ValuesIn(kTolerances),
                         [](const testing::TestParamInfo<ToleranceCase>& info) { return info.param.name; });

// A file that ends inside its last sector opens as long as no byte of
// structure or stream data lies past the end: here a stream's last 392
// bytes, with 400 bytes of the sector there and then with 300.
TEST(CompoundReader, ACutLastSectorOpensWhenNoDataLiesPastTheEnd)
{
    // Stream data last, so the file's final sector is the tail of a stream and holds no structure.
    const CfbLayout streamsLast = {{CfbRegion::Fat, CfbRegion::MiniFat, CfbRegion::Directory, CfbRegion::MiniStream,
                                    CfbRegion::Streams, CfbRegion::Difat}};
    // "Last" at 5000 bytes needs 10 sectors, the tenth holding 5000 − 9 × 512 = 392 bytes.
    const CfbImage img = WriteCompoundFile({{"CompObj", SeededBytes(106, 5)}, {"Last", SeededBytes(5000, 6)}},
                                           streamsLast);
    // Guards the premise that the file's final sector is Last's final sector.
    ASSERT_EQ(img.streamSectors[1].back(), img.SectorCount() - 1);
    // Sector SectorCount() − 1 starts at SectorCount() × 512, since the header takes the first 512
    // bytes.
    const size_t nLastSector = 512 * (size_t)img.SectorCount();
    Bytes b = img.bytes;
    // 400 bytes of the last sector remain, covering all 392 of Last's bytes there.
    b.resize(nLastSector + 400);
    CompoundVerdict v = Check(b);
    EXPECT_TRUE(v.bOpens) << v.strProblem;
    // 300 bytes remain, 92 short of the stream's data, so this time it is refused.
    b.resize(nLastSector + 300);
    v = Check(b);
    EXPECT_EQ("the file ends 300 bytes into sector " + std::to_string(img.SectorCount() - 1) +
                  ", but stream \"Last\" needs 392 bytes of it",
              v.strProblem);
}

// A chain longer than its stream opens; the size is the entry's.
TEST(CompoundReader, ChainLongerThanItsStreamOpens)
{
    Bytes b = WordImage().bytes;
    // 4096 bytes need 8 of the chain's 40 sectors. The rest are unused.
    SetLe32(b, EntryAt(WordImage(), WordId("WordDocument")) + DIR_OFS_SIZE, 4096);
    const CompoundVerdict v = Check(b);
    ASSERT_TRUE(v.bOpens) << v.strProblem;
    // The listed size is the entry's 4096, and exactly 4096 is large, not mini.
    EXPECT_EQ(Listed(v)["WordDocument"], std::make_pair(uint64_t(4096), false));
}

// Where a file keeps what, as the rebuild weighs saves by it: the FAT, the
// directory and the mini FAT are structure, the streams and the mini
// stream data, a chain's sectors past its stream's size nothing, and so
// are the sectors the FAT calls free.
TEST(CompoundReader, LayoutSaysWhereStructureAndDataLie)
{
    // Asks the writer for chain sectors past a stream's size and for a stale FAT sector, so both
    // kinds appear in the layout.
    CfbLayout layout;
    layout.bSpareSectors = true;
    layout.nStaleFatSectors = 1;
    const CfbImage img = WriteCompoundFile(WordStreams(), layout);
    CWatchedSource source(img.bytes);
    CompoundLayout got;
    // The third argument receives the sector layout of the file that opened.
    ASSERT_TRUE(CheckCompoundFile(source, nullptr, &got).bOpens);
    EXPECT_EQ(img.fatSectors, got.fatSectors);
    EXPECT_EQ(img.directorySectors.front(), got.nDirectoryStart);
    // Every sector starts out Free; the loops below overwrite it by role.
    std::vector<SectorRole> expected(img.SectorCount(), SectorRole::Free);
    for (const std::vector<uint32_t>* part : {&img.fatSectors, &img.directorySectors, &img.miniFatSectors})
        for (uint32_t s : *part)
            expected[s] = SectorRole::Structure;
    // Data is set after Structure, so a sector in both groups ends up as Data.
    for (const std::vector<uint32_t>& chain : img.streamSectors)
        for (uint32_t s : chain)
            expected[s] = SectorRole::Data;
    for (uint32_t s : img.miniStreamSectors)
        expected[s] = SectorRole::Data;
    // Spare sectors are overwritten last. Chain sectors past the stream's size are nothing, even
    // though they lie in a stream's chain.
    for (uint32_t s : img.spareSectors)
        expected[s] = SectorRole::Free;
    // Both asserts check that the writer produced what the roles must cover.
    ASSERT_FALSE(img.spareSectors.empty());
    ASSERT_FALSE(img.staleFatSectors.empty());
    // Only the image's own sectors are compared; got.roles may run longer.
    EXPECT_EQ(expected, std::vector<SectorRole>(got.roles.begin(), got.roles.begin() + img.SectorCount()));
}

// ---------------------------------------------------------------------------
// Storages, names and nesting.

// The writer makes streams only: turn entries into storages and hang the
// streams below them.
TEST(CompoundReader, PathsJoinStoragesAndNamesInUtf8)
{
    // ObjectPool is empty, Ole small (20 bytes, mini) and WordDocument large.
    const std::vector<CfbStream> streams = {
        {"ObjectPool", Bytes()}, {"Ole", SeededBytes(20, 13)}, {"WordDocument", SeededBytes(5000, 14)}};
    const CfbImage img = WriteCompoundFile(streams);
    Bytes b = img.bytes;
    // The writer's tree: ObjectPool on top, Ole to its left.
    const size_t pool = EntryAt(img, IdOf(streams, "ObjectPool"));
    // Checks the tree shape the edit depends on before changing it.
    ASSERT_EQ(Le32(b, EntryAt(img, 0) + DIR_OFS_CHILD), IdOf(streams, "ObjectPool"));
    ASSERT_EQ(Le32(b, pool + DIR_OFS_LEFT), IdOf(streams, "Ole"));
    // ObjectPool becomes a storage. Ole moves from its left sibling to its child, so Ole's path
    // runs through ObjectPool.
    b[pool + DIR_OFS_OBJECT_TYPE] = 1;
    SetLe32(b, pool + DIR_OFS_LEFT, NOSTREAM);
    SetLe32(b, pool + DIR_OFS_CHILD, IdOf(streams, "Ole"));
    // U+00D6, U+00E9 and U+1F600 (a surrogate pair), then a lone surrogate.
    SetName(b, EntryAt(img, IdOf(streams, "Ole")), u"\u00D6l\u00E9\U0001F600\xD800", 14);

    const CompoundVerdict v = Check(b);
    ASSERT_TRUE(v.bOpens) << v.strProblem;
    ASSERT_EQ(v.streams.size(), 2u);
    // The path joins storage and name with '/', and the name is encoded in UTF-8 code point by
    // code point. The trailing lone surrogate yields a three-byte sequence of its own.
    EXPECT_EQ(v.streams[0].strPath, "ObjectPool/\xC3\x96l\xC3\xA9\xF0\x9F\x98\x80\xEF\xBF\xBD");
    // The name edit leaves Ole's size and mini flag as written.
    EXPECT_EQ(v.streams[0].nSize, 20u);
    EXPECT_TRUE(v.streams[0].bMini);
    // ObjectPool, now a storage, is no longer listed as a stream.
    EXPECT_EQ(v.streams[1].strPath, "WordDocument");
}

// Storages within storages, nDepth of them, the last holding a stream.
Bytes NestedStorages(int nDepth)
{
    // nDepth + 1 empty streams S100, S101 and so on, with ids 1 to nDepth + 1, all four-character
    // names.
    std::vector<CfbStream> streams;
    for (int i = 0; i <= nDepth; i++)
        streams.push_back({"S" + std::to_string(100 + i), Bytes()});
    const CfbImage img = WriteCompoundFile(streams);
    Bytes b = img.bytes;
    // The root's child becomes entry 1, the top of the chain of storages.
    SetLe32(b, EntryAt(img, 0) + DIR_OFS_CHILD, 1);
    for (uint32_t id = 1; id <= (uint32_t)nDepth + 1; id++) {
        const size_t e = EntryAt(img, id);
        // Ids 1 to nDepth become storages; the last id stays a stream.
        b[e + DIR_OFS_OBJECT_TYPE] = id <= (uint32_t)nDepth ? 1 : 2;
        SetLe32(b, e + DIR_OFS_LEFT, NOSTREAM);
        // All siblings cleared, so each level holds exactly one entry: the next level's.
        SetLe32(b, e + DIR_OFS_RIGHT, NOSTREAM);
        // Each storage's child is the next id, and the stream at the bottom has no child.
        SetLe32(b, e + DIR_OFS_CHILD, id <= (uint32_t)nDepth ? id + 1 : NOSTREAM);
    }
    return b;
}

TEST(CompoundReader, StoragesNestUpTo32Deep)
{
    // 32 storages over one stream.
    const CompoundVerdict v = Check(NestedStorages(32));
    ASSERT_TRUE(v.bOpens) << v.strProblem;
    ASSERT_EQ(v.streams.size(), 1u);
    // 33 names of 4 characters joined by 32 slashes: 33 × 4 + 32 = 33 × 5 − 1 = 164.
    EXPECT_EQ(v.streams[0].strPath.size(), 33u * 5 - 1);
    EXPECT_EQ(v.streams[0].strPath.substr(0, 10), "S100/S101/");

    const CompoundVerdict deeper = Check(NestedStorages(33));
    // With 33 storages the limit is passed at entry 33, the deepest storage.
    EXPECT_EQ(deeper.strProblem, "storages nest more than 32 deep at entry 33");
}

// ---------------------------------------------------------------------------
// The header given in place of the file's.

TEST(CompoundReader, GivenHeaderStandsInForTheFiles)
{
    const Bytes& sound = WordImage().bytes;
    Bytes damaged = sound;
    // Zeroing the whole header removes the signature, so on its own the file is refused.
    std::fill_n(damaged.begin(), 512, 0);
    ASSERT_EQ(Check(damaged).strProblem, "not a compound file (no signature)");

    // The sound header, given in place of the file's, makes the rest of the file open with all its
    // streams.
    const CompoundVerdict v = Check(damaged, sound.data());
    ASSERT_TRUE(v.bOpens) << v.strProblem;
    EXPECT_EQ(Listed(v), ExpectedStreams(WordStreams()));

    // And the other way round: a bad candidate on a sound file.
    Bytes candidate(sound.begin(), sound.begin() + 512);
    // The candidate points the directory at WordDocument's first sector, whose bytes are stream
    // data and not a root entry.
    SetLe32(candidate, OFS_FIRST_DIR_SECTOR, WordImage().streamSectors[0][0]);
    EXPECT_EQ(Check(sound, candidate.data()).strProblem,
              "no root entry at the start of the directory (sector " +
                  std::to_string(WordImage().streamSectors[0][0]) + ")");
}

// ---------------------------------------------------------------------------
// Reading: only the structure, never outside the file, 64-bit offsets.

TEST(CompoundReader, ReadsOnlyTheHeaderAndTheStructuresSectors)
{
    // Both images, so the DIFAT sector's reads are covered too.
    for (const CfbImage* img : {&WordImage(), &DifatImage()}) {
        // Offset 0 is the header; the others are the start offsets of each FAT, DIFAT, mini FAT
        // and directory sector.
        std::set<uint64_t> allowed = {0};
        for (const std::vector<uint32_t>* part :
             {&img->fatSectors, &img->difatSectors, &img->miniFatSectors, &img->directorySectors})
            for (uint32_t s : *part)
                allowed.insert(SectorAt(s));
        CWatchedSource source(img->bytes);
        ASSERT_TRUE(CheckCompoundFile(source).bOpens);
        for (const auto& read : source.reads) {
            // No read may start at a stream's or the mini stream's sectors: only structure is
            // read.
            EXPECT_TRUE(allowed.count(read.first)) << "a read at " << read.first;
            // Each read is one whole 512-byte sector.
            EXPECT_EQ(read.second, 512u);
        }
    }
}

// The FAT sector moved past 4 GiB, in a file of zeros from the sound
// image's end on; the source serves the FAT there.
const uint32_t kFarSector = 9000000;
// 9000001 × 512 bytes, past 2^32 = 4294967296, so a 32-bit offset would wrap.
const uint64_t kFarOffset = ((uint64_t)kFarSector + 1) * 512;   // 4 608 000 512

// Serves zeros past the image up to the far sector, its last.
struct CFarFatSource : CWatchedSource {
    CFarFatSource(const Bytes& bytes, const Bytes& fat)
        : CWatchedSource(bytes, kFarOffset + 512), m_fat(fat) {}
    // The base read runs first, so the far read is still bounds-checked and recorded.
    size_t ReadAt(uint64_t nOffset, unsigned char* p, size_t n) override
    {
        const size_t nGot = CWatchedSource::ReadAt(nOffset, p, n);
        // Only a read exactly at the far sector gets the FAT's bytes, which assumes it is a
        // whole-sector read.
        if (nOffset == kFarOffset)
            std::copy(m_fat.begin(), m_fat.end(), p);
        return nGot;
    }
    const Bytes& m_fat;
};

TEST(CompoundReader, SectorsPast4GiBAreReadAtTheirOffsets)
{
    const CfbImage& img = WordImage();
    Bytes b = img.bytes;
    // Header entry 0 now lists the far sector as the only FAT sector.
    SetDifatEntry(b, 0, kFarSector);
    const size_t fatAt = SectorAt(img.fatSectors[0]);
    Bytes fat(img.bytes.begin() + fatAt, img.bytes.begin() + fatAt + 512);
    // Its old place is free now; the new one lies past what it covers.
    SetLe32(fat, 4 * (size_t)img.fatSectors[0], FREESECT);
    // The FAT copy at its old sector is left in b. It holds no role, and the FAT copy now calls it
    // free.
    CFarFatSource source(b, fat);
    const CompoundVerdict v = CheckCompoundFile(source);
    ASSERT_TRUE(v.bOpens) << v.strProblem;
    // Every chain resolves through the far FAT sector, so the streams are unchanged.
    EXPECT_EQ(Listed(v), ExpectedStreams(WordStreams()));
}

TEST(CompoundReader, FilesTooLargeToAddressAreRefused)
{
    const Bytes& b = WordImage().bytes;
    // 0xFFFFFFFA = 4294967290, the sector count the test holds to be the most that can be
    // addressed.
    const uint64_t nMaxSectors = 0xFFFFFFFAull;
    // The header plus exactly that many whole sectors still opens.
    CWatchedSource largest(b, 512 + nMaxSectors * 512);
    EXPECT_TRUE(CheckCompoundFile(largest).bOpens);
    // One byte more begins sector number 4294967291, so the file is refused by its length alone.
    CWatchedSource tooLarge(b, 512 + nMaxSectors * 512 + 1);
    EXPECT_EQ(CheckCompoundFile(tooLarge).strProblem,
              "the file is too large to address (4294967291 sectors, at most 4294967290)");
}

// A file that refuses a read: the exception reaches the caller.
TEST(CompoundReader, ReadFailuresPassToTheCaller)
{
    struct CFailingSource : CByteSource {
        // A length of 1 MiB gives the reader something to read before it fails.
        uint64_t Length() override { return 1 << 20; }
        size_t ReadAt(uint64_t, unsigned char*, size_t) override { throw CFileException(CFileException::hardIO); }
    } source;
    // The exception propagates out of CheckCompoundFile instead of turning into a refusal.
    EXPECT_THROW(CheckCompoundFile(source), CFileException);
}

// ---------------------------------------------------------------------------
// Hostile input: every case ends in a verdict (the sanitizer build runs
// these too), with no read outside the file.

void ExpectVerdict(const Bytes& b, const unsigned char* pHeader = nullptr)
{
    // Whatever the input, the verdict keeps its rules: it opens exactly when there is no problem
    // text, and a refused file lists no streams.
    const CompoundVerdict v = Check(b, pHeader);
    ASSERT_EQ(v.bOpens, v.strProblem.empty()) << v.strProblem;
    if (!v.bOpens) {
        ASSERT_TRUE(v.streams.empty());
    }
}

TEST(CompoundReaderHostile, FileCutAtEveryLength)
{
    const Bytes& sound = WordImage().bytes;
    // Every length through 1099, covering the header and the first sectors byte by byte, then
    // every 13th length to the end.
    for (size_t n = 0; n <= sound.size(); n += n < 1100 ? 1 : 13) {
        SCOPED_TRACE("length " + std::to_string(n));
        const Bytes cut(sound.begin(), sound.begin() + n);
        ExpectVerdict(cut);
        // Stops at the first failing length, so one bug does not report hundreds of lengths.
        if (HasFailure())
            return;
    }
}

TEST(CompoundReaderHostile, SeededBadFiles)
{
    // A fixed seed makes each run see the same files.
    CRandom r(20240917);
    std::vector<size_t> sizes;
    // Every third size up to 4000, then 40 random sizes up to 304000.
    for (size_t size = 0; size <= 4000; size += 3)
        sizes.push_back(size);
    for (int i = 0; i < 40; i++)
        sizes.push_back(4000 + r.Below(300000));
    for (size_t size : sizes) {
        SCOPED_TRACE("length " + std::to_string(size));
        const Bytes b = BadFile(r, size);
        ExpectVerdict(b);
        // Now and then a random header is given in place of the file's too.
        if (r.Chance(20))
            ExpectVerdict(b, BadFile(r, 512).data());
        if (HasFailure())
            return;
    }
}

// The writer's files with random values in the header's fields, the FAT,
// the mini FAT and the directory: values that decide the branches.
TEST(CompoundReaderHostile, MutatedWrittenFiles)
{
    // Three images: the Word-like one in both layouts and one with a large 70000-byte stream and a
    // small 10-byte one.
    const CfbImage images[] = {WordImage(), WriteCompoundFile(WordStreams(), kFatFirst),
                               WriteCompoundFile({{"A", SeededBytes(70000, 15)}, {"B", SeededBytes(10, 16)}})};
    CRandom r(4242);
    int nOpened = 0;
    for (int round = 0; round < 3000; round++) {
        const CfbImage& img = images[round % 3];
        Bytes b = img.bytes;
        const uint32_t n = img.SectorCount();
        // A value is either one of the marks or edge numbers, a sector number from 0 up to two
        // past the file's last, or any 32-bit value.
        auto Value = [&r, n]() -> uint32_t {
            const uint32_t kMarks[] = {FREESECT, ENDOFCHAIN, FATSECT, DIFSECT, 0, 1, 0xFFFFFFFAu, 0x80000000u};
            switch (r.Below(3)) {
            case 0: return kMarks[r.Below(8)];
            case 1: return r.Below(n + 3);
            default: return r.Next();
            }
        };
        std::vector<size_t> fields;
        // Header fields from offset 0x18 through the first 8 entries of the header's FAT list,
        // which start at 0x4C.
        for (int ofs = 0x18; ofs < 0x4C + 4 * 8; ofs += 4)
            fields.push_back(ofs);
        // Each FAT and mini FAT entry of the image.
        for (const std::vector<uint32_t>* part : {&img.fatSectors, &img.miniFatSectors})
            for (uint32_t s : *part)
                for (int e = 0; e < 128; e++)
                    fields.push_back(SectorAt(s) + 4 * e);
        // In each directory entry: the name length with type and colour bytes, the left sibling,
        // right sibling, child, start sector and low size word.
        for (uint32_t s : img.directorySectors)
            for (int k = 0; k < 4; k++)
                for (int f : {0x40, 0x44, 0x48, 0x4C, 0x74, 0x78})
                    fields.push_back(SectorAt(s) + 128 * k + f);
        // One to four changes per round, either one random byte of a field or the whole field
        // rewritten.
        for (uint32_t k = 1 + r.Below(4); k > 0; k--) {
            const size_t at = fields[r.Below((uint32_t)fields.size())];
            if (r.Chance(25))
                b[at + r.Below(4)] = (unsigned char)r.Next();
            else
                SetLe32(b, at, Value());
        }
        // Now and then the file is also cut to a random length, possibly to nothing.
        if (r.Chance(10))
            b.resize(r.Below((uint32_t)b.size() + 1));
        SCOPED_TRACE("round " + std::to_string(round));
        const CompoundVerdict v = Check(b);
        // The only check per round is the verdict's consistency and, through the watched source,
        // that no read leaves the file.
        ASSERT_EQ(v.bOpens, v.strProblem.empty()) << v.strProblem;
        nOpened += v.bOpens;
    }
    // Many mutations leave the file readable; many do not.
    EXPECT_GT(nOpened, 100);
    // Both bounds together show that the mutations reach the reader's checks and are neither all
    // rejected nor all ignored.
    EXPECT_LT(nOpened, 2900);
}

}  // namespace
