// The salvage and its writer, on real documents (tests/fixtures and
// tests/fixtures/intact, see their SOURCES.tsv): a sound document comes
// back stream for stream; each damage of the table, made to every document
// it applies to, gives back every stream it leaves readable, byte for byte
// as the original holds it, in a file the strict reader opens; the writer
// makes files any reader takes, small and large.
#include "CfbReader.h"
#include "CfbWriter.h"
#include "CompoundFile.h"
#include "CompoundReader.h"
#include "CompoundWriter.h"
#include "DamageCorpus.h"
#include "MemFile.h"
#include "Salvage.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>

using namespace cfb;
using corpus::Bytes;

namespace {

// The real documents: the four of tests/fixtures and those of
// tests/fixtures/intact.
std::vector<corpus::SoundFile> RealDocuments()
{
    static std::vector<corpus::SoundFile> s_docs;
    if (!s_docs.empty())
        return s_docs;
    s_docs = corpus::LoadFixtures(SALVADOC_FIXTURES_DIR);
    const std::string intact = std::string(SALVADOC_FIXTURES_DIR) + "/intact";
    std::vector<std::string> names;
    if (DIR* dir = opendir(intact.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() > 4 && name.substr(name.size() - 4) == ".doc")
                names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        s_docs.push_back(corpus::LoadFixture(intact, name));
    return s_docs;
}

// The real documents and our writer's documents saved several times in
// place (the streams of their latest save are the truth).
std::vector<corpus::SoundFile> DocumentsToDamage()
{
    std::vector<corpus::SoundFile> docs = RealDocuments();
    for (const corpus::SoundFile& saved : corpus::SavedDocumentFiles())
        docs.push_back(saved);
    corpus::CorpusOptions options;
    options.bLarge = false;
    for (const corpus::SoundFile& written : corpus::WriterVariants(options))
        docs.push_back(written);
    return docs;
}

struct Salvaged {
    bool bFound = false;
    SalvageResult result;
    CompoundVerdict verdict;        // of the new file
    CfbReadResult read;             // the new file, read back by the tests' reader
};

Salvaged Salvage(const Bytes& bytes)
{
    Salvaged s;
    CMemoryByteSource source(bytes.data(), bytes.size());
    CSalvage salvage(source, {});
    s.bFound = salvage.Found();
    if (!s.bFound)
        return s;
    CMemFile out;
    salvage.Write(out);
    s.result = salvage.Result();
    CMemoryByteSource written(out.Bytes().data(), out.Bytes().size());
    s.verdict = CheckCompoundFile(written);
    s.read = ReadCompoundFile(out.Bytes());
    return s;
}

// Where a sound file keeps what, as its header and FAT say: enough to
// damage one part of it on purpose.
struct Located {
    struct DirEntry {
        std::string name;
        int nType;
        uint32_t left, right, child, start, size;
        size_t nOffset;   // of the entry in the file
    };
    std::vector<uint32_t> fat;
    std::vector<uint32_t> fatSectors;
    std::vector<uint32_t> miniFatSectors;
    std::vector<DirEntry> entries;

    std::vector<uint32_t> Chain(uint32_t start) const
    {
        std::vector<uint32_t> chain;
        for (uint32_t s = start; s < fat.size() && chain.size() <= fat.size(); s = fat[s])
            chain.push_back(s);
        return chain;
    }
    static bool IsRun(const std::vector<uint32_t>& chain)
    {
        for (size_t i = 1; i < chain.size(); i++)
            if (chain[i] != chain[i - 1] + 1)
                return false;
        return true;
    }
    const DirEntry* Find(const std::string& name) const
    {
        for (const DirEntry& e : entries)
            if (e.name == name)
                return &e;
        return nullptr;
    }
};

Located Locate(const Bytes& b)
{
    Located at;
    for (int i = 0; i < HEADER_DIFAT_ENTRIES; i++) {
        const uint32_t s = GetLE32(&b[OFS_DIFAT + 4 * i]);
        if (IsSectorNumber(s))
            at.fatSectors.push_back(s);
    }
    for (uint32_t s : at.fatSectors)
        for (int e = 0; e < FAT_ENTRIES_PER_SECTOR; e++)
            at.fat.push_back(GetLE32(&b[SectorPosition(s) + 4 * e]));
    at.miniFatSectors = at.Chain(GetLE32(&b[OFS_FIRST_MINIFAT]));
    for (uint32_t s : at.Chain(GetLE32(&b[OFS_FIRST_DIR_SECTOR])))
        for (int i = 0; i < DIR_ENTRIES_PER_SECTOR; i++) {
            const size_t nOffset = SectorPosition(s) + i * DIR_ENTRY_SIZE;
            const unsigned char* p = &b[nOffset];
            std::string name;
            for (int u = 0; u + 2 < GetLE16(p + DIR_OFS_NAME_LENGTH) && u < 62; u += 2)
                name += (char)p[u];
            at.entries.push_back({name, p[DIR_OFS_OBJECT_TYPE], GetLE32(p + DIR_OFS_LEFT), GetLE32(p + DIR_OFS_RIGHT),
                                  GetLE32(p + DIR_OFS_CHILD), GetLE32(p + DIR_OFS_START), GetLE32(p + DIR_OFS_SIZE),
                                  nOffset});
        }
    return at;
}

void SetFatEntry(Bytes& b, const Located& at, uint32_t s, uint32_t value)
{
    SetLE32(&b[SectorPosition(at.fatSectors[s / FAT_ENTRIES_PER_SECTOR]) + 4 * (s % FAT_ENTRIES_PER_SECTOR)], value);
}

// The first stream directly under the root, of the root entry's child
// subtree, whose entry matches.
const Located::DirEntry* RootStream(const Located& at, const std::function<bool(const Located::DirEntry&)>& fits)
{
    std::vector<uint32_t> todo = {at.entries[0].child};
    while (!todo.empty()) {
        const uint32_t id = todo.back();
        todo.pop_back();
        if (id >= at.entries.size())
            continue;
        const Located::DirEntry& e = at.entries[id];
        if (e.nType == OBJ_STREAM && fits(e))
            return &e;
        todo.push_back(e.left);
        todo.push_back(e.right);
    }
    return nullptr;
}

// A damage: makes it in a sound document's bytes and says which streams
// it may take (their paths; "*" under a storage: all it holds), or false
// when the document has nothing it applies to.
struct Damage {
    const char* pszName;
    std::function<bool(Bytes&, const Located&, std::set<std::string>&)> apply;
    // What comes back rests on what Word's own files hold (a document
    // stream's information block, streams laid out in runs), which our
    // writer's saved documents do not.
    bool bWordsFilesOnly = false;
};

const std::vector<Damage>& Damages()
{
    static const std::vector<Damage> s_damages = {
        {"bytes in front of the signature",
         [](Bytes& b, const Located&, std::set<std::string>&) {
             const std::string front = "X-Attachment: transferred\r\n" + std::string(101, ' ');
             b.insert(b.begin(), front.begin(), front.end());
             return true;
         }},
        {"junk after the last sector",
         [](Bytes& b, const Located&, std::set<std::string>&) {
             for (int i = 0; i < 1000; i++)
                 b.push_back((unsigned char)(i * 7));
             return true;
         }},
        {"a big stream's chain loops to its start",
         [](Bytes& b, const Located& at, std::set<std::string>&) {
             const Located::DirEntry* e =
                 RootStream(at, [](const Located::DirEntry& x) { return x.size >= 2 * SECTOR_SIZE + MINI_STREAM_CUTOFF; });
             if (!e)
                 return false;
             const std::vector<uint32_t> chain = at.Chain(e->start);
             SetFatEntry(b, at, chain.back(), chain.front());
             return true;
         }},
        {"a big stream's chain loops on its first sector",
         [](Bytes& b, const Located& at, std::set<std::string>&) {
             const Located::DirEntry* e = RootStream(at, [&](const Located::DirEntry& x) {
                 return x.size >= MINI_STREAM_CUTOFF && Located::IsRun(at.Chain(x.start));
             });
             if (!e)
                 return false;
             SetFatEntry(b, at, e->start, e->start);
             return true;
         }},
        {"a small stream's mini chain loops on itself",
         [](Bytes& b, const Located& at, std::set<std::string>&) {
             const Located::DirEntry* e = RootStream(at, [](const Located::DirEntry& x) {
                 return x.size > MINI_SECTOR_SIZE && x.size < MINI_STREAM_CUTOFF;
             });
             if (!e || at.miniFatSectors.empty() || e->start >= FAT_ENTRIES_PER_SECTOR)
                 return false;
             SetLE32(&b[SectorPosition(at.miniFatSectors[0]) + 4 * e->start], e->start);
             return true;
         }},
        {"the mini FAT zeroed",
         [](Bytes& b, const Located& at, std::set<std::string>&) {
             if (at.miniFatSectors.empty())
                 return false;
             for (uint32_t s : at.miniFatSectors)
                 std::fill_n(b.begin() + SectorPosition(s), SECTOR_SIZE, 0);
             return true;
         }},
        // The entry is whole but for its type byte: taken as the stream its
        // size and links say it is.
        {"a stream's entry of object type 0xFF",
         [](Bytes& b, const Located& at, std::set<std::string>&) {
             const Located::DirEntry* e =
                 RootStream(at, [](const Located::DirEntry& x) { return x.name != "WordDocument"; });
             if (!e)
                 return false;
             b[e->nOffset + DIR_OFS_OBJECT_TYPE] = 0xFF;
             return true;
         }},
        // Its name gone too: nothing says what the entry was.
        {"an entry of object type 0xFF with no name",
         [](Bytes& b, const Located& at, std::set<std::string>& taken) {
             const Located::DirEntry* e =
                 RootStream(at, [](const Located::DirEntry& x) { return x.name != "WordDocument"; });
             if (!e)
                 return false;
             b[e->nOffset + DIR_OFS_OBJECT_TYPE] = 0xFF;
             SetLE16(&b[e->nOffset + DIR_OFS_NAME_LENGTH], 0);
             taken.insert(e->name);
             return true;
         }},
        {"a sibling far outside the directory",
         [](Bytes& b, const Located& at, std::set<std::string>&) {
             const Located::DirEntry* e = RootStream(at, [](const Located::DirEntry& x) { return x.left == NOSTREAM; });
             if (!e)
                 return false;
             SetLE32(&b[e->nOffset + DIR_OFS_LEFT], 0x00FFFFF0u);
             return true;
         }},
        {"a storage's child pointing back at the root",
         [](Bytes& b, const Located& at, std::set<std::string>& taken) {
             for (const Located::DirEntry& e : at.entries)
                 if (e.nType == OBJ_STORAGE && e.child != NOSTREAM) {
                     SetLE32(&b[e.nOffset + DIR_OFS_CHILD], 0);
                     taken.insert(e.name + "/*");
                     return true;
                 }
             return false;
         }},
        // The root's sector gone: what the rest of the directory names, and
        // the document and table streams found by their content.
        {"the first directory sector zeroed",
         [](Bytes& b, const Located& at, std::set<std::string>& taken) {
             const uint32_t nFirst = GetLE32(&b[OFS_FIRST_DIR_SECTOR]);
             for (size_t id = 0; id < DIR_ENTRIES_PER_SECTOR && id < at.entries.size(); id++)
                 if (at.entries[id].nType == OBJ_STREAM && at.entries[id].name != "WordDocument" &&
                     at.entries[id].name.substr(1) != "Table")
                     taken.insert(at.entries[id].name);
             for (const Located::DirEntry& e : at.entries)
                 if (e.nType == OBJ_STORAGE)
                     taken.insert(e.name + "/*");
             std::fill_n(b.begin() + SectorPosition(nFirst), SECTOR_SIZE, 0);
             return true;
         },
         true},
        // The FAT's first sector gone: the chains it held are guessed (runs
        // for the big streams, the sectors they leave for the mini stream,
        // the directory sectors found in that part of the file), which gives
        // back the document and table streams.
        {"the first FAT sector zeroed",
         [](Bytes& b, const Located& at, std::set<std::string>& taken) {
             for (const Located::DirEntry& e : at.entries) {
                 if (e.nType == OBJ_STREAM && e.name != "WordDocument" && e.name.substr(1) != "Table")
                     taken.insert(e.name);
                 if (e.nType == OBJ_STORAGE)
                     taken.insert(e.name + "/*");
             }
             std::fill_n(b.begin() + SectorPosition(at.fatSectors[0]), SECTOR_SIZE, 0);
             return true;
         },
         true},
    };
    return s_damages;
}

bool Taken(const std::set<std::string>& taken, const std::string& path)
{
    for (const std::string& t : taken)
        if (t == path || (t.size() > 2 && t.substr(t.size() - 2) == "/*" && path.compare(0, t.size() - 1, t, 0, t.size() - 1) == 0))
            return true;
    return false;
}

// Every stream the damage leaves is in the new file, byte for byte.
void ExpectStreamsBack(const corpus::SoundFile& doc, const Salvaged& s, const std::set<std::string>& taken)
{
    ASSERT_TRUE(s.bFound) << s.result.strWhyNot;
    ASSERT_TRUE(s.verdict.bOpens) << s.verdict.strProblem;
    ASSERT_TRUE(s.read.bOk) << s.read.strError;
    for (const auto& stream : doc.streams) {
        if (Taken(taken, stream.first))
            continue;
        auto found = s.read.streams.find(stream.first);
        if (found == s.read.streams.end()) {
            ADD_FAILURE() << "stream " << stream.first << " is not in the new file";
            continue;
        }
        // A stream found by its content is as long as its sectors (or its
        // information block) say: the original, then at most the rest of
        // its last sector.
        const Bytes& got = found->second;
        const Bytes& want = stream.second;
        const bool bFoundByContent = std::any_of(s.result.streams.begin(), s.result.streams.end(),
                                                 [&](const SalvagedStream& x) {
                                                     return x.strPath == stream.first && x.fate == StreamFate::Found;
                                                 });
        if (bFoundByContent && got.size() >= want.size() && got.size() < want.size() + SECTOR_SIZE)
            EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin())) << "stream " << stream.first << " differs";
        else
            EXPECT_TRUE(got == want) << "stream " << stream.first << " differs (" << got.size() << " bytes of "
                                     << want.size() << ")";
    }
}

