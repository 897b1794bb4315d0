// salvadoc-bench: how long one header repair takes on a 64 MiB file,
// beside one sequential pass of 512-byte reads over the same file.
//
// Two files, both made by the test suite's compound-file writer (one
// large stream, 1024 FAT sectors: 109 listed in the header, the rest in
// DIFAT sectors) with DIFAT entry 0 out of range so that the refill runs:
//   found:  the FAT is intact; the refill finds the FAT's first sector past
//           sector 128 and ends there.
//   lost:   the FAT and DIFAT sectors are wiped as well and the directory
//           location is lost: every ordinal scan of the refill (entries 0
//           to 108) runs to the end of the file and finds nothing; with the
//           count, the mini FAT and the directory scans, 112 passes.
//
// Usage: salvadoc-bench [MiB]   (default 64; the file goes to TMPDIR or /tmp)
#include "CfbWriter.h"
#include "CompoundFile.h"
#include "Files.h"
#include "HeaderRepair.h"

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

// The reference: what one scan costs, sectors 0 to n - 1 from offset 512.
double TimeOnePass(const std::string& path)
{
    CFile file;
    OpenFile(file, path);
    unsigned char buffer[512];
    Clock::time_point start = Clock::now();
    file.Seek(512, CFile::begin);
    int n = (int)(file.GetLength() / 512);
    for (int s = 0; s < n; s++)
        file.Read(buffer, sizeof buffer);
    return MillisecondsSince(start);
}

// Counts the reads the repair makes, to show how many passes it ran.
class CCountingFile : public CFile {
public:
    UINT Read(void* lpBuf, UINT nCount) override
    {
        m_nReads++;
        return CFile::Read(lpBuf, nCount);
    }
    long long m_nReads = 0;
};

double TimeRepair(const std::string& path, long long& nReads)
{
    CCountingFile file;
    OpenFile(file, path);
    Clock::time_point start = Clock::now();
    RepairCompoundHeader(file);
    double ms = MillisecondsSince(start);
    nReads = file.m_nReads;
    return ms;
}

void Run(const char* name, const std::string& path, const std::vector<unsigned char>& bytes)
{
    WriteFile(path, bytes);
    TimeOnePass(path);   // warm the cache
    double pass = TimeOnePass(path);
    long long nReads = 0;
    double repair = TimeRepair(path, nReads);
    printf("%-6s %10zu %10.1f %10.1f %7.1f %10lld %7.1f\n", name, bytes.size(), pass, repair,
           repair / pass, nReads, (double)nReads / (double)(bytes.size() / 512));
    fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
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
    // passes: the repair's 512-byte reads over the reads of one pass.
    printf("%-6s %10s %10s %10s %7s %10s %7s\n", "case", "bytes", "pass_ms", "repair_ms", "ratio",
           "reads", "passes");

    std::vector<unsigned char> found = img.bytes;
    SetLE32(&found[OFS_DIFAT], 0xFFFFFFF0u);
    Run("found", path, found);
    found.clear();
    found.shrink_to_fit();

    std::vector<unsigned char> lost = img.bytes;
    SetLE32(&lost[OFS_DIFAT], 0xFFFFFFF0u);
    SetLE32(&lost[OFS_FIRST_DIR_SECTOR], ENDOFCHAIN);
    for (uint32_t s : img.fatSectors)
        memset(&lost[((size_t)s + 1) * 512], 0, 512);
    for (uint32_t s : img.difatSectors)
        memset(&lost[((size_t)s + 1) * 512], 0, 512);
    Run("lost", path, lost);

    remove(path.c_str());
    return 0;
}
