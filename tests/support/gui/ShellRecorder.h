// Records the program's ShellExecuteA calls instead of running them, so
// tests see what Help and closing ask the shell to open without starting
// a browser. Works by patching the test program's import table
// (ImportPatch.h): the product's code calls ShellExecuteA through it.
#pragma once

#include <windows.h>
#include <string>
#include <vector>

struct ShellCall {
    HWND hWnd = nullptr;
    std::string strVerb;
    std::string strFile;
    bool bParameters = false;   // a parameters string was given
    bool bDirectory = false;    // a directory was given
    int nShowCmd = 0;
    bool bWatchedWindowAlive = false;  // the watched window existed at the call
};

// Replaces the import; false when the program imports no ShellExecuteA.
bool InstallShellRecorder();
// Calls are checked against this window's existence (e.g. the frame).
void WatchWindowForShellCalls(HWND hWnd);
// The calls recorded since the last call of TakeShellCalls.
std::vector<ShellCall> TakeShellCalls();
