// The recorder of FolderBrowserRecorder.h.
#include "FolderBrowserRecorder.h"

#include "ImportPatch.h"

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <mutex>

namespace {

typedef PIDLIST_ABSOLUTE(WINAPI* BrowseFn)(LPBROWSEINFOA);
typedef void(WINAPI* FreeFn)(LPVOID);

BrowseFn g_pRealBrowse = nullptr;
FreeFn g_pRealFree = nullptr;
std::mutex g_mutex;
std::vector<BrowseCall> g_browses;
std::vector<FreeCall> g_frees;
unsigned g_nSequence = 0;

PIDLIST_ABSOLUTE WINAPI RecordBrowse(LPBROWSEINFOA pbi)
{
    BrowseCall call;
    call.hOwner = pbi->hwndOwner;
    call.strTitle = pbi->lpszTitle ? pbi->lpszTitle : "";
    call.bRoot = pbi->pidlRoot != nullptr;
    call.bDisplayName = pbi->pszDisplayName != nullptr;
    call.ulFlags = pbi->ulFlags;
    call.bCallback = pbi->lpfn != nullptr;
    PIDLIST_ABSOLUTE pidl = g_pRealBrowse(pbi);
    call.pResult = pidl;
    if (pidl) {
        char szPath[MAX_PATH] = {0};
        call.bHasPath = ::SHGetPathFromIDListA(pidl, szPath) != FALSE;
        call.strPath = szPath;
        SHFILEINFOA info = {};
        if (::SHGetFileInfoA((LPCSTR)pidl, 0, &info, sizeof info, SHGFI_PIDL | SHGFI_DISPLAYNAME))
            call.strShellName = info.szDisplayName;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    call.nSequence = ++g_nSequence;
    g_browses.push_back(call);
    return pidl;
}

void WINAPI RecordFree(LPVOID p)
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_frees.push_back({ p, ++g_nSequence });
    }
    g_pRealFree(p);
}

}  // namespace

bool InstallFolderBrowserRecorder()
{
    g_pRealBrowse = reinterpret_cast<BrowseFn>(
        PatchImport("shell32.dll", "SHBrowseForFolderA", reinterpret_cast<void*>(&RecordBrowse)));
    g_pRealFree = reinterpret_cast<FreeFn>(
        PatchImport("ole32.dll", "CoTaskMemFree", reinterpret_cast<void*>(&RecordFree)));
    return g_pRealBrowse && g_pRealFree;
}

std::vector<BrowseCall> TakeBrowseCalls()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<BrowseCall> calls;
    calls.swap(g_browses);
    return calls;
}

std::vector<FreeCall> TakeFreeCalls()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<FreeCall> calls;
    calls.swap(g_frees);
    return calls;
}

bool FreedAfter(const std::vector<FreeCall>& frees, const BrowseCall& call)
{
    for (const FreeCall& f : frees)
        if (f.p == call.pResult && f.nSequence > call.nSequence)
            return true;
    return false;
}
