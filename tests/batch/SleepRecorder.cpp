// The Sleep recorder of SleepRecorder.h.
#include "SleepRecorder.h"

#include "ImportPatch.h"

#include <atomic>
#include <mutex>

namespace {

typedef void(WINAPI* SleepFn)(DWORD);

// Other threads (the dialog robot's) sleep through the patched import as
// soon as it is in place, so the real function is known before patching.
std::atomic<SleepFn> g_pfnRealSleep{nullptr};
std::atomic<DWORD> g_dwWatched{0};
std::mutex g_mutex;
std::vector<DWORD> g_sleeps;

void WINAPI RecordSleep(DWORD dwMilliseconds)
{
    if (g_dwWatched != 0 && ::GetCurrentThreadId() == g_dwWatched) {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_sleeps.push_back(dwMilliseconds);
    }
    g_pfnRealSleep.load()(dwMilliseconds);
}

}  // namespace

bool InstallSleepRecorder()
{
    if (!g_pfnRealSleep)
        g_pfnRealSleep = reinterpret_cast<SleepFn>(
            reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "Sleep")));
    void* pReal = PatchImport("kernel32.dll", "Sleep", reinterpret_cast<void*>(&RecordSleep));
    if (!pReal)
        return false;
    g_pfnRealSleep = reinterpret_cast<SleepFn>(pReal);
    return true;
}

void WatchThreadForSleeps(DWORD dwThreadId)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_dwWatched = dwThreadId;
    g_sleeps.clear();
}

std::vector<DWORD> TakeSleeps()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<DWORD> sleeps;
    sleeps.swap(g_sleeps);
    return sleeps;
}
