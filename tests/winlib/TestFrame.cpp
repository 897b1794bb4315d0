// The test frame's creation and message maps.
#include <gtest/gtest.h>
#include "TestFrame.h"

// Counts destructor runs across all tests; fixtures compare against a snapshot instead of
// resetting it.
int CTestFrame::s_nDeleted = 0;

// View and frame both map ID_ROUTE_VIEW_FRAME, and frame and application both map
// ID_ROUTE_FRAME_APP, which gives the routing test its overlaps.
BEGIN_MESSAGE_MAP(CTestView, CWnd)
    ON_COMMAND(ID_ROUTE_VIEW, OnRouteView)
    ON_COMMAND(ID_ROUTE_VIEW_FRAME, OnRouteViewFrame)
    ON_COMMAND(ID_CMD_A, OnCommandA)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_COMMAND(ID_ROUTE_VIEW_FRAME, OnRouteViewFrame)
    ON_COMMAND(ID_ROUTE_FRAME_APP, OnRouteFrameApp)
    ON_COMMAND(ID_CMD_B, OnCommandB)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
    ON_COMMAND(ID_ROUTE_FRAME_APP, OnRouteFrameApp)
    ON_COMMAND(ID_ROUTE_APP, OnRouteApp)
END_MESSAGE_MAP()

int CTestFrame::OnCreate(LPCREATESTRUCT lpcs)
{
    // The separator pane comes first, then the caps, num and scroll indicators; the 4 passed to
    // SetIndicators must match this count.
    static const UINT indicators[] = { ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL };
    // m_bFailCreate fails only after the base OnCreate has succeeded, so the cleanup path after a
    // real creation is exercised.
    if (CFrameWnd::OnCreate(lpcs) == -1 || m_bFailCreate)
        return -1;
    // AFX_IDW_PANE_FIRST marks the view as the pane that layout fills; the empty rectangle is
    // resized by layout.
    if (!m_wndView.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, AFX_IDW_PANE_FIRST))
        return -1;
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP)
        || !m_wndToolBar.LoadToolBar(IDR_TESTFRAME))
        return -1;
    // The toolbar must exist before it can become a band of the band bar.
    if (!m_wndReBar.Create(this) || !m_wndReBar.AddBar(&m_wndToolBar))
        return -1;
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, 4))
        return -1;
    m_wndToolBar.SetBarStyle(m_wndToolBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY);
    return 0;
}