TEST(SalvageTest, ASoundDocumentComesBackStreamForStream)
{
    for (const corpus::SoundFile& doc : DocumentsToDamage()) {
        SCOPED_TRACE(doc.strName);
        const Salvaged s = Salvage(doc.Content());
        ExpectStreamsBack(doc, s, {});
        EXPECT_EQ(s.read.streams.size(), doc.streams.size());
        std::string notes;
        for (const std::string& note : s.result.notes)
            notes += note + "\n";
        EXPECT_TRUE(s.result.bEveryStreamWhole) << notes;
        for (const SalvagedStream& stream : s.result.streams)
            EXPECT_EQ(stream.fate, StreamFate::Whole) << stream.strPath << ": " << stream.strWhy;
    }
}

TEST(SalvageTest, EachDamageGivesBackTheStreamsItLeaves)
{
    const std::vector<corpus::SoundFile> docs = DocumentsToDamage();
    for (const Damage& damage : Damages()) {
        int nApplied = 0;
        for (const corpus::SoundFile& doc : damage.bWordsFilesOnly ? RealDocuments() : docs) {
            SCOPED_TRACE(std::string(damage.pszName) + ": " + doc.strName);
            Bytes bytes = doc.Content();
            std::set<std::string> taken;
            if (!damage.apply(bytes, Locate(doc.Content()), taken))
                continue;
            nApplied++;
            const Salvaged s = Salvage(bytes);
            ExpectStreamsBack(doc, s, taken);
            // What it took is said, never passed off as whole.
            if (!taken.empty()) {
                EXPECT_FALSE(s.result.bEveryStreamWhole);
            }
        }
        EXPECT_GT(nApplied, 0) << damage.pszName << " applies to no document";
    }
}

