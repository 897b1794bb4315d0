// The frame: creation from resources, layout, command routing, the ways
// it ends, and its accelerators.
#include "TestFrame.h"

#include <thread>

namespace {

// LoadFrame takes the title, the menu and the accelerator table from the one id IDR_TESTFRAME; the
// first item of the first submenu must be ID_CMD_A.
TEST_F(FrameTest, LoadFrameTakesTitleMenuAndAccelerators)
{
    CString strTitle;
    m_pFrame->GetWindowText(strTitle);
    EXPECT_EQ(strTitle, "Test Frame");
    HMENU hMenu = ::GetMenu(m_pFrame->m_hWnd);
    ASSERT_NE(hMenu, nullptr);
    EXPECT_EQ(::GetMenuItemID(::GetSubMenu(hMenu, 0), 0), ID_CMD_A);
    EXPECT_NE(m_pFrame->m_hAccelTable, nullptr);
}

TEST_F(FrameTest, BarsGoToTheirEdgesAndThePaneTakesTheRest)
{
    CRect rcClient, rcReBar, rcStatus, rcView;
    m_pFrame->GetClientRect(&rcClient);
    // Each child's screen rectangle is turned into frame client coordinates, so it can be compared
    // with the client rectangle.
    auto clientRect = [this](CWnd& wnd) {
        CRect rc;
        wnd.GetWindowRect(&rc);
        m_pFrame->ScreenToClient(&rc);
        return rc;
    };
    rcReBar = clientRect(m_pFrame->m_wndReBar);
    rcStatus = clientRect(m_pFrame->m_wndStatusBar);
    rcView = clientRect(m_pFrame->m_wndView);

    EXPECT_EQ(rcReBar.top, 0);
    EXPECT_EQ(rcReBar.Width(), rcClient.Width());
    EXPECT_EQ(rcReBar.Height(), (int)m_pFrame->m_wndReBar.GetBarHeight());
    EXPECT_GT(rcReBar.Height(), 0);
    EXPECT_EQ(rcStatus.bottom, rcClient.bottom);
    EXPECT_EQ(rcStatus.Width(), rcClient.Width());
    EXPECT_GT(rcStatus.Height(), 0);
    // The view fills exactly the band between the bars at full width: with a 600 by 400 client, a
    // 28-high band bar and a 20-high status bar, it must be (0, 28, 600, 380).
    EXPECT_EQ(rcView, CRect(0, rcReBar.bottom, rcClient.right, rcStatus.top));
}

TEST_F(FrameTest, ToolbarResizedAfterItJoinedTheBandBarGetsABandToFit)
{
    // The toolbar grows to 50-high buttons after it was added as a band, so RecalcLayout must
    // enlarge the band and push the view below it.
    m_pFrame->m_wndToolBar.SetSizes(CSize(40, 50), CSize(4, 3));
    m_pFrame->RecalcLayout();
    CRect rcToolBar, rcView;
    m_pFrame->m_wndToolBar.GetWindowRect(&rcToolBar);
    m_pFrame->m_wndView.GetWindowRect(&rcView);
    EXPECT_GE(rcToolBar.Height(), 50);
    EXPECT_GE(rcView.top, rcToolBar.bottom);
}

TEST_F(FrameTest, CommandsGoToTheViewThenTheFrameThenTheApplication)
{
    // Each id has handlers at two adjacent levels (see TestFrame.h), and the first in view, frame,
    // application order ends routing: ID_ROUTE_VIEW_FRAME logs only "view" and ID_ROUTE_FRAME_APP
    // logs only "frame".
    for (UINT nID : { ID_ROUTE_VIEW, ID_ROUTE_VIEW_FRAME, ID_ROUTE_FRAME_APP, ID_ROUTE_APP })
        m_pFrame->SendMessage(WM_COMMAND, MAKEWPARAM(nID, 0), 0);
    EXPECT_EQ(RouteLog(), (std::vector<std::string>{ "view", "view", "frame", "app" }));
}

TEST_F(FrameTest, ToolbarButtonClickReachesTheView)
{
    CToolBar& bar = m_pFrame->m_wndToolBar;
    CRect rc;
    bar.GetItemRect(bar.CommandToIndex(ID_CMD_A), &rc);
    CPoint pt = rc.CenterPoint();
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    // Running the queue lets the check hold whether the click's command was sent or posted.
    PumpMessages();
    EXPECT_EQ(RouteLog(), (std::vector<std::string>{ "view A" }));
}

TEST_F(FrameTest, AcceleratorIsTranslatedForWindowsInsideTheFrame)
{
    // Ctrl is marked down in the thread's keyboard state so the accelerator sees Ctrl+A; the saved
    // byte goes back before any expectation, so a failure cannot leave Ctrl held for later tests.
    BYTE state[256];
    ::GetKeyboardState(state);
    BYTE saved = state[VK_CONTROL];
    state[VK_CONTROL] |= 0x80;
    ::SetKeyboardState(state);
    // The key goes to the view, a child of the frame; the application's PreTranslateMessage must
    // still use the frame's accelerators and turn it into ID_CMD_A for the view.
    MSG msg = { m_pFrame->m_wndView.m_hWnd, WM_KEYDOWN, 'A', 0, 0, {0, 0} };
    BOOL bTaken = m_app.PreTranslateMessage(&msg);
    state[VK_CONTROL] = saved;
    ::SetKeyboardState(state);
    EXPECT_TRUE(bTaken);
    EXPECT_EQ(RouteLog(), (std::vector<std::string>{ "view A" }));
}

TEST_F(FrameTest, ExitClosesAndDeletesTheFrameAndEndsTheLoop)
{
    // Exit must close the frame, run its destructor, clear m_pMainWnd and post WM_QUIT;
    // PeekMessage removes that quit message so it cannot end a later loop.
    m_pFrame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_APP_EXIT, 0), 0);
    EXPECT_TRUE(FrameDeleted());
    EXPECT_EQ(m_app.m_pMainWnd, nullptr);
    MSG msg;
    EXPECT_TRUE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(FrameTest, DestroyingTheWindowDeletesTheFrame)
{
    // The view's handle is read first, since m_pFrame points at a deleted object once the window
    // is gone.
    HWND hView = m_pFrame->m_wndView.m_hWnd;
    m_pFrame->DestroyWindow();
    EXPECT_TRUE(FrameDeleted());
    EXPECT_FALSE(::IsWindow(hView));
}

