// The repair job: the worker-thread routine that copies every file of the
// repair queue into the temporary folder and repairs the copy: the classic
// repair of its header, and where that copy does not open, the repair the
// command-line tool makes of the file (CopyRecovery.h).
#pragma once

#include "AfxTypes.h"

class CFile;

// The thread function; pParam is a JobParams the job owns and deletes.
// Reports every item to pView's window with WM_REPAIR_PROGRESS; exit code 1.
UINT RepairThreadProc(LPVOID pParam);