// A damage that leaves every stream where it was, on its own chain, gives
// back a file the tool may call repaired; one that took a stream or moved
// an entry does not. Every entry of the directory is back, each stream at
// its full size, unless an entry was dropped or a stream cut, lost or
// found anew: then the save the directory is did not come back whole.
TEST(SalvageTest, OnlyADocumentBackWholeIsSaidToBe)
{
    const corpus::SoundFile doc = corpus::LoadFixture(SALVADOC_FIXTURES_DIR, "report.doc");
    struct Case {
        const char* pszDamage;
        bool bWhole;
        bool bEveryEntryBack;
    } cases[] = {
        {"junk after the last sector", true, true},
        {"a big stream's chain loops to its start", true, true},
        {"a big stream's chain loops on its first sector", false, true},
        {"the mini FAT zeroed", false, true},
        {"a stream's entry of object type 0xFF", false, true},
        {"an entry of object type 0xFF with no name", false, false},
        {"a sibling far outside the directory", false, true},
        {"the first FAT sector zeroed", false, true},
        {"the first directory sector zeroed", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszDamage);
        const Damage* pDamage = nullptr;
        for (const Damage& d : Damages())
            if (std::string(d.pszName) == c.pszDamage)
                pDamage = &d;
        ASSERT_NE(pDamage, nullptr);
        Bytes bytes = doc.Content();
        std::set<std::string> taken;
        ASSERT_TRUE(pDamage->apply(bytes, Locate(doc.Content()), taken));
        const Salvaged s = Salvage(bytes);
        ASSERT_TRUE(s.bFound);
        EXPECT_EQ(s.result.bEveryStreamWhole, c.bWhole);
        EXPECT_EQ(s.result.bEveryEntryBack, c.bEveryEntryBack);
    }
}

