// The text of whole documents: sound ones against the reference word
// processor's texts (tests/fixtures/texts), damaged ones through the
// salvage as the tool makes it, and files beyond it through the sector scan.
#include "DocumentText.h"
#include "SectorScanText.h"

#include "CompoundFile.h"
#include "CompoundReader.h"
#include "DamageCorpus.h"
#include "MemFile.h"
#include "Salvage.h"
#include "StreamsByContent.h"
#include "WordSimilarity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

using namespace cfb;
using corpus::Bytes;

namespace {

const std::string kFixtures = SALVADOC_FIXTURES_DIR;

std::string ReadWholeFile(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The documents with a reference text, and the least similarity each
// must reach. Below 0.98 where the reference holds what a plain reading
// of the text cannot give, or lacks what it gives (each says what).
struct Reference {
    const char* pszDocument;   // under tests/fixtures
    double nLeast;
};
const Reference kReferences[] = {
    {"letter.doc", 0.98},
    {"report.doc", 0.98},
    {"picture.doc", 0.98},
    {"gallery.doc", 0.98},
    // List numbers ("I.", "[1]") are formatting, not text; the reference
    // has no footnotes.
    {"intact/CompoundFileReader-sample.doc", 0.96},
    {"intact/OfficeFileReader-sample2.doc", 0.98},
    {"intact/msoffcrypto-tool-plain.doc", 0.98},
    {"intact/node-word-extractor-test01.doc", 0.98},
    {"intact/node-word-extractor-test08.doc", 0.98},
    {"intact/node-word-extractor-test10.doc", 0.98},
    {"intact/node-word-extractor-test11.doc", 0.98},
    {"intact/node-word-extractor-test15.doc", 0.98},
    {"intact/node-word-extractor-test16.doc", 0.98},
    {"intact/node-word-extractor-test17.doc", 0.98},
    {"intact/node-word-extractor-test18.doc", 0.98},
    {"intact/olefile-test-ole-file.doc", 0.98},
    // A symbol font's character: the reference gives the symbol's own code.
    {"intact/oletools-embedded-simple-2007.doc", 0.9},
    {"intact/oletools-embedded-unicode.doc", 0.98},
    {"intact/oletools-sample_with_lnk_file.doc", 0.98},
    {"intact/oletools-sample_with_lnk_to_calc.doc", 0.98},
    {"intact/openmcdf-LibreOfficeBlankSample_v25.8.doc", 0.98},
    {"intact/openmcdf-Office365BlankSample_v2507.doc", 0.98},
    {"intact/openmcdf-no_codepage.doc", 0.98},
    {"intact/poi-47950_upper.doc", 0.98},
    {"intact/poi-TestWriteWellKnown.doc", 0.98},
    {"intact/tika-test.doc", 0.98},
    {"intact/tika-testWORD_1img.doc", 0.98},
    // Footnote and endnote: the reference has their numbers, not their text.
    {"intact/tika-testWORD_2006ml.doc", 0.95},
    {"intact/tika-testWORD_bold_character_runs2.doc", 0.98},
    {"intact/tika-testWORD_macros.doc", 0.98},
    {"intact/tika-testWORD_multi_authors.doc", 0.98},
    // Its one word is the base text of a phonetic guide, a field without
    // a result: nothing.
    {"intact/tika-testWORD_phonetic.doc", 0.0},
    {"intact/tika-testWORD_protected_drm.doc", 0.98},
};

std::string ReferenceTextOf(const std::string& strDocument)
{
    std::string name = strDocument.substr(strDocument.rfind('/') + 1);
    name = name.substr(0, name.size() - 4) + ".txt";
    return ReadWholeFile(kFixtures + "/texts/" + name);
}

Bytes BytesOf(const std::string& strDocument)
{
    const std::string s = ReadWholeFile(kFixtures + "/" + strDocument);
    return Bytes(s.begin(), s.end());
}

CWordText TextOfFile(const Bytes& bytes)
{
    CMemoryByteSource source(bytes.data(), bytes.size());
    CWordText text;
    TextOfCompoundFile(source, text);
    return text;
}

TEST(DocumentTextTest, SoundDocumentsReadAsTheReferenceDoes)
{
    for (const Reference& r : kReferences) {
        SCOPED_TRACE(r.pszDocument);
        const Bytes bytes = BytesOf(r.pszDocument);
        ASSERT_FALSE(bytes.empty());
        const CWordText text = TextOfFile(bytes);
        EXPECT_EQ(text.origin, TextOrigin::PieceTable) << text.strWhyNot;
        EXPECT_GE(WordSimilarity(text.strText, ReferenceTextOf(r.pszDocument)), r.nLeast);
    }
}

// The fixtures' words are known apart from any reference: the report's
// table and its last paragraph come through in order.
TEST(DocumentTextTest, AReportsTableComesOutAsTabbedLines)
{
    const CWordText text = TextOfFile(BytesOf("report.doc"));
    const std::string reference = ReferenceTextOf("report.doc");
    EXPECT_EQ(WordsOf(text.strText), WordsOf(reference));
    EXPECT_NE(text.strText.find('\t'), std::string::npos);
    EXPECT_EQ(text.strText.find('\x07'), std::string::npos);
    EXPECT_EQ(text.strText.find('\x13'), std::string::npos);
}

// The document's text as the tool gets it from a damaged file: the
// salvage's new file when it makes one, else the sectors of the file.
CWordText TextOfDamaged(const Bytes& damaged)
{
    CMemoryByteSource input(damaged.data(), damaged.size());
    CSalvage salvage(input, {});
    CMemFile out;
    const bool bSalvaged = salvage.Found();
    if (bSalvaged)
        salvage.Write(out);
    CMemoryByteSource output(out.Bytes().data(), out.Bytes().size());
    CWordText text;
    FindDocumentText(bSalvaged ? &output : nullptr, input, text);
    return text;
}

// The sectors of the directory, as the header and the FAT say.
std::vector<uint32_t> DirectorySectors(const Bytes& b)
{
    std::vector<uint32_t> fat;
    for (int i = 0; i < HEADER_DIFAT_ENTRIES; i++) {
        const uint32_t s = GetLE32(&b[OFS_DIFAT + 4 * i]);
        if (IsSectorNumber(s) && SectorPosition(s) + SECTOR_SIZE <= b.size())
            for (int e = 0; e < FAT_ENTRIES_PER_SECTOR; e++)
                fat.push_back(GetLE32(&b[SectorPosition(s) + 4 * e]));
    }
    std::vector<uint32_t> chain;
    for (uint32_t s = GetLE32(&b[OFS_FIRST_DIR_SECTOR]); s < fat.size() && chain.size() <= fat.size(); s = fat[s])
        chain.push_back(s);
    return chain;
}

// Whether the document stream, as far as its text runs, lies in the file
// in one run that ends before nCut: the pieces left where the scan finds
// them. (A small document in the mini stream may be in sectors apart,
// which only the lost directory and FAT tell.)
bool TextEndsBefore(const Bytes& file, const Bytes& doc, uint64_t nCut)
{
    FibFacts facts;
    if (!ReadFib(doc.data(), doc.size(), facts) || facts.fcMac > doc.size() || facts.fcMac <= facts.fcMin)
        return false;
    const auto at = std::search(file.begin(), file.end(), doc.begin(), doc.begin() + facts.fcMac);
    return at != file.end() && (uint64_t)(at - file.begin()) + facts.fcMac <= nCut;
}

struct TextDamage {
    const char* pszName;
    // Damages the file; false when the text would not be left by it.
    std::function<bool(Bytes&, const Bytes& doc)> apply;
    // Also the sectors alone must give the text, as when the salvage
    // makes nothing of the file.
    bool bScanAlone;
};

const TextDamage kTextDamages[] = {
    {"cut at 90%",
     [](Bytes& b, const Bytes& doc) {
         const uint64_t nCut = b.size() * 9 / 10 - 100;
         b.resize(nCut);
         return TextEndsBefore(b, doc, nCut);
     },
     false},
    {"cut at 60%",
     [](Bytes& b, const Bytes& doc) {
         const uint64_t nCut = b.size() * 6 / 10 - 100;
         b.resize(nCut);
         return TextEndsBefore(b, doc, nCut);
     },
     true},
    {"the directory zeroed",
     [](Bytes& b, const Bytes& doc) {
         for (uint32_t s : DirectorySectors(b))
             std::fill_n(b.begin() + SectorPosition(s), SECTOR_SIZE, 0);
         return TextEndsBefore(b, doc, b.size());
     },
     true},
    // Nothing of the container left: header, FAT and directory gone.
    {"header, FAT and directory zeroed",
     [](Bytes& b, const Bytes& doc) {
         const std::vector<uint32_t> dir = DirectorySectors(b);
         for (int i = 0; i < HEADER_DIFAT_ENTRIES; i++) {
             const uint32_t s = GetLE32(&b[OFS_DIFAT + 4 * i]);
             if (IsSectorNumber(s) && SectorPosition(s) + SECTOR_SIZE <= b.size())
                 std::fill_n(b.begin() + SectorPosition(s), SECTOR_SIZE, 0);
         }
         for (uint32_t s : dir)
             std::fill_n(b.begin() + SectorPosition(s), SECTOR_SIZE, 0);
         std::fill_n(b.begin(), HEADER_SIZE, 0);
         return TextEndsBefore(b, doc, b.size());
     },
     true},
};

// Wherever the damage leaves the text pieces, the text is close to the
// sound document's own.
TEST(DocumentTextTest, DamagedDocumentsGiveBackTheirText)
{
    for (const TextDamage& damage : kTextDamages) {
        int nTried = 0;
        for (const Reference& r : kReferences) {
            SCOPED_TRACE(std::string(damage.pszName) + ": " + r.pszDocument);
            const Bytes sound = BytesOf(r.pszDocument);
            const CWordText want = TextOfFile(sound);
            std::vector<std::vector<unsigned char>> streams;
            CMemoryByteSource source(sound.data(), sound.size());
            ReadCompoundStreams(source, {"WordDocument"}, streams);
            Bytes damaged = sound;
            if (WordsOf(want.strText).size() < 5 || !damage.apply(damaged, streams[0]))
                continue;
            nTried++;
            const CWordText got = TextOfDamaged(damaged);
            EXPECT_GE(WordSimilarity(got.strText, want.strText), 0.95)
                << DescribeTextOrigin(got.origin) << "; " << got.strWhyNot;
            if (damage.bScanAlone) {
                CMemoryByteSource input(damaged.data(), damaged.size());
                CWordText scanned;
                EXPECT_TRUE(FindDocumentText(nullptr, input, scanned)) << scanned.strWhyNot;
                EXPECT_EQ(scanned.origin, TextOrigin::SectorScan);
                EXPECT_GE(WordSimilarity(scanned.strText, want.strText), 0.95) << "the sectors alone";
            }
        }
        EXPECT_GT(nTried, 3) << damage.pszName;
    }
}

// Every sector starting a document block is looked at, and none twice:
// blocks that each claim the rest of the file cost one pass.
TEST(DocumentTextTest, TheSectorScanReadsEachByteOnce)
{
    const Bytes sound = BytesOf("letter.doc");
    std::vector<std::vector<unsigned char>> streams;
    CMemoryByteSource source(sound.data(), sound.size());
    ReadCompoundStreams(source, {"WordDocument"}, streams);
    Bytes block(streams[0].begin(), streams[0].begin() + SECTOR_SIZE);
    SetLE32(&block[0x1C], 0xFFFFFFF0u);   // fcMac: past any file

    class CCountingSource : public CMemoryByteSource {
    public:
        using CMemoryByteSource::CMemoryByteSource;
        size_t ReadAt(uint64_t nOffset, unsigned char* p, size_t n) override
        {
            m_nRead += n;
            return CMemoryByteSource::ReadAt(nOffset, p, n);
        }
        uint64_t m_nRead = 0;
    };
    Bytes file(HEADER_SIZE);
    for (int i = 0; i < 4000; i++)
        file.insert(file.end(), block.begin(), block.end());
    CCountingSource counting(file.data(), file.size());
    CWordText text;
    TextFromSectors(counting, 0, text);
    EXPECT_LE(counting.m_nRead, 2 * file.size());
}

}  // namespace