TEST_F(FrameTest, FocusGoesOnToThePane)
{
    Show();
    m_pFrame->SetFocus();
    EXPECT_EQ(::GetFocus(), m_pFrame->m_wndView.m_hWnd);
}

// No fixture here: the frame is made the main window by hand to see a failed OnCreate clear
// m_pMainWnd, and the queue is drained of whatever the failed creation left.
TEST(FrameCreation, FailedOnCreateDeletesTheFrameAndForgetsIt)
{
    CTestApp app;
    int nDeleted = CTestFrame::s_nDeleted;
    CTestFrame* pFrame = new CTestFrame;
    pFrame->m_bFailCreate = true;
    app.m_pMainWnd = pFrame;
    EXPECT_FALSE(pFrame->LoadFrame(IDR_TESTFRAME));
    EXPECT_EQ(CTestFrame::s_nDeleted, nDeleted + 1);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    PumpMessages(10);
}

// IDR_NOMENUFRAME has a title string only, so LoadFrame fails and must still delete the frame.
TEST(FrameCreation, MissingMenuFailsLoadFrameAndDeletesTheFrame)
{
    int nDeleted = CTestFrame::s_nDeleted;
    CTestFrame* pFrame = new CTestFrame;
    EXPECT_FALSE(pFrame->LoadFrame(IDR_NOMENUFRAME));
    EXPECT_EQ(CTestFrame::s_nDeleted, nDeleted + 1);
}

TEST(Application, TitleComesFromTheStringTableWhenNotGiven)
{
    CTestApp app;
    // No name is given to CTestApp, so its name comes from the string table; constructing it also
    // makes it the object AfxGetApp returns.
    EXPECT_STREQ(app.m_pszAppName, "Winlib Test");
    EXPECT_EQ(AfxGetApp(), &app);
}

} // namespace

namespace {

TEST_F(FrameTest, MessageLoopEndsWhenTheMainWindowIsGone)
{
    // Should the loop never end, a watchdog ends it after a while.
    DWORD dwThread = ::GetCurrentThreadId();
    // Manual-reset event, unset. If Run has not returned within 5000 ms the watchdog posts WM_QUIT
    // with code 99, so a hang shows as exit code 99 instead of a stuck test.
    HANDLE hDone = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread watchdog([dwThread, hDone] {
        if (::WaitForSingleObject(hDone, 5000) == WAIT_TIMEOUT)
            ::PostThreadMessageA(dwThread, WM_QUIT, 99, 0);
    });
    // WM_CLOSE is posted so that it is handled inside Run's loop, which must then end with code 0
    // once the main window is gone.
    m_pFrame->PostMessage(WM_CLOSE);
    int nExitCode = m_app.Run();
    ::SetEvent(hDone);
    // Setting the event first wakes the watchdog at once instead of waiting out its timeout.
    watchdog.join();
    ::CloseHandle(hDone);
    EXPECT_TRUE(FrameDeleted());
    EXPECT_EQ(nExitCode, 0);
}

} // namespace
