// The corpus the repairs are measured on: sound compound files (from our
// writer, with every layout option and combinations of them, and the
// LibreOffice documents of tests/fixtures), the same files with damaged
// headers, and garbage that is no compound file at all. Everything is
// made from seeds, so every run gives the same bytes.
//
// Names are stable: tests pick variants and damages by name.
#pragma once

#include "CfbWriter.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace corpus {

typedef std::vector<unsigned char> Bytes;
typedef std::map<std::string, Bytes> StreamMap;   // stream path ("/"-joined names) to content

// A sound file: from the writer (layout and image filled in) or a fixture
// (image.bytes only).
struct SoundFile {
    std::string strName;          // "plain", "fragmented", ..., or "letter" for letter.doc
    bool bFixture = false;
    cfbtest::CfbLayout layout;
    cfbtest::CfbImage image;      // image.bytes: the file
    StreamMap streams;            // what a reader must find
    uint32_t nDataSector = 0;     // a sector inside a stream's data (sector 5 of a fixture)
    // It keeps another save's directory beside its own, and no root entry's
    // time tells which is the later: with the header lost, the repair may
    // only say that the save it brings back may not be the latest.
    bool bUnorderedSaves = false;

    const Bytes& Content() const { return image.bytes; }
    uint32_t FatSectorCount() const;
    bool HasDifatSector() const;
};

struct CorpusOptions {
    std::string strFixtureDir;                  // empty: no fixtures
    bool bLarge = true;                         // the large variant, with a DIFAT sector
    bool bSaved = true;                         // the documents saved several times in place
    size_t nLargeDocumentBytes = 7500000;       // its WordDocument stream (over 109 FAT sectors)
};

// The writer's sound variants by name, in a fixed order: plain, fat-first,
// fat-last, fragmented, fragmented-fat-too, stale-fat, stale-root,
// libreoffice-like, fat-unmarked, endofchain-past-end,
// root-name-unterminated, spare-sectors, minor-3b, many-small,
// many-small-fragmented, saved-many-times, everything, and (options.bLarge)
// large-difat.
std::vector<std::string> WriterVariantNames(const CorpusOptions& options);
// One of them; throws std::out_of_range for an unknown name.
SoundFile WriterVariant(const std::string& strName, const CorpusOptions& options = CorpusOptions());
std::vector<SoundFile> WriterVariants(const CorpusOptions& options);
// The documents saved several times into one file (SavedDocuments.h), as
// sound files: the latest save's streams.
std::vector<SoundFile> SavedDocumentFiles();
// A document of tests/fixtures, its streams read by the tests' reader;
// throws std::runtime_error when it cannot be read.
SoundFile LoadFixture(const std::string& strDir, const std::string& strFileName);
// letter, report, picture and gallery.
std::vector<SoundFile> LoadFixtures(const std::string& strDir);

// A header damage. apply changes the file's first 512 bytes (sound is the
// file before, for values that depend on it); applies says whether the
// damage means anything for that file.
struct HeaderDamage {
    std::string strName;
    std::function<void(Bytes& file, const SoundFile& sound)> apply;
    std::function<bool(const SoundFile& sound)> applies;   // empty: every file
    // What only a rebuild of the header can hope to undo; the corpus puts
    // these on every sound file but the large one, the others on a few.
    bool bBeyondClassic = false;
};

// One table, in a fixed order; the tool's tests (tests/cli) mirror it.
const std::vector<HeaderDamage>& HeaderDamages();
// The damage of that name; throws std::out_of_range when there is none.
const HeaderDamage& FindDamage(const std::string& strName);

// The damages the corpus puts on a sound file, in the table's order.
std::vector<const HeaderDamage*> CorpusDamagesFor(const SoundFile& sound);

enum class CorpusKind { Sound, Damaged, Garbage };
const char* KindName(CorpusKind kind);   // "sound", "damaged", "garbage"

struct CorpusEntry {
    std::string strFile;          // file name in the corpus folder
    CorpusKind kind = CorpusKind::Garbage;
    std::string strVariant;       // the sound file it comes from; empty for made-up garbage
    std::string strDamage;        // the damage, or for garbage what it is; empty for sound files
    Bytes bytes;
    const StreamMap* pStreams = nullptr;   // sound and damaged: the streams to expect
    bool bUnorderedSaves = false;          // its sound file's (SoundFile::bUnorderedSaves)
};

// Calls visit for every file of the corpus, one at a time, so that the
// damaged copies are never all in memory: the sound files, each followed
// by its damaged copies, then the garbage.
void VisitCorpus(const CorpusOptions& options, const std::function<void(const CorpusEntry&)>& visit);

// The garbage made up from nothing: empty, 511 bytes, zeros, 0xFF, random
// bytes, a picture, a text.
std::vector<CorpusEntry> MadeUpGarbage();
// The document cut short at several points, from inside the header to
// one byte before its end.
std::vector<CorpusEntry> Truncations(const SoundFile& doc);

}  // namespace corpus
