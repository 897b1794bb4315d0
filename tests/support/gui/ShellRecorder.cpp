// The ShellExecuteA recorder of ShellRecorder.h.
#include "ShellRecorder.h"

#include "ImportPatch.h"

#include <mutex>

namespace {

std::mutex g_mutex;
std::vector<ShellCall> g_calls;
HWND g_hWatched = nullptr;

HINSTANCE WINAPI RecordShellExecuteA(HWND hWnd, LPCSTR lpVerb, LPCSTR lpFile, LPCSTR lpParameters,
                                     LPCSTR lpDirectory, INT nShowCmd)
{
    ShellCall call;
    call.hWnd = hWnd;
    call.strVerb = lpVerb ? lpVerb : "";
    call.strFile = lpFile ? lpFile : "";
    call.bParameters = lpParameters != nullptr;
    call.bDirectory = lpDirectory != nullptr;
    call.nShowCmd = nShowCmd;
    std::lock_guard<std::mutex> lock(g_mutex);
    call.bWatchedWindowAlive = g_hWatched && IsWindow(g_hWatched);
    g_calls.push_back(call);
    return (HINSTANCE)(INT_PTR)42;  // > 32: success
}

}  // namespace

bool InstallShellRecorder()
{
    return PatchImport("shell32.dll", "ShellExecuteA", reinterpret_cast<void*>(&RecordShellExecuteA)) != nullptr;
}

void WatchWindowForShellCalls(HWND hWnd)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_hWatched = hWnd;
}

std::vector<ShellCall> TakeShellCalls()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<ShellCall> calls;
    calls.swap(g_calls);
    return calls;
}
