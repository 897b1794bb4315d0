// salvadoc-bench: how long one header repair takes on a 64 MiB file: the
// program's one-pass repair, the literal repair (one pass over the file
// per scan, 512 bytes a read) and, as the yardstick, one sequential read
// of the file in blocks of 1 MiB. It also says whether the two repairs
// left the same bytes.
//
// Three files of the test suite's compound-file writer (one large stream,
// 1024 FAT sectors: 109 listed in the header, the rest in DIFAT sectors),
// each with DIFAT entry 0 out of range so that the refill runs:
//   found:  the FAT is intact; the refill finds the FAT's first sector past
//           sector 128 and ends there.
//   lost:   the FAT and DIFAT sectors are wiped as well and the directory
//           location is lost: every ordinal scan of the refill (entries 0
//           to 108) runs to the end of the file and finds nothing; with the
//           count, the mini FAT and the directory scans, 112 passes.
//   ff:     every sector 0xFF: every sector looks like a FAT sector and
//           matches every ordinal.
//
// Each figure is the median of several runs over a file in the page cache.
// Usage: salvadoc-bench [MiB]   (default 64; the files go to TMPDIR or /tmp)
//        salvadoc-bench --hostile [--only SHAPE] [MiB ...]   (the crafted files; see
//        HostileShapesBench.cpp)
#include "ByteSource.h"
#include "CfbWriter.h"
#include "ClassicRepair.h"
#include "CompoundFile.h"
#include "CompoundReader.h"
#include "Files.h"
#include "HostileShapesBench.h"
#include "LiteralRepair.h"
#include "StructuralRebuild.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

using namespace cfb;
using namespace cfbtest;

namespace {

typedef std::chrono::steady_clock Clock;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string TempPath()
{
    const char* dir = getenv("TMPDIR");
    std::string path = dir && *dir ? dir : "/tmp";
    return path + "/salvadoc-bench-" + std::to_string(getpid()) + ".doc";
}

// Stream sectors that make the whole file nSectors sectors long, header
// included (the FAT and DIFAT sizes follow the writer's rule).
uint32_t StreamSectorsFor(uint32_t nSectors)
{
    uint32_t total = nSectors - 1;
    uint32_t fat = (total + 127) / 128;
    uint32_t difat = fat > 109 ? (fat - 109 + 126) / 127 : 0;
    return total - fat - difat - 1;   // one directory sector
}

std::vector<unsigned char> RandomBytes(size_t count)
{
    std::vector<unsigned char> b(count);
    uint32_t x = 2463534242u;
    for (size_t i = 0; i < count; i++) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b[i] = (unsigned char)(x >> 11);
    }
    return b;
}

void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f) != 0) {
        fprintf(stderr, "cannot write %s\n", path.c_str());
        exit(1);
    }
}

void OpenFile(CFile& file, const std::string& path)
{
    if (!file.Open(path.c_str(), CFile::modeReadWrite | CFile::shareExclusive)) {
        fprintf(stderr, "cannot open %s\n", path.c_str());
        exit(1);
    }
}

const int kRuns = 5;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The yardstick: the whole file read once, front to back, 1 MiB a read.
double TimeSequentialRead(const std::string& path)
{
    CFile file;
    OpenFile(file, path);
    std::vector<unsigned char> block(1 << 20);
    Clock::time_point start = Clock::now();
    while (file.Read(block.data(), (UINT)block.size()) > 0) {
    }
    return MillisecondsSince(start);
}

// Counts the reads a repair makes, to show how many passes it ran.
class CCountingFile : public CFile {
public:
    UINT Read(void* lpBuf, UINT nCount) override
    {
        m_nReads++;
        return CFile::Read(lpBuf, nCount);
    }
    long long m_nReads = 0;
};

// One repair of a fresh copy of the bytes, in the page cache as for the
// yardstick; the file stays as the repair left it.
double TimeRepair(void (*pfnRepair)(CFile&), const std::string& path, const std::vector<unsigned char>& bytes,
                  long long& nReads)
{
    WriteFile(path, bytes);
    TimeSequentialRead(path);
    CCountingFile file;
    OpenFile(file, path);
    Clock::time_point start = Clock::now();
    pfnRepair(file);
    double ms = MillisecondsSince(start);
    nReads = file.m_nReads;
    return ms;
}