// A file cut short keeps every stream that lies before the cut whole, and
// the one the cut goes through as far as it goes. The writer's layout puts
// the FAT and the directory first, as some writers do, so that the cut
// leaves them.
TEST(SalvageTest, ACutFileKeepsWhatLiesBeforeTheCut)
{
    std::vector<cfbtest::CfbStream> streams;
    for (int i = 0; i < 6; i++) {
        cfbtest::CfbStream stream;
        stream.strName = "Stream" + std::to_string(i);
        stream.data.resize(i == 0 ? 1000 : 20000);
        for (size_t k = 0; k < stream.data.size(); k++)
            stream.data[k] = (unsigned char)(k * (i + 3));
        streams.push_back(stream);
    }
    cfbtest::CfbLayout layout;
    layout.order = {cfbtest::CfbRegion::Fat, cfbtest::CfbRegion::Difat, cfbtest::CfbRegion::MiniFat,
                    cfbtest::CfbRegion::Directory, cfbtest::CfbRegion::MiniStream, cfbtest::CfbRegion::Streams};
    const cfbtest::CfbImage image = cfbtest::WriteCompoundFile(streams, layout);
    for (int nPercent : {90, 60}) {
        SCOPED_TRACE(nPercent);
        const uint64_t nCut = image.bytes.size() * nPercent / 100 - 100;   // inside a sector
        const Bytes bytes(image.bytes.begin(), image.bytes.begin() + nCut);
        const Salvaged s = Salvage(bytes);
        ASSERT_TRUE(s.bFound) << s.result.strWhyNot;
        ASSERT_TRUE(s.verdict.bOpens) << s.verdict.strProblem;
        EXPECT_FALSE(s.result.bEveryStreamWhole);
        for (size_t i = 0; i < streams.size(); i++) {
            SCOPED_TRACE(streams[i].strName);
            const std::vector<uint32_t>& sectors = image.streamSectors[i];
            const uint64_t nEnd = sectors.empty() ? 0 : SectorPosition(sectors.back()) + SECTOR_SIZE;
            const Bytes& original = streams[i].data;
            auto found = s.read.streams.find(streams[i].strName);
            if (nEnd <= nCut) {
                ASSERT_NE(found, s.read.streams.end());
                EXPECT_TRUE(found->second == original);
            } else if (SectorPosition(sectors.front()) < nCut) {
                // Cut: its first bytes, as far as the file goes.
                ASSERT_NE(found, s.read.streams.end());
                ASSERT_LT(found->second.size(), original.size());
                EXPECT_TRUE(std::equal(found->second.begin(), found->second.end(), original.begin()));
                EXPECT_EQ(SectorPosition(sectors.front()) + found->second.size(), nCut);
            }
        }
    }
}

