// salvadoc-bench --hostile [--only SHAPE] [MiB ...]: the tool's repair on the crafted
// files of HostileShapes at each size (1, 16, 64 and 256 MiB unless
// given), beside one sequential read of the file, with the repair's peak
// memory. The repair runs in a child process of its own (this program
// again, with --repair-child), so that its peak resident size is its own
// and not the benchmark's; the files are written by another child.
//
// Goals: the repair within 5 times one read plus 0.5 s, and its peak
// memory under 64 MB plus 16 bytes per sector of the file.
//
// A child that runs past 600 s is stopped ("stopped"), and one that asks
// for more than 8 GiB of address space fails its allocation ("aborted",
// or its own report), so that a search that grows without bound ends
// without taking the machine's memory.
#include "HostileShapesBench.h"

#include "ByteSource.h"
#include "Files.h"
#include "HostileShapes.h"
#include "StructuralRebuild.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace cfbtest;

namespace {

typedef std::chrono::steady_clock Clock;

const unsigned kChildSeconds = 600;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

const char* OutcomeName(RebuildOutcome outcome)
{
    switch (outcome) {
    case RebuildOutcome::Sound: return "sound";
    case RebuildOutcome::Rebuilt: return "rebuilt";
    case RebuildOutcome::EarlierSave: return "earlier";
    case RebuildOutcome::Unconfirmed: return "unconfirmed";
    case RebuildOutcome::SavesUndecided: return "undecided";
    case RebuildOutcome::NoStructure: return "classic";
    }
    return "?";
}

// Writes the file and waits until it is on the disk: the kernel writing
// it back while a repair reads it would count in the repair's time.
bool WriteWhole(const std::string& path, const std::vector<unsigned char>& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    const bool bWritten = f && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && fflush(f) == 0 &&
                          fsync(fileno(f)) == 0;
    return f && fclose(f) == 0 && bWritten;
}

// One sequential read in 1 MiB blocks, the file already in the page cache.
double ReadSeconds(const std::string& path)
{
    std::vector<unsigned char> block(1 << 20);
    double best = 1e9;
    for (int run = 0; run < 3; run++) {
        FILE* f = fopen(path.c_str(), "rb");
        if (!f)
            return 0;
        Clock::time_point start = Clock::now();
        while (fread(block.data(), 1, block.size(), f) > 0) {
        }
        best = std::min(best, SecondsSince(start));
        fclose(f);
    }
    return best;
}

struct ChildFigures {
    bool bRan = false;
    double seconds = 0;
    long nPeakKiB = 0;
    std::string strOutcome;
};

// Writes the file in a child process: the writer's memory then never
// counts in the parent, whose resident size each repair child starts with
// (a child's peak counts what it had before its exec).
bool WriteShapeInChild(HostileShape shape, size_t nBytes, const std::string& path)
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(WriteWhole(path, HostileShapeBytes(shape, nBytes)) ? 0 : 1);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs the repair on path in a child process; its report is one line:
// seconds and outcome.
ChildFigures RepairInChild(const std::string& self, const std::string& path)
{
    ChildFigures figures;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return figures;
    const pid_t pid = fork();
    if (pid == 0) {
        const rlim_t kAddressSpace = (rlim_t)8 << 30;
        const struct rlimit space = {kAddressSpace, kAddressSpace};
        setrlimit(RLIMIT_AS, &space);
        alarm(kChildSeconds);
        dup2(pipeFds[1], 1);
        close(pipeFds[0]);
        execl(self.c_str(), self.c_str(), "--repair-child", path.c_str(), (char*)nullptr);
        _exit(127);
    }
    close(pipeFds[1]);
    char line[256] = {};
    FILE* from = fdopen(pipeFds[0], "r");
    const bool bGot = from && fgets(line, sizeof line, from);
    if (from)
        fclose(from);
    int status = 0;
    struct rusage usage = {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) < 0)
        return figures;
    char outcome[64] = {};
    figures.bRan = bGot && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                   sscanf(line, "%lf %63s", &figures.seconds, outcome) == 2;
    figures.strOutcome = figures.bRan                                              ? outcome
                         : WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM ? "stopped"
                         : WIFSIGNALED(status)                                ? "aborted"
                                                                              : "failed";
    if (!figures.bRan && WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
        figures.seconds = kChildSeconds;
    figures.nPeakKiB = usage.ru_maxrss;
    return figures;
}

}  // namespace

int RunRepairChild(const char* pszPath)
{
    CFile file;
    if (!file.Open(pszPath, CFile::modeReadWrite | CFile::shareExclusive))
        return 1;
    Clock::time_point start = Clock::now();
    const RebuildResult result = RepairByStructure(file);
    printf("%.3f %s\n", SecondsSince(start), OutcomeName(result.outcome));
    return 0;
}

int RunHostileBench(const char* pszSelf, const std::vector<uint32_t>& sizesMiB, const std::string& strOnly)
{
    const char* dir = getenv("TMPDIR");
    const std::string path = std::string(dir && *dir ? dir : "/tmp") + "/salvadoc-hostile-" +
                             std::to_string(getpid()) + ".doc";
    // read_s: one sequential read; repair_s: the tool's repair of the
    // file (the rebuild, and the classic repair where nothing fits);
    // x_read: repair over read; goal_s: 5 x read + 0.5; peak_MB: the
    // repair's peak resident memory; goal_MB: 64 + 16 bytes a sector.
    printf("%-18s %5s %8s %9s %8s %7s %8s %8s %-11s %s\n", "shape", "MiB", "read_s", "repair_s", "x_read",
           "goal_s", "peak_MB", "goal_MB", "outcome", "within");
    bool bAllWithin = true;
    for (uint32_t nMiB : sizesMiB) {
        for (const HostileShapeInfo& info : kHostileShapes) {
            if (!strOnly.empty() && strOnly != info.pszName)
                continue;
            if (!WriteShapeInChild(info.shape, (size_t)nMiB << 20, path)) {
                fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
            const double read = ReadSeconds(path);
            const ChildFigures child = RepairInChild(pszSelf, path);
            const double nSectors = (double)nMiB * 2048;
            const double goalSeconds = 5 * read + 0.5;
            const double peakMB = child.nPeakKiB / 1024.0;
            const double goalMB = 64 + 16 * nSectors / (1 << 20);
            const bool bWithin = child.bRan && child.seconds <= goalSeconds && peakMB <= goalMB;
            bAllWithin = bAllWithin && bWithin;
            printf("%-18s %5u %8.4f %9.3f %8.1f %7.2f %8.1f %8.1f %-11s %s\n", info.pszName, nMiB, read,
                   child.seconds, read > 0 ? child.seconds / read : 0, goalSeconds, peakMB, goalMB,
                   child.strOutcome.c_str(), bWithin ? "yes" : "NO");
            fflush(stdout);
        }
    }
    remove(path.c_str());
    return bAllWithin ? 0 : 3;
}
