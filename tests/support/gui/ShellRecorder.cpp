// The ShellExecuteA recorder of ShellRecorder.h.
#include "ShellRecorder.h"

#include "CallLog.h"
#include "ImportPatch.h"

#include <atomic>

namespace {

CallLog<ShellCall> g_calls;
// Read once per call into a local, so the null check and IsWindow see the same handle.
std::atomic<HWND> g_hWatched{nullptr};

// The real ShellExecuteA is never called, so nothing opens. For the parameters and directory only
// their presence is kept.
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
    const HWND hWatched = g_hWatched;
    // With no watched window set, this is always false.
    call.bWatchedWindowAlive = hWatched && IsWindow(hWatched);
    g_calls.Add(call);
    return (HINSTANCE)(INT_PTR)42;  // > 32: success
}

}  // namespace

bool InstallShellRecorder()
{
    // The previous import returned by PatchImport is dropped, so after this no call reaches the
    // shell.
    return PatchImport("shell32.dll", "ShellExecuteA", &RecordShellExecuteA) != nullptr;
}

void WatchWindowForShellCalls(HWND hWnd)
{
    // Applies to calls recorded from now on. Null stops the watch.
    g_hWatched = hWnd;
}

std::vector<ShellCall> TakeShellCalls()
{
    return g_calls.Take();
}