// Real documents cut where writers leave the directory (and often the FAT)
// past the cut: the streams known by their content come back whole from
// where they lie: in the file's own sectors, padded out as writers pad
// them, or in a mini stream found by what it holds. An entry the cut goes
// through is dropped, never read as an empty stream.
TEST(SalvageTest, ACutDocumentGivesBackTheStreamsKnownByTheirContent)
{
    const std::string intact = std::string(SALVADOC_FIXTURES_DIR) + "/intact";
    const std::set<std::string> none;
    struct Case {
        const char* pszWhy;
        std::string strFolder;
        const char* pszName;
        int nPercent;      // of the file kept; 0: all but its last 10 bytes
        std::set<std::string> mayLose;
    } cases[] = {
        {"FAT and mini FAT before the cut, the directory past it", SALVADOC_FIXTURES_DIR, "letter.doc", 90, none},
        {"the cut goes through the root entry", intact, "tika-test.doc", 90, none},
        // Its property sets are padded to 4096 bytes in the file's own
        // sectors: neither is taken for the mini stream, which lies past
        // the cut with the class stream.
        {"the FAT sector cut short, the mini stream past the cut", intact, "msoffcrypto-tool-plain.doc", 90,
         {"\x01" "CompObj"}},
        {"the cut takes the last entry's place and size", SALVADOC_FIXTURES_DIR, "report.doc", 0, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszName) + ": " + c.pszWhy);
        const corpus::SoundFile doc = corpus::LoadFixture(c.strFolder, c.pszName);
        Bytes bytes = doc.Content();
        bytes.resize(c.nPercent ? bytes.size() * c.nPercent / 100 : bytes.size() - 10);
        const Salvaged s = Salvage(bytes);
        ExpectStreamsBack(doc, s, c.mayLose);
        EXPECT_FALSE(s.result.bEveryStreamWhole);
        for (const auto& stream : s.read.streams) {
            auto original = doc.streams.find(stream.first);
            ASSERT_NE(original, doc.streams.end()) << stream.first << " is not the document's";
            EXPECT_FALSE(stream.second.empty() && !original->second.empty()) << stream.first;
        }
    }
}

