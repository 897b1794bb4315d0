// The window test program's application, settings key and capture folder.
#include "TestApp.h"

#include "MessagePump.h"
#include "WizardHooks.h"

// Global application object for the tests; TestAppIdle hands it the message pump's idle work.
CRepairApp g_testApp;

namespace {

BOOL TestAppIdle(LONG lCount)
{
    return g_testApp.OnIdle(lCount);
}

}  // namespace

const char* TestSettingsKey()
{
    // Built once; the process id keeps test programs running at the same time in separate keys,
    // and the static string keeps the returned pointer valid.
    static const std::string s_strKey = "Software\\Kelvaro\\Salvadoc tests\\" + std::to_string(GetCurrentProcessId());
    return s_strKey.c_str();
}

void ResetWizardHooks()
{
    g_wizardHooks = WizardHooks();
    g_wizardHooks.lpszSettingsKey = TestSettingsKey();
}

void InitTestApp()
{
    // Repeat calls, from one test after another, do nothing.
    static bool s_bInit = false;
    if (!s_bInit) {
        ResetWizardHooks();
        static char szEmpty[] = "";
        AfxWinInit(GetModuleHandleA(nullptr), nullptr, szEmpty, SW_SHOWNORMAL);
        SetIdleWork(TestAppIdle);
        s_bInit = true;
    }
}

std::string CaptureFolder()
{
    const std::string strFolder = SALVADOC_CAPTURE_DIR;
    CreateDirectoryA(strFolder.c_str(), nullptr);
    return strFolder;
}
