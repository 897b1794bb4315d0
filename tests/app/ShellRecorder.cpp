// The import-table patch of ShellRecorder.h.
#include "ShellRecorder.h"

#include <cstring>
#include <mutex>

namespace {

// Guards g_calls and g_hWatched, since ShellExecuteA can be called on any thread while the test
// thread takes the record.
std::mutex g_mutex;
std::vector<ShellCall> g_calls;
HWND g_hWatched = nullptr;

// Takes ShellExecuteA's place: it launches nothing and records the call. A null verb or file is
// recorded as an empty string, and of the parameters and directory only whether they were given is
// kept. 42 is above 32, the range callers take for success.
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
    // Read under the lock, so WatchWindowForShellCalls cannot change the window in the middle of
    // the check.
    call.bWatchedWindowAlive = g_hWatched && IsWindow(g_hWatched);
    g_calls.push_back(call);
    return (HINSTANCE)(INT_PTR)42;  // > 32: success
}

}  // namespace

// Walks the running executable's import directory and, in each shell32.dll descriptor, steps the
// name and address thunks together, overwriting the address slot named ShellExecuteA. Only this
// module's imports change. Gives false without an import directory, and true only once a slot was
// replaced.
bool InstallShellRecorder()
{
    BYTE* pBase = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
    auto* pDos = reinterpret_cast<IMAGE_DOS_HEADER*>(pBase);
    auto* pNt = reinterpret_cast<IMAGE_NT_HEADERS*>(pBase + pDos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = pNt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress)
        return false;
    bool bPatched = false;
    for (auto* pImport = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(pBase + dir.VirtualAddress);
         pImport->Name; pImport++) {
        if (_stricmp(reinterpret_cast<const char*>(pBase + pImport->Name), "shell32.dll") != 0)
            continue;
        if (!pImport->OriginalFirstThunk)
            continue;
        auto* pName = reinterpret_cast<IMAGE_THUNK_DATA*>(pBase + pImport->OriginalFirstThunk);
        auto* pAddress = reinterpret_cast<IMAGE_THUNK_DATA*>(pBase + pImport->FirstThunk);
        for (; pName->u1.AddressOfData; pName++, pAddress++) {
            // An import by ordinal carries no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL(pName->u1.Ordinal))
                continue;
            auto* pByName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(pBase + pName->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(pByName->Name), "ShellExecuteA") != 0)
                continue;
            DWORD dwOld = 0;
            // The address table can be read-only, so it is made writable for the one write, then
            // the old protection is set again.
            VirtualProtect(&pAddress->u1.Function, sizeof(pAddress->u1.Function), PAGE_READWRITE, &dwOld);
            pAddress->u1.Function = reinterpret_cast<DWORD_PTR>(&RecordShellExecuteA);
            VirtualProtect(&pAddress->u1.Function, sizeof(pAddress->u1.Function), dwOld, &dwOld);
            bPatched = true;
        }
    }
    return bPatched;
}

// nullptr makes every later call record false for the window.
void WatchWindowForShellCalls(HWND hWnd)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_hWatched = hWnd;
}

// The swap hands over and empties the record under one lock, so each call is returned once.
std::vector<ShellCall> TakeShellCalls()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<ShellCall> calls;
    calls.swap(g_calls);
    return calls;
}
