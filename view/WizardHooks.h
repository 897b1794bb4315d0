// The one place a test program may change how the wizard behaves: it sets
// these before it creates the main window and puts them back after. The
// program itself never writes them.
#pragma once

#include "WinLib.h"

class CFile;

typedef CWinThread* (*BeginThreadFn)(AFX_THREADPROC, LPVOID, int, UINT, DWORD, LPSECURITY_ATTRIBUTES);

struct WizardHooks {
    // The settings' key under HKEY_CURRENT_USER, read by the view's
    // constructor. Tests use a key of their own, so that they never touch
    // a user's settings, nor each other's.
    LPCTSTR lpszSettingsKey;
    // Entering stage 1 or 3 starts the repair or save job. Tests of the
    // stage machine clear it to look at those stages without a job.
    BOOL bStartJobs;
    // How the view starts a job's thread. Tests put a starter here that
    // fails, to see the view come out of stage 1 or 3.
    BeginThreadFn pfnBeginThread;
    // The repair the repair job applies to each open copy, handed to it in
    // its JobParams. No ordinary file makes the engine's seeks, reads and
    // writes fail once the copy is open, so tests put a step here whose
    // file operations fail.
    void (*pfnRepairCopy)(CFile& copy);

    WizardHooks();
};

extern WizardHooks g_wizardHooks;
