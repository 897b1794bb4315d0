// The save job: the worker-thread routine that puts every repaired copy of
// the save queue into the save folder under its output name.
#pragma once

#include "AfxTypes.h"

// The thread function; pParam is a JobParams the job owns and deletes.
// Reports every item to pView's window with WM_SAVE_PROGRESS; exit code 1.
UINT SaveThreadProc(LPVOID pParam);