// The yardstick in the same conditions: a fresh copy, read once to bring
// it into the page cache, then timed.
double TimeReadOfFreshCopy(const std::string& path, const std::vector<unsigned char>& bytes)
{
    WriteFile(path, bytes);
    TimeSequentialRead(path);
    return TimeSequentialRead(path);
}

std::vector<unsigned char> ReadBack(const std::string& path)
{
    std::vector<unsigned char> bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    unsigned char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        bytes.insert(bytes.end(), buf, buf + n);
    fclose(f);
    return bytes;
}

// The tool's own work on a fresh copy: the structural rebuild (reading the
// file, nothing written), then the reader's verdict on the file with the
// rebuilt header in place (the classic repair's where no structure fits).
void TimeRebuildAndVerdict(const std::string& path, const std::vector<unsigned char>& bytes, double& rebuildMs,
                           double& verdictMs, bool& bFound, bool& bOpens)
{
    WriteFile(path, bytes);
    TimeSequentialRead(path);
    CFile file;
    OpenFile(file, path);
    CFileByteSource source(file);
    Clock::time_point start = Clock::now();
    const RebuildResult rebuilt = RebuildHeaderFromStructure(source);
    rebuildMs = MillisecondsSince(start);
    bFound = rebuilt.bFound;
    if (bFound) {
        file.Seek(0, CFile::begin);
        file.Write(rebuilt.header, 512);
    } else {
        RepairCompoundHeader(file);
    }
    start = Clock::now();
    bOpens = CheckCompoundFile(source).bOpens;
    verdictMs = MillisecondsSince(start);
}

void RunTool(const char* name, const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::vector<double> rebuild, verdict;
    bool bFound = false, bOpens = false;
    double read = 0;
    std::vector<double> reads;
    for (int i = 0; i < kRuns; i++) {
        double r = 0, v = 0;
        TimeRebuildAndVerdict(path, bytes, r, v, bFound, bOpens);
        rebuild.push_back(r);
        verdict.push_back(v);
        reads.push_back(TimeReadOfFreshCopy(path, bytes));
    }
    read = Median(reads);
    printf("%-6s %10zu %9.1f %10.1f %10.1f %12.2f %6s %6s\n", name, bytes.size(), read, Median(rebuild), Median(verdict),
           (Median(rebuild) + Median(verdict)) / read, bFound ? "yes" : "no", bOpens ? "yes" : "no");
    fflush(stdout);
}

void Run(const char* name, const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::vector<double> read, literal, onePass;
    long long nLiteralReads = 0, nOnePassReads = 0;
    for (int i = 0; i < kRuns; i++)
        read.push_back(TimeReadOfFreshCopy(path, bytes));
    for (int i = 0; i < 3; i++)
        literal.push_back(TimeRepair(RepairCompoundHeaderLiterally, path, bytes, nLiteralReads));
    const std::vector<unsigned char> literalBytes = ReadBack(path);
    for (int i = 0; i < kRuns; i++)
        onePass.push_back(TimeRepair(RepairCompoundHeader, path, bytes, nOnePassReads));
    const bool bSame = ReadBack(path) == literalBytes;
    const double r = Median(read), l = Median(literal), o = Median(onePass);
    printf("%-6s %10zu %9.1f %11.1f %9.1f %9.2f %9.1f %10lld %8lld %5s\n", name, bytes.size(), r, l, o, o / r,
           l / o, nLiteralReads, nOnePassReads, bSame ? "yes" : "NO");
    fflush(stdout);
}

