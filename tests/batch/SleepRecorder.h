// Records the Sleep calls of one thread (a job's), with the milliseconds
// each asked for, and still lets every caller sleep. Counting the job's
// pauses, rather than timing the gaps between its notifications, cannot be
// thrown off by a busy machine. Works by patching the test program's
// import of kernel32!Sleep (ImportPatch.h): the job's code is linked into
// the test program and calls Sleep through it.
#pragma once

#include <windows.h>

#include <vector>

// Replaces the import; false when the program imports no Sleep. Calling it
// again is harmless.
bool InstallSleepRecorder();
// From now on records the calls of this thread alone (0: of none), and
// drops what was recorded before.
void WatchThreadForSleeps(DWORD dwThreadId);
// The watched thread's calls since the last take, in order.
std::vector<DWORD> TakeSleeps();
