// salvadoc-wizard-outcomes: what the Windows program's repair job brings
// back of damaged documents, before and after it made the tool's repair of
// a copy that does not open, by the Status each copy gets.
//
//   before: the classic repair alone. Every copy was called "Repaired";
//           the strict reader tells the ones that open from the others.
//   after:  the job's steps as they are now, on the same copy: the classic
//           repair, then RecoverUnreadableCopy (batch/CopyRecovery.h).
//
// Usage: salvadoc-wizard-outcomes [--as-they-are FILE...] [--header-damages DOC...]
//   --as-they-are    each FILE as it is (real damaged files)
//   --header-damages each DOC, a sound document, under every header damage
//                    of the tests' table (tests/support/DamageCorpus.h); a
//                    copy called Repaired is also read back by the tests'
//                    reader, and counted wrong unless every stream of the
//                    document is there, equal to the original
// The copies are made in TMPDIR (or /tmp) and removed.
#include "BatchProtocol.h"
#include "CfbReader.h"
#include "ClassicRepair.h"
#include "CompoundReader.h"
#include "CopyRecovery.h"
#include "DamageCorpus.h"
#include "Files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;

// The Status a copy gets, in the order of the table's columns.
enum Outcome { REPAIRED, PARTLY_REPAIRED, NOT_READABLE, FAILED, OUTCOMES };

struct Tally {
    int nFiles = 0;
    int before[OUTCOMES] = {};
    int after[OUTCOMES] = {};
    int nWrong = 0;   // called Repaired after, without the original's streams
};

Outcome OutcomeOf(int nCode)
{
    switch (nCode) {
    case PROGRESS_OK: return REPAIRED;
    case PROGRESS_PARTLY_REPAIRED: return PARTLY_REPAIRED;
    case PROGRESS_NOT_READABLE: return NOT_READABLE;
    default: return FAILED;
    }
}

std::string TempFolder()
{
    const char* dir = getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/salvadoc-wizard-outcomes-" + std::to_string(getpid());
}

bool WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
    return (bool)out;
}

Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// One document through the job's steps, counted before and after; with
// pOriginal, a copy called Repaired must hold its streams.
void Measure(const Bytes& bytes, const std::string& folder, Tally& tally, const corpus::StreamMap* pOriginal = nullptr)
{
    const std::string source = folder + "/source.doc";
    const std::string copyPath = folder + "/copy.doc";
    tally.nFiles++;
    CFile copy;
    if (!WriteFile(source, bytes) || !WriteFile(copyPath, bytes) || !copy.Open(copyPath.c_str(), CFile::modeReadWrite)) {
        tally.before[FAILED]++;
        tally.after[FAILED]++;
        return;
    }
    // A failed read or write, or memory, fails the item in the job.
    Outcome before = FAILED, after = FAILED;
    try {
        RepairCompoundHeader(copy);
        before = CheckCompoundFile(copy).bOpens ? REPAIRED : NOT_READABLE;
        after = OutcomeOf(RecoverUnreadableCopy(copy, source.c_str(), RepairCompoundHeader));
    } catch (const CFileException&) {
    } catch (const std::bad_alloc&) {
    }
    copy.Close();
    tally.before[before]++;
    tally.after[after]++;
    if (after == REPAIRED && pOriginal && ReadCompoundFile(ReadFile(copyPath)).streams != *pOriginal)
        tally.nWrong++;
}

void PrintRow(const char* pszGroup, const Tally& t)
{
    printf("%-34s %6d |", pszGroup, t.nFiles);
    for (int o : {REPAIRED, NOT_READABLE, FAILED})
        printf(" %8d", t.before[o]);
    printf(" |");
    for (int o = 0; o < OUTCOMES; o++)
        printf(" %8d", t.after[o]);
    printf(" %8d\n", t.nWrong);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> asTheyAre, sound;
    std::vector<std::string>* pGroup = nullptr;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--as-they-are"))
            pGroup = &asTheyAre;
        else if (!strcmp(argv[i], "--header-damages"))
            pGroup = &sound;
        else if (pGroup)
            pGroup->push_back(argv[i]);
        else {
            fprintf(stderr, "usage: salvadoc-wizard-outcomes [--as-they-are FILE...] [--header-damages DOC...]\n");
            return 2;
        }
    }
    const std::string folder = TempFolder();
    if (mkdir(folder.c_str(), 0700) != 0) {
        perror(folder.c_str());
        return 1;
    }

    Tally real, damaged;
    for (const std::string& path : asTheyAre)
        Measure(ReadFile(path), folder, real);
    int nDocuments = 0;
    for (const std::string& path : sound) {
        const size_t nSlash = path.rfind('/');
        corpus::SoundFile doc;
        try {
            doc = corpus::LoadFixture(nSlash == std::string::npos ? "." : path.substr(0, nSlash),
                                      nSlash == std::string::npos ? path : path.substr(nSlash + 1));
        } catch (const std::exception& e) {
            fprintf(stderr, "skipped: %s\n", e.what());
            continue;
        }
        nDocuments++;
        for (const corpus::HeaderDamage& damage : corpus::HeaderDamages()) {
            if (damage.applies && !damage.applies(doc))
                continue;
            Bytes bytes = doc.Content();
            damage.apply(bytes, doc);
            Measure(bytes, folder, damaged, &doc.streams);
        }
    }
    unlink((folder + "/source.doc").c_str());
    unlink((folder + "/copy.doc").c_str());
    rmdir(folder.c_str());

    printf("%-34s %6s | %-26s | %s\n", "", "", "before: classic repair only", "after: and the tool's repair");
    printf("%-34s %6s | %8s %8s %8s | %8s %8s %8s %8s %8s\n", "documents", "files", "opens", "not", "failed",
           "Repaired", "Partly", "Not", "Failed", "wrong");
    printf("%-34s %6s | %8s %8s %8s | %8s %8s %8s %8s\n", "", "", "", "readable", "", "", "repaired", "readable", "");
    if (real.nFiles)
        PrintRow("real damaged files, as they are", real);
    if (damaged.nFiles) {
        const std::string label = std::to_string(nDocuments) + " documents, header damages";
        PrintRow(label.c_str(), damaged);
    }
    return 0;
}
