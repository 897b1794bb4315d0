// Fuzz target: the strict reader (CheckCompoundFile) and the structural
// rebuild (RebuildHeaderFromStructure) over bytes in memory; the input is
// the file. Beyond what the sanitizers and libFuzzer's limits catch (a
// read outside the bytes, a loop without end, time or memory out of
// proportion to the file), two promises are held:
//  - a header handed to the reader stands in for the file's first 512
//    bytes: handed the file's own, it says what it says of the file;
//  - a header the rebuild calls found is one the reader opens once it is
//    written over the file's first 512 bytes, as the tool writes it;
//  - a file it calls sound keeps its own header, and is one the reader
//    opens as it is.
// And a rebuild that finds nothing says why: the tool prints the reason.
// Then the salvage of the same bytes, with the file's own header and the
// rebuilt one: the new file it writes is one the reader opens, holding
// every stream it says it kept.
#include "CompoundFile.h"
#include "CompoundReader.h"
#include "FuzzCheck.h"
#include "MemFile.h"
#include "Salvage.h"
#include "StructuralRebuild.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

bool SameVerdict(const CompoundVerdict& a, const CompoundVerdict& b)
{
    if (a.bOpens != b.bOpens || a.strProblem != b.strProblem || a.streams.size() != b.streams.size())
        return false;
    for (size_t i = 0; i < a.streams.size(); i++) {
        const CompoundStream& x = a.streams[i];
        const CompoundStream& y = b.streams[i];
        if (x.strPath != y.strPath || x.nSize != y.nSize || x.bMini != y.bMini)
            return false;
    }
    return true;
}

void CheckSalvage(CMemoryByteSource& source, const std::vector<const unsigned char*>& headers)
{
    cfb::CSalvage salvage(source, headers);
    if (!salvage.Found()) {
        FuzzRequire(!salvage.Result().strWhyNot.empty(), "the salvage found nothing and gave no reason");
        return;
    }
    CMemFile out;
    salvage.Write(out);
    CMemoryByteSource written(out.Bytes().data(), out.Bytes().size());
    const CompoundVerdict verdict = CheckCompoundFile(written);
    FuzzRequire(verdict.bOpens, "the salvage wrote a file the reader refuses: %s", verdict.strProblem.c_str());
    size_t nKept = 0;
    for (const cfb::SalvagedStream& s : salvage.Result().streams)
        nKept += s.fate != cfb::StreamFate::Lost;
    FuzzRequire(verdict.streams.size() == nKept, "the salvage kept %zu streams but wrote %zu", nKept,
                verdict.streams.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMemoryByteSource source(data, size);
    const CompoundVerdict verdict = CheckCompoundFile(source);
    if (size >= (size_t)cfb::HEADER_SIZE) {
        const CompoundVerdict given = CheckCompoundFile(source, data);
        FuzzRequire(SameVerdict(verdict, given),
                    "the reader's verdict with the file's own header given (%s: \"%s\") differs from the "
                    "file's (%s: \"%s\")",
                    given.bOpens ? "opens" : "does not open", given.strProblem.c_str(),
                    verdict.bOpens ? "opens" : "does not open", verdict.strProblem.c_str());
    }

    const RebuildResult rebuilt = RebuildHeaderFromStructure(source);
    if (!rebuilt.bFound) {
        FuzzRequire(!rebuilt.strWhyNot.empty(), "the rebuild found nothing and gave no reason");
        CheckSalvage(source, {});
        return 0;
    }
    CheckSalvage(source, {data, rebuilt.header});
    FuzzRequire(size > (size_t)cfb::HEADER_SIZE, "the rebuild found a header for a file of %zu bytes", size);
    if (rebuilt.outcome == RebuildOutcome::Sound)
        FuzzRequire(verdict.bOpens && memcmp(rebuilt.header, data, cfb::HEADER_SIZE) == 0,
                    "the rebuild called a file sound that the reader refuses, or changed its header");
    std::vector<unsigned char> repaired(data, data + size);
    memcpy(repaired.data(), rebuilt.header, cfb::HEADER_SIZE);
    CMemoryByteSource repairedSource(repaired.data(), repaired.size());
    const CompoundVerdict after = CheckCompoundFile(repairedSource);
    FuzzRequire(after.bOpens, "the rebuilt header, written over the file's, does not open: %s",
                after.strProblem.c_str());
    return 0;
}
