// The recorder of FolderBrowserRecorder.h.
#include "FolderBrowserRecorder.h"

#include "CallLog.h"
#include "ImportPatch.h"

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <atomic>

namespace {

// Signatures of SHBrowseForFolderA and CoTaskMemFree, so the functions that PatchImport hands back
// can be called through them.
typedef PIDLIST_ABSOLUTE(WINAPI* BrowseFn)(LPBROWSEINFOA);
typedef void(WINAPI* FreeFn)(LPVOID);

// Null until InstallFolderBrowserRecorder has run, and the recorders call through them, so
// installing must come before any browse or free.
BrowseFn g_pRealBrowse = nullptr;
FreeFn g_pRealFree = nullptr;
CallLog<BrowseCall> g_browses;
CallLog<FreeCall> g_frees;
// One count for both logs, so that their calls can be put in order.
std::atomic<unsigned> g_nSequence{0};

// pbi must not be null, because its fields are copied before the real call. Only the presence of
// the root, the display-name buffer and the callback is recorded, not what they point to.
PIDLIST_ABSOLUTE WINAPI RecordBrowse(LPBROWSEINFOA pbi)
{
    BrowseCall call;
    call.hOwner = pbi->hwndOwner;
    call.strTitle = pbi->lpszTitle ? pbi->lpszTitle : "";
    call.bRoot = pbi->pidlRoot != nullptr;
    call.bDisplayName = pbi->pszDisplayName != nullptr;
    call.ulFlags = pbi->ulFlags;
    call.bCallback = pbi->lpfn != nullptr;
    // The sequence number is taken only after the real browser returns, so any free the caller
    // makes of this result is numbered later.
    PIDLIST_ABSOLUTE pidl = g_pRealBrowse(pbi);
    call.pResult = pidl;
    if (pidl) {
        // The buffer starts empty, so strPath stays empty when SHGetPathFromIDListA finds no
        // file-system path.
        char szPath[MAX_PATH] = {0};
        call.bHasPath = ::SHGetPathFromIDListA(pidl, szPath) != FALSE;
        call.strPath = szPath;
        SHFILEINFOA info = {};
        // With SHGFI_PIDL the first argument is the item-ID list itself, hence the cast. The shell
        // name is kept only when the call succeeds.
        if (::SHGetFileInfoA((LPCSTR)pidl, 0, &info, sizeof info, SHGFI_PIDL | SHGFI_DISPLAYNAME))
            call.strShellName = info.szDisplayName;
    }
    // Prefix increment of the atomic returns the new value, so the first recorded call gets 1.
    call.nSequence = ++g_nSequence;
    g_browses.Add(call);
    // The result is passed back unchanged, so the caller frees it as usual and RecordFree logs
    // that free.
    return pidl;
}

void WINAPI RecordFree(LPVOID p)
{
    // Every pointer is logged before the real free runs, null included.
    g_frees.Add({ p, ++g_nSequence });
    g_pRealFree(p);
}

}  // namespace

bool InstallFolderBrowserRecorder()
{
    g_pRealBrowse = PatchImport("shell32.dll", "SHBrowseForFolderA", &RecordBrowse);
    g_pRealFree = PatchImport("ole32.dll", "CoTaskMemFree", &RecordFree);
    return g_pRealBrowse && g_pRealFree;
}

std::vector<BrowseCall> TakeBrowseCalls()
{
    return g_browses.Take();
}

std::vector<FreeCall> TakeFreeCalls()
{
    return g_frees.Take();
}

// Order decides, not just the address. With a browse numbered 3 that returned p, the frees {p, 2}
// and {p, 5} give true because of 5. With {p, 2} alone the result is false, since that free
// belonged to an earlier allocation at the same address.
bool FreedAfter(const std::vector<FreeCall>& frees, const BrowseCall& call)
{
    for (const FreeCall& f : frees)
        if (f.p == call.pResult && f.nSequence > call.nSequence)
            return true;
    return false;
}
