/*
 * Builds the corpus of compound files that the reader is run over. Sound files come from the
 * writer's named layout variants, from fixture documents on disk and from saved-document cases.
 * Each is followed by copies with one header damage applied, then come made-up garbage and
 * truncated copies. A SoundFile carries the file's bytes, its streams by name and a sector inside
 * the WordDocument data that some damages point header fields at. Every damage is an Apply that
 * edits a copy of the whole file, and CorpusDamagesFor picks the damages for each file.
 * VisitCorpus hands entries one at a time to a callback; all content is seeded from names, so
 * every run yields the same bytes.
 */
#include "DamageCorpus.h"

#include "CfbReader.h"
#include "CompoundFile.h"
#include "PngPicture.h"
#include "SavedDocuments.h"
#include "SeededRandom.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

using namespace cfb;
using namespace cfbtest;

namespace corpus {
namespace {

uint32_t NameSeed(const std::string& s)
{
    // A 32-bit FNV-1a hash of the name. Seeding from names keeps each file and damage the same
    // from run to run and different between names.
    uint32_t h = 2166136261u;   // FNV-1a
    for (unsigned char c : s)
        h = (h ^ c) * 16777619u;
    return h;
}

// Every 64 bytes begin with the stream's name and the offset, so that a
// sector met out of place says where it belongs; seeded bytes fill the
// rest.
Bytes StreamBytes(const std::string& strName, size_t size, uint32_t seed)
{
    // XOR with the name's hash gives streams that share a seed different bytes.
    Bytes b = SeededBytes(size, seed ^ NameSeed(strName));
    std::string shown;
    for (unsigned char c : strName) {
        // Control characters show as a caret and a letter, so the tag of "\x05SummaryInformation"
        // at 0 is "<^ESummaryInformation 0>".
        if (c < 0x20)
            shown += '^', shown += (char)('@' + c);
        else
            shown += (char)c;
    }
    for (size_t off = 0; off < size; off += 64) {
        std::string tag = "<" + shown + " " + std::to_string(off) + ">";
        // A tag near the end is cut at the stream's size; a stream shorter than its tag holds only
        // the tag's start.
        for (size_t i = 0; i < tag.size() && off + i < size; i++)
            b[off + i] = (unsigned char)tag[i];
    }
    return b;
}

// The streams of a Word document in the order Word keeps them: a Data
// stream of nData bytes last, so that it is the stream that grew (when
// large) or the one added (when small) for the older copies.
std::vector<CfbStream> WordStreams(size_t nDocument, size_t nData, uint32_t seed)
{
    std::vector<CfbStream> s = {
        {"WordDocument", {}}, {"1Table", {}}, {"\x05" "SummaryInformation", {}},
        {"\x05" "DocumentSummaryInformation", {}}, {"\x01" "CompObj", {}}, {"\x01" "Ole", {}}, {"Data", {}}};
    // With the writer's 4096-byte limit, only WordDocument, 1Table and a large Data stream get
    // sectors of their own; the rest go to the mini stream.
    const size_t sizes[] = {nDocument, 6000, 300, 500, 106, 20, nData};
    for (size_t i = 0; i < s.size(); i++)
        s[i].data = StreamBytes(s[i].strName, sizes[i], seed);
    return s;
}

std::vector<CfbStream> SmallSet(uint32_t seed) { return WordStreams(20000, 0, seed); }
// Four FAT sectors; the Data stream last and long, so that half of it
// covers two of them.
std::vector<CfbStream> MediumSet(uint32_t seed) { return WordStreams(60000, 150000, seed); }

// Many small streams: a mini stream of many sectors and a mini FAT of several.
std::vector<CfbStream> ManySmallSet(uint32_t seed)
{
    std::vector<CfbStream> s = WordStreams(20000, 0, seed);
    CRandom r(seed);
    for (int i = 1; i <= 48; i++) {
        // 100 + i as text without its first digit: i = 7 gives Note07, and the names run from
        // Note01 to Note48.
        std::string name = "Note" + std::to_string(100 + i).substr(1);
        // Inserted before Data, which stays last in the list.
        s.insert(s.end() - 1, {name, StreamBytes(name, 1 + r.Below(3000), seed)});
    }
    return s;
}

const std::vector<CfbRegion> kFatFirst = {CfbRegion::Fat, CfbRegion::MiniFat, CfbRegion::Directory,
                                          CfbRegion::Streams, CfbRegion::MiniStream, CfbRegion::Difat};
const std::vector<CfbRegion> kFatLast = {CfbRegion::Streams, CfbRegion::MiniStream, CfbRegion::Directory,
                                         CfbRegion::MiniFat, CfbRegion::Difat, CfbRegion::Fat};
// LibreOffice: FAT sector 0 at sector 0, the early root in sector 1, the
// mini FAT in sector 2, the data, the directory last.
const std::vector<CfbRegion> kLibreOffice = {CfbRegion::Fat, CfbRegion::Free, CfbRegion::MiniFat,
                                             CfbRegion::Streams, CfbRegion::MiniStream, CfbRegion::Directory,
                                             CfbRegion::Difat};

// A named writer layout: the stream set it writes, its edits to a default CfbLayout, and whether
// it takes every header damage or only those marked beyond the classic repair.
struct Variant {
    const char* name;
    std::vector<CfbStream> (*streams)(uint32_t seed);
    std::function<void(CfbLayout&)> options;
    bool bAllDamages;
};

// Over 109 FAT sectors: a DIFAT sector.
const char* const kLarge = "large-difat";

std::vector<CfbStream> LargeSet(size_t nDocument, uint32_t seed)
{
    return WordStreams(nDocument, 0, seed);
}

// WriterVariantNames lists these in this order, so the corpus follows it.
const Variant kVariants[] = {
    {"plain", SmallSet, [](CfbLayout&) {}, true},
    {"fat-first", SmallSet, [](CfbLayout& l) { l.order = kFatFirst; }, true},
    {"fat-last", SmallSet, [](CfbLayout& l) { l.order = kFatLast; }, false},
    {"fragmented", MediumSet, [](CfbLayout& l) { l.nShuffleSeed = 11; }, false},
    {"fragmented-fat-too", MediumSet,
     [](CfbLayout& l) {
         l.order = kFatFirst;
         l.nShuffleSeed = 12;
         l.bShuffleFatAndDifat = true;
     },
     false},
    {"stale-fat", MediumSet, [](CfbLayout& l) { l.nStaleFatSectors = 2; }, false},
    {"stale-root", SmallSet, [](CfbLayout& l) { l.bStaleRoot = true; }, false},
    {"libreoffice-like", SmallSet,
     [](CfbLayout& l) {
         l.order = kLibreOffice;
         l.bEarlyEmptyRoot = true;
         l.nMinorVersion = 0x003B;
     },
     true},
    {"fat-unmarked", MediumSet, [](CfbLayout& l) { l.bUnmarkedFat = true; }, false},
    {"endofchain-past-end", SmallSet, [](CfbLayout& l) { l.bEndOfChainPastEnd = true; }, false},
    {"root-name-unterminated", SmallSet, [](CfbLayout& l) { l.bRootNameUnterminated = true; }, false},
    {"spare-sectors", SmallSet, [](CfbLayout& l) { l.bSpareSectors = true; }, false},
    {"minor-3b", SmallSet, [](CfbLayout& l) { l.nMinorVersion = 0x003B; }, false},
    {"many-small", ManySmallSet, [](CfbLayout&) {}, true},
    {"many-small-fragmented", ManySmallSet,
     [](CfbLayout& l) {
         l.order = kFatFirst;
         l.nShuffleSeed = 13;
     },
     false},
    // A file saved many times by a writer that leaves its old sectors in
    // place: chains in pieces, older FAT and root copies, the early root.
    {"saved-many-times", MediumSet,
     [](CfbLayout& l) {
         l.nShuffleSeed = 14;
         l.nStaleFatSectors = 3;
         l.bStaleRoot = true;
         l.bEarlyEmptyRoot = true;
         l.bEndOfChainPastEnd = true;
         l.nMinorVersion = 0x003B;
     },
     false},
    {"everything", MediumSet,
     [](CfbLayout& l) {
         l.order = kFatFirst;
         l.nShuffleSeed = 15;
         l.bShuffleFatAndDifat = true;
         l.nStaleFatSectors = 2;
         l.bStaleRoot = true;
         l.bEarlyEmptyRoot = true;
         l.bUnmarkedFat = true;
         l.bEndOfChainPastEnd = true;
         l.bRootNameUnterminated = true;
         l.bSpareSectors = true;
         l.nMinorVersion = 0x003B;
     },
     false},
};

SoundFile FromWriter(const std::string& strName, const std::vector<CfbStream>& streams, const CfbLayout& layout)
{
    SoundFile f;
    f.strName = strName;
    f.layout = layout;
    // The streams are kept by name next to the image, so that entries can point at them.
    f.image = WriteCompoundFile(streams, layout);
    for (const CfbStream& s : streams)
        f.streams[s.strName] = s.data;
    const std::vector<uint32_t>& doc = f.image.streamSectors.at(0);
    // The sixth sector of stream 0's chain (WordDocument), or its last when the chain is shorter.
    // 20000 bytes take 40 sectors, so index 5 is used.
    f.nDataSector = doc.at(std::min<size_t>(5, doc.size() - 1));
    f.bUnorderedSaves = layout.bStaleRoot;
    return f;
}


Bytes ReadFileBytes(std::string path)
{
#ifdef _WIN32
    // Wine's drive Z: is the Unix root.
    if (!path.empty() && path[0] == '/') {
        for (char& c : path)
            if (c == '/')
                c = '\\';
        // A path such as /tmp/a.doc becomes Z:\tmp\a.doc.
        path = "Z:" + path;
    }
#endif
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    // Reads the whole file as bytes; a file that cannot be opened throws with its path.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Damages of the header table.

typedef std::function<void(Bytes&, const SoundFile&)> Apply;

Apply Set(int nOffset, uint32_t v)
{
    // Writes v as four little-endian bytes at nOffset, the same value for every sound file.
    return [nOffset, v](Bytes& h, const SoundFile&) { SetLE32(&h[(size_t)nOffset], v); };
}

Apply Fill(int nOffset, int nCount, unsigned char byte)
{
    return [nOffset, nCount, byte](Bytes& h, const SoundFile&) { std::fill_n(h.begin() + nOffset, nCount, byte); };
}

Apply Put(int nOffset, const std::vector<unsigned char>& data)
{
    return [nOffset, data](Bytes& h, const SoundFile&) { std::copy(data.begin(), data.end(), h.begin() + nOffset); };
}

Apply FatCountPlus(int nDelta)
{
    return [nDelta](Bytes& h, const SoundFile& sound) {
        // Relative to the file's own count: with 4 FAT sectors, -1 writes 3 and +5 writes 9. The
        // unsigned cast wraps a negative delta, so the sum still subtracts.
        SetLE32(&h[OFS_NUM_FAT_SECTORS], sound.FatSectorCount() + (uint32_t)nDelta);
    };
}

// Sector numbers that name a sector inside a stream's data.
Apply SetToDataSector(int nOffset)
{
    // Points the field at a sector that holds WordDocument bytes, so a reader following it meets
    // stream data instead of the structure the field names.
    return [nOffset](Bytes& h, const SoundFile& sound) { SetLE32(&h[(size_t)nOffset], sound.nDataSector); };
}

Apply Several(std::vector<Apply> damages)
{
    // Applies the damages in list order; where two touch the same bytes, the later one stands.
    return [damages](Bytes& h, const SoundFile& sound) {
        for (const Apply& d : damages)
            d(h, sound);
    };
}

// Predicates that limit a damage to files whose header lists more than one FAT sector, or a
// nonzero DIFAT sector count.
bool SeveralFatSectors(const SoundFile& sound) { return sound.FatSectorCount() > 1; }
bool WithDifatSector(const SoundFile& sound) { return sound.HasDifatSector(); }

// The header's second DIFAT entry, four bytes after the first.
const int DIFAT1 = OFS_DIFAT + 4;

std::vector<HeaderDamage> MakeDamages()
{
    const bool kBeyond = true;
    // Each entry holds a name, the edit, an optional predicate on the sound file (nullptr means
    // every file) and, with kBeyond, the mark that the damage lies beyond the classic repair.
    // difat_tail_lost fills the 108 entries after the first with 0xFF. difat_lost does the same to
    // all 109 entries and also ends the DIFAT chain with a zero count.
    return {
        // The identification fields.
        {"signature_zeroed", Fill(0x00, 8, 0), nullptr},
        {"clsid_garbage", Put(0x08, {'g', 'a', 'r', 'b', 'a', 'g', 'e', '-', 'g', 'a', 'r', 'b', 'a', 'g', 'e', '!'}),
         nullptr},
        {"versions_garbage", Put(0x18, {0x00, 0x01, 0x04, 0x00}), nullptr},
        {"byte_order_swapped", Set(0x1C, 0x0009FEFF), nullptr},
        {"sector_shifts_garbage", Put(0x1E, {0x0C, 0x00, 0x00, 0x00}), nullptr},
        {"reserved_garbage", Put(0x22, {1, 2, 3, 4, 5, 6}), nullptr},
        {"identification_zeroed", Fill(0x00, 0x2C, 0), nullptr},
        {"directory_sector_count_garbage", Set(OFS_NUM_DIR_SECTORS, 5), nullptr},
        {"transaction_signature_garbage", Set(OFS_TRANSACTION, 0x12345678), nullptr},
        {"mini_stream_cutoff_zero", Set(OFS_MINI_CUTOFF, 0), nullptr},
        // Counts and locations.
        {"fat_count_zero", Set(OFS_NUM_FAT_SECTORS, 0), nullptr},
        {"fat_count_one_low", FatCountPlus(-1), nullptr},
        {"fat_count_raised", FatCountPlus(5), nullptr},
        {"mini_fat_location_endofchain", Set(OFS_FIRST_MINIFAT, ENDOFCHAIN), nullptr},
        {"mini_fat_location_text_sector", SetToDataSector(OFS_FIRST_MINIFAT), nullptr},
        {"mini_fat_location_on_fat", Set(OFS_FIRST_MINIFAT, 0), nullptr, kBeyond},
        {"mini_fat_count_wrong", Set(OFS_NUM_MINIFAT, 7), nullptr},
        {"difat_count_stray", Set(OFS_NUM_DIFAT, 3), nullptr},
        {"difat_location_garbage", Set(OFS_FIRST_DIFAT, 0x1234), nullptr},
        {"difat0_out_of_range", Set(OFS_DIFAT, 0xDEADBEEF), nullptr},
        {"difat0_freesect", Set(OFS_DIFAT, FREESECT), nullptr},
        {"difat0_text_sector", SetToDataSector(OFS_DIFAT), nullptr, kBeyond},
        {"difat1_garbage", Set(DIFAT1, 0xDEADBEEF), nullptr, kBeyond},
        {"difat_tail_lost", Fill(DIFAT1, 4 * 108, 0xFF), SeveralFatSectors, kBeyond},
        {"difat0_and_1_zero", Several({Set(OFS_DIFAT, 0), Set(DIFAT1, 0)}), nullptr, kBeyond},
        // The DIFAT sector's location and count, and the header's entries.
        {"difat_lost",
         Several({Fill(OFS_DIFAT, 4 * HEADER_DIFAT_ENTRIES, 0xFF), Set(OFS_FIRST_DIFAT, ENDOFCHAIN),
                  Set(OFS_NUM_DIFAT, 0)}),
         WithDifatSector, kBeyond},
        // Where an older root copy lies before the directory (sector 1 of
        // the LibreOffice documents, the stale roots of the writer's
        // variants), the scan for the root finds that copy first.
        {"directory_location_endofchain", Set(OFS_FIRST_DIR_SECTOR, ENDOFCHAIN), nullptr, kBeyond},
        {"directory_location_text_sector", SetToDataSector(OFS_FIRST_DIR_SECTOR), nullptr, kBeyond},
        // The whole header.
        {"header_zeroed", Fill(0, 512, 0), nullptr, kBeyond},
        {"header_all_ff", Fill(0, 512, 0xFF), nullptr, kBeyond},
        {"header_random",
         [](Bytes& h, const SoundFile& sound) {
             // Seeded from the damage's and the file's names, so each file gets its own random
             // header, the same on every run.
             Bytes r = SeededBytes(512, NameSeed("header_random " + sound.strName));
             std::copy(r.begin(), r.end(), h.begin());
         },
         nullptr, kBeyond},
        {"sample_damages",
         Several({Fill(0x00, 8, 0), Fill(0x1C, 2, 0), Set(OFS_NUM_FAT_SECTORS, 0), Set(OFS_FIRST_MINIFAT, ENDOFCHAIN),
                  Set(OFS_NUM_MINIFAT, 7), Set(OFS_NUM_DIFAT, 3), Set(OFS_DIFAT, 0xDEADBEEF)}),
         nullptr},
    };
}

CorpusEntry Entry(const std::string& strFile, CorpusKind kind, const std::string& strVariant,
                  const std::string& strDamage, Bytes bytes, const StreamMap* pStreams)
{
    CorpusEntry e;
    e.strFile = strFile;
    e.kind = kind;
    e.strVariant = strVariant;
    e.strDamage = strDamage;
    e.bytes = std::move(bytes);
    // The pointer is stored as given, so it stays valid only as long as the SoundFile it points
    // into.
    e.pStreams = pStreams;
    return e;
}

}  // namespace

uint32_t SoundFile::FatSectorCount() const
{
    // Read from the file's own header, which every SoundFile has, fixtures and saved documents
    // included.
    return GetLE32(&image.bytes[OFS_NUM_FAT_SECTORS]);
}

bool SoundFile::HasDifatSector() const
{
    // The header's DIFAT sector count decides this, not the chain it names.
    return GetLE32(&image.bytes[OFS_NUM_DIFAT]) != 0;
}

std::vector<std::string> WriterVariantNames(const CorpusOptions& options)
{
    std::vector<std::string> names;
    for (const Variant& v : kVariants)
        names.push_back(v.name);
    // The large variant comes last and only on request, since its size is set by
    // nLargeDocumentBytes.
    if (options.bLarge)
        names.push_back(kLarge);
    return names;
}

SoundFile WriterVariant(const std::string& strName, const CorpusOptions& options)
{
    if (strName == kLarge)
        return FromWriter(kLarge, LargeSet(options.nLargeDocumentBytes, NameSeed(kLarge)), CfbLayout());
    for (const Variant& v : kVariants) {
        if (strName == v.name) {
            CfbLayout layout;
            // The options edit a default layout, so each variant states only what differs from the
            // plain file.
            v.options(layout);
            return FromWriter(v.name, v.streams(NameSeed(v.name)), layout);
        }
    }
    throw std::out_of_range("no variant " + strName);
}

std::vector<SoundFile> WriterVariants(const CorpusOptions& options)
{
    std::vector<SoundFile> files;
    for (const std::string& name : WriterVariantNames(options))
        files.push_back(WriterVariant(name, options));
    return files;
}

SoundFile LoadFixture(const std::string& strDir, const std::string& strFileName)
{
    SoundFile f;
    // The name is the file name up to its last dot: "letter.doc" gives "letter", which VisitCorpus
    // looks for when it truncates.
    f.strName = strFileName.substr(0, strFileName.rfind('.'));
    f.bFixture = true;
    f.image.bytes = ReadFileBytes(strDir + "/" + strFileName);
    CfbReadResult read = ReadCompoundFile(f.image.bytes);
    // A fixture the reader cannot parse stops the corpus with the reader's error, since its
    // streams are what every entry of that file points at.
    if (!read.bOk)
        throw std::runtime_error(strFileName + ": " + read.strError);
    f.streams = read.streams;
    f.nDataSector = 5;   // inside the WordDocument stream of every fixture
    return f;
}

std::vector<SoundFile> LoadFixtures(const std::string& strDir)
{
    std::vector<SoundFile> files;
    for (const char* name : {"letter.doc", "report.doc", "picture.doc", "gallery.doc"})
        files.push_back(LoadFixture(strDir, name));
    return files;
}

const std::vector<HeaderDamage>& HeaderDamages()
{
    // Built once, on the first call. CorpusDamagesFor hands out pointers into this vector, which
    // stay valid because it never changes.
    static const std::vector<HeaderDamage> damages = MakeDamages();
    return damages;
}

const HeaderDamage& FindDamage(const std::string& strName)
{
    // A linear search by name; an unknown name throws std::out_of_range.
    for (const HeaderDamage& d : HeaderDamages())
        if (d.strName == strName)
            return d;
    throw std::out_of_range("no damage " + strName);
}

const char* KindName(CorpusKind kind)
{
    switch (kind) {
    case CorpusKind::Sound: return "sound";
    case CorpusKind::Damaged: return "damaged";
    // Garbage breaks out of the switch, so a value outside the three also gives "garbage".
    case CorpusKind::Garbage: break;
    }
    return "garbage";
}

std::vector<CorpusEntry> MadeUpGarbage()
{
    static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    Bytes short511 = SeededBytes(511, 511);
    // kSignature over the first 8 of 511 seeded bytes leaves the file one byte short of a 512-byte
    // header.
    std::copy(kSignature, kSignature + 8, short511.begin());
    std::string text;
    for (int i = 1; i <= 60; i++)
        text += "Line " + std::to_string(i) + " of a plain text letter, saved as .doc by mistake.\r\n";

    std::vector<CorpusEntry> files;
    auto Add = [&files](const std::string& name, Bytes bytes) {
        // Garbage entries carry no streams and no variant; the damage field holds their name.
        files.push_back(Entry("garbage-" + name + ".doc", CorpusKind::Garbage, "", name, std::move(bytes), nullptr));
    };
    Add("empty", Bytes());
    Add("short_511", short511);   // a signature, then less than a header
    Add("zeros", Bytes(65536, 0));
    Add("all_ff", Bytes(65536, 0xFF));
    Add("random", SeededBytes(65536 + 100, 65536));
    Add("png_picture", PngPicture(48, 32));
    Add("text", Bytes(text.begin(), text.end()));
    return files;
}

std::vector<CorpusEntry> Truncations(const SoundFile& doc)
{
    const Bytes& b = doc.Content();
    const size_t size = b.size();
    // For a 30720-byte file the cuts are 100, 511, 512, 1280, 15360, 30208 and 30719.
    std::vector<size_t> cuts = {100, 511, 512, 1024 + 256, size / 2, size - 512, size - 1};
    if (doc.bFixture)
        cuts = {size / 2, size - 512};
    std::vector<CorpusEntry> files;
    for (size_t cut : cuts) {
        std::string name = "truncated_at_" + std::to_string(cut);
        files.push_back(Entry("garbage-" + doc.strName + "-" + name + ".doc", CorpusKind::Garbage, doc.strName, name,
                              Bytes(b.begin(), b.begin() + (long)cut), nullptr));
    }
    return files;
}

std::vector<const HeaderDamage*> CorpusDamagesFor(const SoundFile& sound)
{
    // The large file takes only the damage its size is there for; the
    // small real documents, the writer's plainer variants and the documents
    // saved several times every damage; the others those beyond the
    // classic repair.
    const bool bLarge = sound.strName == kLarge;
    // Fixtures under 500000 bytes take every damage. A variant's own flag overrides this by name,
    // and saved documents below always take them all.
    bool bAll = sound.bFixture && sound.Content().size() < 500000;
    for (const Variant& v : kVariants)
        if (sound.strName == v.name)
            bAll = v.bAllDamages;
    std::vector<const HeaderDamage*> damages;
    // Every save of a document saved several times must hold under every damage.
    for (const SavedDocumentCase& saved : SavedDocumentCases())
        bAll = bAll || sound.strName == saved.name;
    for (const HeaderDamage& damage : HeaderDamages()) {
        if (bLarge ? damage.strName != "difat_lost" : !(bAll || damage.bBeyondClassic))
            continue;
        // The predicate runs after the name filter, so difat_lost reaches the large file only when
        // that file has a DIFAT sector.
        if (damage.applies && !damage.applies(sound))
            continue;
        damages.push_back(&damage);
    }
    return damages;
}

std::vector<SoundFile> SavedDocumentFiles()
{
    std::vector<SoundFile> files;
    for (const SavedDocumentCase& c : SavedDocumentCases()) {
        const CfbSavedFile& saved = c.File();
        SoundFile f;
        f.strName = c.name;
        f.image.bytes = saved.bytes;
        f.streams = saved.Latest().streams;
        const std::vector<uint32_t>& text = saved.Latest().streamSectors.at("WordDocument");
        // The bytes hold every save, but the streams and the data sector, the sixth of
        // WordDocument, come from the latest one.
        f.nDataSector = text.at(5);
        // Cases without a stamp count as saves made in no known order.
        f.bUnorderedSaves = !c.bStamped;
        files.push_back(std::move(f));
    }
    return files;
}

void VisitCorpus(const CorpusOptions& options, const std::function<void(const CorpusEntry&)>& visit)
{
    // Writer variants come first, then fixtures when a directory is given, then saved documents
    // when asked for; the entries follow this order.
    std::vector<SoundFile> sound = WriterVariants(options);
    if (!options.strFixtureDir.empty()) {
        for (SoundFile& f : LoadFixtures(options.strFixtureDir))
            sound.push_back(std::move(f));
    }
    if (options.bSaved) {
        for (SoundFile& f : SavedDocumentFiles())
            sound.push_back(std::move(f));
    }

    for (const SoundFile& f : sound) {
        // The sound entry comes before its damaged copies. pStreams points into this local vector,
        // so a visitor must copy whatever it keeps past VisitCorpus.
        CorpusEntry e = Entry("sound-" + f.strName + ".doc", CorpusKind::Sound, f.strName, "", f.Content(), &f.streams);
        e.bUnorderedSaves = f.bUnorderedSaves;
        visit(e);
        for (const HeaderDamage* damage : CorpusDamagesFor(f)) {
            // Each damage starts from a fresh copy, so damages never add up across entries.
            Bytes damaged = f.Content();
            damage->apply(damaged, f);
            if (damaged == f.Content())
                continue;   // nothing to damage there (DIFAT entries already free)
            CorpusEntry e = Entry("damaged-" + f.strName + "-" + damage->strName + ".doc", CorpusKind::Damaged,
                                  f.strName, damage->strName, std::move(damaged), &f.streams);
            e.bUnorderedSaves = f.bUnorderedSaves;
            visit(e);
        }
    }

    // Garbage follows all sound and damaged entries. Truncations come last, cut only from the
    // writer's plain file and the letter fixture.
    for (const CorpusEntry& e : MadeUpGarbage())
        visit(e);
    for (const SoundFile& f : sound) {
        if (f.strName == "plain" || f.strName == "letter") {
            for (const CorpusEntry& e : Truncations(f))
                visit(e);
        }
    }
}

}  // namespace corpus