// A file crafted to make the rebuild try FAT generations apart: every
// 128th sector a FAT sector that marks itself and holds a short chain of
// its ordinal, the first also marking eight more (all 0xFF sectors), so
// the marks outnumber the FAT the file needs. The header is zero.
std::vector<unsigned char> EveryFatAGeneration(size_t nBytes)
{
    std::vector<unsigned char> bytes(nBytes, 0);
    const uint32_t nSectors = (uint32_t)((nBytes - 512) / 512);
    auto sector = [&bytes](uint32_t s) { return &bytes[((size_t)s + 1) * 512]; };
    for (uint32_t s = 2; s < 10; s++)
        memset(sector(s), 0xFF, 512);
    for (uint32_t k = 0; k < nSectors / 128; k++) {
        unsigned char* p = sector(128 * k + 1);
        memset(p, 0xFF, 512);
        SetLE32(p + 4 * 1, FATSECT);
        for (uint32_t j = 10; j <= 20; j++)
            SetLE32(p + 4 * j, 128 * k + j + 1);
        if (k == 0)
            for (uint32_t j = 2; j < 10; j++)
                SetLE32(p + 4 * j, FATSECT);
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && strcmp(argv[1], "--repair-child") == 0)
        return RunRepairChild(argv[2]);
    if (argc >= 2 && strcmp(argv[1], "--hostile") == 0) {
        std::vector<uint32_t> sizes;
        std::string strOnly;
        for (int i = 2; i < argc; i++) {
            if (strcmp(argv[i], "--only") == 0 && i + 1 < argc)
                strOnly = argv[++i];
            else
                sizes.push_back((uint32_t)atoi(argv[i]));
        }
        if (sizes.empty())
            sizes = {1, 16, 64, 256};
        return RunHostileBench(argv[0], sizes, strOnly);
    }
    uint32_t nMiB = argc > 1 ? (uint32_t)atoi(argv[1]) : 64;
    if (nMiB < 1 || nMiB > 1024) {
        fprintf(stderr, "usage: salvadoc-bench [MiB, 1 to 1024]\n");
        return 2;
    }
    uint32_t nSectors = nMiB * 2048;
    std::vector<CfbStream> streams = {
        {"WordDocument", RandomBytes((size_t)StreamSectorsFor(nSectors) * 512)}};
    CfbImage img = WriteCompoundFile(streams);
    streams.clear();

    std::string path = TempPath();
    printf("file %s: %zu bytes, %zu FAT sectors, %zu DIFAT sectors\n", path.c_str(),
           img.bytes.size(), img.fatSectors.size(), img.difatSectors.size());
    // read_ms: one sequential read in 1 MiB blocks; onepass/read: the
    // one-pass repair over that read; speedup: the literal repair over the
    // one-pass one; same: whether both repairs left the same bytes.
    printf("%-6s %10s %9s %11s %9s %9s %9s %10s %8s %5s\n", "case", "bytes", "read_ms", "literal_ms", "onepass_ms",
           "onepass/read", "speedup", "lit_reads", "1p_reads", "same");
    std::vector<std::pair<const char*, std::vector<unsigned char>>> cases;
    cases.push_back({"found", img.bytes});
    SetLE32(&cases.back().second[OFS_DIFAT], 0xFFFFFFF0u);
    cases.push_back({"lost", cases.back().second});
    SetLE32(&cases.back().second[OFS_FIRST_DIR_SECTOR], ENDOFCHAIN);
    for (uint32_t s : img.fatSectors)
        memset(&cases.back().second[((size_t)s + 1) * 512], 0, 512);
    for (uint32_t s : img.difatSectors)
        memset(&cases.back().second[((size_t)s + 1) * 512], 0, 512);
    cases.push_back({"ff", img.bytes});
    std::fill(cases.back().second.begin() + 512, cases.back().second.end(), 0xFF);
    SetLE32(&cases.back().second[OFS_DIFAT], 0xFFFFFFF0u);
    for (const auto& c : cases)
        Run(c.first, path, c.second);

    // The tool's repair: the structural rebuild, and the verdict on its
    // result; the zeroed case loses the whole header; gens is the crafted
    // file whose every FAT sector is a generation of its own.
    cases.push_back({"zeroed", img.bytes});
    std::fill(cases.back().second.begin(), cases.back().second.begin() + 512, 0);
    cases.push_back({"gens", EveryFatAGeneration(img.bytes.size())});
    printf("\n%-6s %10s %9s %10s %10s %12s %6s %6s\n", "case", "bytes", "read_ms", "rebuild_ms", "verdict_ms",
           "(both)/read", "found", "opens");
    for (const auto& c : cases)
        RunTool(c.first, path, c.second);

    remove(path.c_str());
    return 0;
}
