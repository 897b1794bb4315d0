// A frame like the program's: a view in the pane, a toolbar in a band bar,
// a status bar with the key indicators; and an application object. Each
// handler notes who took a command.
#pragma once

#include <gtest/gtest.h>
#include "WinLib.h"
#include "MessagePump.h"
#include "TestResources.h"

#include <string>
#include <vector>

// Commands for the routing order: who has a handler for each.
const UINT ID_ROUTE_VIEW = 50001;           // view
const UINT ID_ROUTE_VIEW_FRAME = 50002;     // view and frame
const UINT ID_ROUTE_FRAME_APP = 50003;      // frame and application
const UINT ID_ROUTE_APP = 50004;            // application

inline std::vector<std::string>& RouteLog()
{
    static std::vector<std::string> log;
    return log;
}

class CTestView : public CWnd {
public:
    afx_msg void OnRouteView() { RouteLog().push_back("view"); }
    afx_msg void OnRouteViewFrame() { RouteLog().push_back("view"); }
    afx_msg void OnCommandA() { RouteLog().push_back("view A"); }
    DECLARE_MESSAGE_MAP()
};

class CTestFrame : public CFrameWnd {
public:
    static int s_nDeleted;
    bool m_bFailCreate = false;
    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
    CReBar m_wndReBar;
    CTestView m_wndView;

    ~CTestFrame() override { ++s_nDeleted; }
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        if (m_wndView.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
        return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }

    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnRouteViewFrame() { RouteLog().push_back("frame"); }
    afx_msg void OnRouteFrameApp() { RouteLog().push_back("frame"); }
    afx_msg void OnCommandB() { RouteLog().push_back("frame B"); }
    DECLARE_MESSAGE_MAP()
};

class CTestApp : public CWinApp {
public:
    afx_msg void OnRouteFrameApp() { RouteLog().push_back("app"); }
    afx_msg void OnRouteApp() { RouteLog().push_back("app"); }
    DECLARE_MESSAGE_MAP()
};

// Creates the frame as the application's main window. It stays hidden
// unless a test shows it: under Wine without a window manager, every
// top-level window that was shown costs two seconds when it goes.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RouteLog().clear();
        m_nDeletedBefore = CTestFrame::s_nDeleted;
        m_pFrame = new CTestFrame;
        m_app.m_pMainWnd = m_pFrame;
        ASSERT_TRUE(m_pFrame->LoadFrame(IDR_TESTFRAME));
        m_pFrame->SetWindowPos(nullptr, 0, 0, 640, 480, SWP_NOZORDER | SWP_NOACTIVATE);
        PumpMessages(10);
    }
    void Show()
    {
        m_pFrame->ShowWindow(SW_SHOW);
        m_pFrame->UpdateWindow();
        PumpMessages();
    }
    void TearDown() override
    {
        if (!FrameDeleted())
            m_pFrame->DestroyWindow();
        PumpMessages(10);
    }
    bool FrameDeleted() const { return CTestFrame::s_nDeleted != m_nDeletedBefore; }

    CTestApp m_app;
    CTestFrame* m_pFrame = nullptr;
    int m_nDeletedBefore = 0;
};
