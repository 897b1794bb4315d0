// The shared pieces of the window tests.
#include "GuiTestSupport.h"

CRepairApp g_testApp;

void PumpMessages(DWORD dwMs)
{
    // The condition never holds, so this always pumps for the full dwMs.
    PumpUntil([] { return false; }, dwMs);
}

bool PumpUntil(const std::function<bool()>& done, DWORD dwTimeoutMs)
{
    const DWORD dwStart = GetTickCount();
    LONG lIdle = 0;
    // done() is checked before the clock. A timeout of 0 therefore still returns true when the
    // condition already holds.
    for (;;) {
        if (done())
            return true;
        // Unsigned subtraction stays correct when GetTickCount wraps around.
        if (GetTickCount() - dwStart >= dwTimeoutMs)
            return false;
        MSG msg;
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                continue;  // the closed main window's loop end: not ours
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            // The idle count restarts at 0 after every message, so OnIdle sees a fresh idle period
            // each time the queue empties.
            lIdle = 0;
        } else {
            // OnIdle returns false when it has no more idle work. The loop then waits up to 10 ms
            // for input instead of spinning, so the timeout is checked at least that often.
            if (!g_testApp.OnIdle(lIdle++))
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }
}

int AddRow(CListCtrl& list, const char* pszName, const char* pszPath, bool bTicked, const char* pszColumn3)
{
    const int nItem = list.InsertItem(list.GetItemCount(), "");
    list.SetItemText(nItem, 0, pszName);
    list.SetItemText(nItem, 1, pszPath);
    // Column 2 gets the same fixed text in every row. Column 3 is left untouched when pszColumn3
    // is null.
    list.SetItemText(nItem, 2, "1536  bytes");
    if (pszColumn3)
        list.SetItemText(nItem, 3, pszColumn3);
    list.SetCheck(nItem, bTicked ? TRUE : FALSE);
    return nItem;
}

std::vector<bool> Ticks(CListCtrl& list)
{
    std::vector<bool> ticks;
    for (int i = 0; i < list.GetItemCount(); i++)
        ticks.push_back(list.GetCheck(i) != FALSE);
    return ticks;
}

std::vector<std::string> Column(CListCtrl& list, int nColumn)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list.GetItemCount(); i++)
        texts.push_back((const char*)list.GetItemText(i, nColumn));
    return texts;
}

std::string CaptureFolder()
{
    const std::string strFolder = SALVADOC_CAPTURE_DIR;
    // The result is ignored, so an existing folder is simply reused. Missing parent folders are
    // not created.
    CreateDirectoryA(strFolder.c_str(), nullptr);
    return strFolder;
}

const char* TestSettingsKey()
{
    // The process id keeps test programs that run at the same time apart. The static string is
    // built on the first call, so the returned pointer stays valid for the whole process.
    static const std::string s_strKey = "Software\\Kelvaro\\Salvadoc tests\\" + std::to_string(GetCurrentProcessId());
    return s_strKey.c_str();
}

void ResetWizardHooks()
{
    // Starting from default hooks undoes anything a test changed, such as bStartJobs.
    g_wizardHooks = WizardHooks();
    g_wizardHooks.lpszSettingsKey = TestSettingsKey();
}

void InitTestApp()
{
    static bool s_bInit = false;
    if (!s_bInit) {
        ResetWizardHooks();
        // A writable empty buffer, because AfxWinInit takes a non-const command line.
        static char szEmpty[] = "";
        AfxWinInit(GetModuleHandleA(nullptr), nullptr, szEmpty, SW_SHOWNORMAL);
        s_bInit = true;
    }
}

CMainFrame* StartMainWindow()
{
    InitTestApp();
    // This is set after InitTestApp and before InitInstance, so the view sees it when it is
    // created. CloseMainWindow's reset puts it back.
    g_wizardHooks.bStartJobs = FALSE;
    EXPECT_TRUE(g_testApp.InitInstance());
    // dynamic_cast yields null when the main window is not a CMainFrame. The EXPECT then fails and
    // null is returned.
    CMainFrame* pFrame = dynamic_cast<CMainFrame*>(g_testApp.m_pMainWnd);
    EXPECT_NE(pFrame, nullptr);
    if (!pFrame)
        return nullptr;
    pFrame->SetWindowPos(nullptr, 20, 20, 1000, 760, SWP_NOZORDER);
    PumpMessages(50);
    return pFrame;
}

void CloseMainWindow(HWND hFrame)
{
    // The IsWindow check lets this run after a test has already closed the window, or with a null
    // handle from a failed SetUp.
    if (hFrame && IsWindow(hFrame))
        DestroyWindow(hFrame);   // the frame deletes itself
    PumpMessages(20);
    ResetWizardHooks();
}

void MainWindowTest::SetUp()
{
    m_pFrame = StartMainWindow();
    ASSERT_NE(m_pFrame, nullptr);
    m_hFrame = m_pFrame->m_hWnd;
}

void MainWindowTest::TearDown()
{
    CloseMainWindow(m_hFrame);
    m_pFrame = nullptr;
}

void MainWindowTest::SendCommand(UINT nID)
{
    // Sent, not posted: it returns only once the frame has handled the command, so a modal dialog
    // it opens blocks here until it is answered.
    SendMessageA(m_hFrame, WM_COMMAND, MAKEWPARAM(nID, 0), 0);
}

CSize MainWindowTest::FrameClientSize() const
{
    RECT rc;
    GetClientRect(m_hFrame, &rc);
    return CSize(rc.right, rc.bottom);
}

void MainWindowTest::RestartMainWindow(const std::function<void()>& between)
{
    CloseMainWindow(m_hFrame);
    m_pFrame = nullptr;
    // Both handles are cleared first, so if the restart fails the assert returns with nulls and
    // TearDown never touches the old window.
    m_hFrame = nullptr;
    if (between)
        between();
    m_pFrame = StartMainWindow();
    ASSERT_NE(m_pFrame, nullptr);
    m_hFrame = m_pFrame->m_hWnd;
}
