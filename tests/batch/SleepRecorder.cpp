// The Sleep recorder of SleepRecorder.h.
#include "SleepRecorder.h"

#include "CallLog.h"
#include "ImportPatch.h"

#include <atomic>

namespace {

typedef void(WINAPI* SleepFn)(DWORD);

// Other threads (the dialog robot's) sleep through the patched import as
// soon as it is in place, so the real function is known before patching.
std::atomic<SleepFn> g_pfnRealSleep{nullptr};
std::atomic<DWORD> g_dwWatched{0};
CallLog<DWORD> g_sleeps;

void WINAPI RecordSleep(DWORD dwMilliseconds)
{
    if (g_dwWatched != 0 && ::GetCurrentThreadId() == g_dwWatched)
        g_sleeps.Add(dwMilliseconds);
    g_pfnRealSleep.load()(dwMilliseconds);
}

}  // namespace

bool InstallSleepRecorder()
{
    if (!g_pfnRealSleep)
        g_pfnRealSleep = reinterpret_cast<SleepFn>(
            reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "Sleep")));
    const SleepFn pfnReal = PatchImport("kernel32.dll", "Sleep", &RecordSleep);
    if (!pfnReal)
        return false;
    g_pfnRealSleep = pfnReal;
    return true;
}

void WatchThreadForSleeps(DWORD dwThreadId)
{
    // The job's thread is watched while it is suspended, before it can
    // sleep: nothing of it is dropped with what was recorded before.
    g_dwWatched = dwThreadId;
    g_sleeps.Take();
}

std::vector<DWORD> TakeSleeps()
{
    return g_sleeps.Take();
}
