// Records what the Setting dialog's Browse asks of the shell, while the
// real folder browser still runs: each SHBrowseForFolderA call with its
// BROWSEINFOA and its result, and every pointer given to CoTaskMemFree,
// so a test sees that each item-ID list the browser returned was freed.
// Patches the test program's imports (ImportPatch.h).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct BrowseCall {
    HWND hOwner = nullptr;
    std::string strTitle;
    bool bRoot = false;             // a root other than the desktop
    bool bDisplayName = false;      // a display-name buffer was given
    UINT ulFlags = 0;
    bool bCallback = false;         // a notification function was given
    void* pResult = nullptr;        // the item-ID list returned, null when cancelled
    bool bHasPath = false;          // the result has a file-system path
    std::string strPath;
    std::string strShellName;       // the shell's name for the result
    unsigned nSequence = 0;         // order among the recorded calls
};

struct FreeCall {
    void* p = nullptr;
    unsigned nSequence = 0;
};

// Replaces both imports; false when either is not imported.
bool InstallFolderBrowserRecorder();
// The calls recorded since the last take.
std::vector<BrowseCall> TakeBrowseCalls();
std::vector<FreeCall> TakeFreeCalls();
// True when p was given to CoTaskMemFree after the call that returned it
// (the pointer may be reused by later allocations, so order counts).
bool FreedAfter(const std::vector<FreeCall>& frees, const BrowseCall& call);
