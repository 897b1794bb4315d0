// The main window's start and the window tests' fixtures.
#include "MainWindowTest.h"

CMainFrame* StartMainWindow()
{
    InitTestApp();
    g_wizardHooks.bStartJobs = FALSE;
    EXPECT_TRUE(g_testApp.InitInstance());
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
    if (hFrame && IsWindow(hFrame))
        DestroyWindow(hFrame);   // the frame deletes itself
    PumpMessages(20);
    ResetWizardHooks();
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
    if (between)
        between();
    m_pFrame = StartMainWindow();
    ASSERT_NE(m_pFrame, nullptr);
    m_hFrame = m_pFrame->m_hWnd;
}
