// The main window's start and the window tests' fixtures.
#include "MainWindowTest.h"

#include "resource.h"

CMainFrame* StartMainWindow()
{
    InitTestApp();
    g_wizardHooks.bStartJobs = FALSE;
    EXPECT_TRUE(g_testApp.InitInstance());
    // dynamic_cast yields null when the main window is not a CMainFrame. The EXPECT then records
    // the failure.
    CMainFrame* pFrame = dynamic_cast<CMainFrame*>(g_testApp.m_pMainWnd);
    EXPECT_NE(pFrame, nullptr);
    if (!pFrame)
        return nullptr;
    // After the window is sized, 50 ms of pumping lets layout and painting finish before the test
    // looks.
    pFrame->SetWindowPos(nullptr, 20, 20, 1000, 760, SWP_NOZORDER);
    PumpMessages(50);
    return pFrame;
}

void CloseMainWindow(HWND hFrame)
{
    if (hFrame && IsWindow(hFrame))
        DestroyWindow(hFrame);   // the frame deletes itself
    PumpMessages(20);
    ResetWizardHooks();
}

size_t GiveSettingsCommandAgain(HWND hFrame, HWND hOpen)
{
    // A second dialog would keep the window's thread in its own modal loop
    // until it closes: the wait for the command is bounded.
    DWORD_PTR dwResult = 0;
    ::SendMessageTimeoutA(hFrame, WM_COMMAND, MAKEWPARAM(ID_TOOL_SETTINGS, 0), 0, SMTO_NORMAL, 3000, &dwResult);
    size_t nOpen = 0;
    // hOpen counts too, so a return of 1 means no second dialog opened.
    for (HWND hDlg : robot::ProcessDialogs()) {
        if (robot::WindowText(hDlg) != "Setting")
            continue;
        nOpen++;
        if (hDlg == hOpen)
            continue;
        ::PostMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);
        for (int i = 0; i < 250 && ::IsWindow(hDlg); i++)
            ::Sleep(20);
    }
    return nOpen;
}

void FrameOnlyTest::SetUp()
{
    m_pFrame = StartMainWindow();
    ASSERT_NE(m_pFrame, nullptr);
    m_hFrame = m_pFrame->m_hWnd;
}

void FrameOnlyTest::TearDown()
{
    CloseMainWindow(m_hFrame);
    m_pFrame = nullptr;
}

void FrameOnlyTest::SendCommand(UINT nID)
{
    SendMessageA(m_hFrame, WM_COMMAND, MAKEWPARAM(nID, 0), 0);
}

CSize FrameOnlyTest::FrameClientSize() const
{
    RECT rc;
    GetClientRect(m_hFrame, &rc);
    return CSize(rc.right, rc.bottom);
}

void FrameOnlyTest::RestartMainWindow(const std::function<void()>& between)
{
    CloseMainWindow(m_hFrame);
    m_pFrame = nullptr;
    m_hFrame = nullptr;
    // Runs after both handles are cleared and before the new window starts, so nothing the closing
    // view stores afterwards can overwrite what between() writes.
    if (between)
        between();
    m_pFrame = StartMainWindow();
    ASSERT_NE(m_pFrame, nullptr);
    m_hFrame = m_pFrame->m_hWnd;
}