// The writer: names in the format's order under a red-black colouring the
// strict reader takes, streams on both sides of the cutoff, a FAT too long
// for the header's 109 entries.
TEST(CompoundWriterTest, WritesWhatAnyReaderTakes)
{
    // The bytes the streams come from.
    Bytes pool(3 * 1024 * 1024);
    for (size_t i = 0; i < pool.size(); i++)
        pool[i] = (unsigned char)(i * 131 + i / 977);
    CMemoryByteSource source(pool.data(), pool.size());

    for (size_t nStreams : {0, 1, 2, 3, 7, 8, 100}) {
        SCOPED_TRACE(nStreams);
        CompoundNode root;
        root.bStorage = true;
        std::map<std::string, Bytes> expected;
        uint64_t nOffset = 0;
        for (size_t i = 0; i < nStreams; i++) {
            CompoundNode n;
            const std::string name = "s" + std::to_string(i * 37 % 101);
            n.name = std::u16string(name.begin(), name.end());
            const uint64_t nSize = i % 3 == 0 ? 4095 : i % 3 == 1 ? 4096 : 100 + i;
            n.data.push_back({nOffset, nSize / 2});
            n.data.push_back({nOffset + nSize / 2 + 7, nSize - nSize / 2});
            Bytes content(pool.begin() + nOffset, pool.begin() + nOffset + nSize / 2);
            content.insert(content.end(), pool.begin() + nOffset + nSize / 2 + 7,
                           pool.begin() + nOffset + nSize + 7);
            expected[name] = content;
            nOffset += nSize + 7;
            root.children.push_back(n);
        }
        CMemFile out;
        WriteCompoundFile(source, root, out);
        CMemoryByteSource written(out.Bytes().data(), out.Bytes().size());
        const CompoundVerdict v = CheckCompoundFile(written);
        ASSERT_TRUE(v.bOpens) << v.strProblem;
        const CfbReadResult read = ReadCompoundFile(out.Bytes());
        ASSERT_TRUE(read.bOk) << read.strError;
        EXPECT_TRUE(read.streams == expected);
    }

    // 60,000 sectors of one stream: a FAT of 470 sectors, listed by DIFAT sectors.
    CompoundNode big;
    big.bStorage = true;
    CompoundNode stream;
    stream.name = u"WordDocument";
    for (int i = 0; i < 10; i++)
        stream.data.push_back({0, pool.size()});
    big.children.push_back(stream);
    CMemFile out;
    WriteCompoundFile(source, big, out);
    EXPECT_NE(GetLE32(&out.Bytes()[OFS_NUM_DIFAT]), 0u);
    CMemoryByteSource written(out.Bytes().data(), out.Bytes().size());
    const CompoundVerdict v = CheckCompoundFile(written);
    ASSERT_TRUE(v.bOpens) << v.strProblem;
    ASSERT_EQ(v.streams.size(), 1u);
    EXPECT_EQ(v.streams[0].nSize, 10 * pool.size());
}

}  // namespace
