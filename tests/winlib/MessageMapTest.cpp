// Message maps and the window procedure: what reaches which handler with
// which values, what falls through to the default, how objects and
// windows are tied together and let go.
#include "WinLib.h"
#include "MessagePump.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A private message in the WM_APP range for the ON_MESSAGE entry.
const UINT WM_TEST_MESSAGE = WM_APP + 7;

// Maps commands 100 and 101; CRecordingWnd maps 101 again, so the tests can see the derived map
// searched first.
class CBaseWnd : public CWnd {
public:
    std::vector<std::string> calls;
    afx_msg void OnCommandA() { calls.push_back("base A"); }
    afx_msg void OnCommandB() { calls.push_back("base B"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
    ON_COMMAND(100, OnCommandA)
    ON_COMMAND(101, OnCommandB)
END_MESSAGE_MAP()

class CRecordingWnd : public CBaseWnd {
public:
    // Each field records what a handler last saw; the start values differ from what the tests
    // expect, so a handler that never runs fails its checks.
    CString strCreateName;
    // What OnCreate returns once the base succeeds; -1 makes creation fail.
    int nCreateResult = 0;
    UINT nSizeType = 99;
    int cxSize = -1, cySize = -1;
    WPARAM wLast = 0;
    LPARAM lLast = 0;
    std::vector<UINT> rangeIds;
    int nClicked = 0;
    int nPaint = 0;
    bool bDestroyed = false;

    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        strCreateName = lpcs->lpszName;
        // A -1 from the base is passed on before nCreateResult is used.
        if (CWnd::OnCreate(lpcs) == -1)
            return -1;
        return nCreateResult;
    }
    afx_msg void OnSize(UINT nType, int cx, int cy) { nSizeType = nType; cxSize = cx; cySize = cy; }
    afx_msg LRESULT OnTestMessage(WPARAM wParam, LPARAM lParam)
    {
        wLast = wParam;
        lLast = lParam;
        // The result depends on both parameters so the caller can see it came back whole: 5 and
        // 1000 give 5 * 3 + 1000 = 1015.
        return (LRESULT)(wParam * 3 + lParam);
    }
    afx_msg void OnRange(UINT nID) { rangeIds.push_back(nID); }
    afx_msg void OnChildClicked() { ++nClicked; }
    // Constructing CPaintDC begins and ends painting, which validates the update region so
    // WM_PAINT does not keep coming.
    afx_msg void OnPaint() { ++nPaint; CPaintDC dc(this); }
    // The base handler still runs so the default teardown happens after the flag is set.
    afx_msg void OnDestroy() { bDestroyed = true; CWnd::OnDestroy(); }
    afx_msg void OnDerivedB() { calls.push_back("derived B"); }
    DECLARE_MESSAGE_MAP()
};

// The range 200 to 204 is inclusive at both ends, and 101 here shadows the base class entry for
// the same id.
BEGIN_MESSAGE_MAP(CRecordingWnd, CBaseWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_TEST_MESSAGE, OnTestMessage)
    ON_COMMAND_RANGE(200, 204, OnRange)
    ON_BN_CLICKED(300, OnChildClicked)
    ON_COMMAND(101, OnDerivedB)
END_MESSAGE_MAP()

class MessageMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No class name and no WS_VISIBLE: the window is created hidden, and tests show it where
        // the behaviour needs it.
        ASSERT_TRUE(m_wnd.CreateEx(0, nullptr, "recording", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200,
                                   nullptr, nullptr));
    }
    CRecordingWnd m_wnd;
};

TEST_F(MessageMapTest, CreateHandlerSeesTheCreationValues)
{
    EXPECT_EQ(m_wnd.strCreateName, "recording");
    // After CreateEx the handle maps to this object in the permanent map.
    EXPECT_EQ(CWnd::FromHandlePermanent(m_wnd.m_hWnd), &m_wnd);
}

TEST_F(MessageMapTest, OnMessageGetsBothParametersAndItsResultIsReturned)
{
    LRESULT lResult = ::SendMessageA(m_wnd.m_hWnd, WM_TEST_MESSAGE, 5, 1000);
    EXPECT_EQ(m_wnd.wLast, 5u);
    EXPECT_EQ(m_wnd.lLast, 1000);
    EXPECT_EQ(lResult, 1015);
}

TEST_F(MessageMapTest, SizeHandlerGetsTypeAndClientSize)
{
    ::ShowWindow(m_wnd.m_hWnd, SW_SHOWNORMAL);
    ::SetWindowPos(m_wnd.m_hWnd, nullptr, 0, 0, 320, 240, SWP_NOMOVE | SWP_NOZORDER);
    CRect rc;
    m_wnd.GetClientRect(&rc);
    // After the window is shown and resized, the type is restored and the sizes are the client
    // size; minimising then reports 0 by 0.
    EXPECT_EQ(m_wnd.nSizeType, (UINT)SIZE_RESTORED);
    EXPECT_EQ(m_wnd.cxSize, rc.Width());
    EXPECT_EQ(m_wnd.cySize, rc.Height());
    ::ShowWindow(m_wnd.m_hWnd, SW_MINIMIZE);
    EXPECT_EQ(m_wnd.nSizeType, (UINT)SIZE_MINIMIZED);
    EXPECT_EQ(m_wnd.cxSize, 0);
    EXPECT_EQ(m_wnd.cySize, 0);
}

TEST_F(MessageMapTest, CommandRangeHandlerGetsEachIdOfTheRangeOnly)
{
    // 199 and 205 lie just outside the range, so only the three ids inside it are logged.
    for (UINT nID : { 199u, 200u, 202u, 204u, 205u })
        ::SendMessageA(m_wnd.m_hWnd, WM_COMMAND, MAKEWPARAM(nID, 0), 0);
    EXPECT_EQ(m_wnd.rangeIds, (std::vector<UINT>{ 200, 202, 204 }));
}

TEST_F(MessageMapTest, DerivedEntryWinsOverTheBaseAndBaseEntriesStillWork)
{
    ::SendMessageA(m_wnd.m_hWnd, WM_COMMAND, MAKEWPARAM(101, 0), 0);
    ::SendMessageA(m_wnd.m_hWnd, WM_COMMAND, MAKEWPARAM(100, 0), 0);
    // Id 101 reaches only the derived entry, so "base B" never appears, while 100, mapped only in
    // the base, still reaches the base.
    EXPECT_EQ(m_wnd.calls, (std::vector<std::string>{ "derived B", "base A" }));
}

TEST_F(MessageMapTest, AcceleratorCommandsAreCommandsToo)
{
    ::SendMessageA(m_wnd.m_hWnd, WM_COMMAND, MAKEWPARAM(100, 1), 0);
    EXPECT_EQ(m_wnd.calls, (std::vector<std::string>{ "base A" }));
}

TEST_F(MessageMapTest, ButtonClickReachesTheParentsHandler)
{
    CButton button;
    // The button's id 300 matches the ON_BN_CLICKED entry; BM_CLICK makes the button report
    // BN_CLICKED to its parent.
    ASSERT_TRUE(button.Create("Press", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 60, 20), &m_wnd, 300));
    ::SendMessageA(button.m_hWnd, BM_CLICK, 0, 0);
    EXPECT_EQ(m_wnd.nClicked, 1);
    // The same id with another notification is no click.
    ::SendMessageA(m_wnd.m_hWnd, WM_COMMAND, MAKEWPARAM(300, BN_SETFOCUS), (LPARAM)button.m_hWnd);
    EXPECT_EQ(m_wnd.nClicked, 1);
}

TEST_F(MessageMapTest, PaintHandlerRunsOnUpdate)
{
    ::ShowWindow(m_wnd.m_hWnd, SW_SHOWNORMAL);
    // The count is reset after showing, since showing may already have painted.
    m_wnd.nPaint = 0;
    // RDW_UPDATENOW paints within the call, so no message pumping is needed.
    m_wnd.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_GE(m_wnd.nPaint, 1);
}

TEST_F(MessageMapTest, MessagesWithoutEntryGetTheDefaultBehaviour)
{
    m_wnd.SetWindowText("new title");
    CString str;
    m_wnd.GetWindowText(str);
    EXPECT_EQ(str, "new title");
    // A command without an entry falls through to the default and returns 0.
    EXPECT_EQ(::SendMessageA(m_wnd.m_hWnd, WM_COMMAND, MAKEWPARAM(555, 0), 0), 0);
}

TEST_F(MessageMapTest, DestroyUntiesTheObject)
{
    HWND hWnd = m_wnd.m_hWnd;
    // Destroying runs OnDestroy, then detaches the object: m_hWnd becomes null and the handle
    // leaves the permanent map.
    EXPECT_TRUE(m_wnd.DestroyWindow());
    EXPECT_TRUE(m_wnd.bDestroyed);
    EXPECT_EQ(m_wnd.m_hWnd, nullptr);
    EXPECT_FALSE(::IsWindow(hWnd));
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);
}

TEST(WindowLifetime, CreateFailsWhenOnCreateRefuses)
{
    CRecordingWnd wnd;
    wnd.nCreateResult = -1;
    // OnCreate returning -1 makes CreateEx fail and leaves the object without a handle.
    EXPECT_FALSE(wnd.CreateEx(0, nullptr, "refused", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr));
    EXPECT_EQ(wnd.m_hWnd, nullptr);
}

TEST(WindowLifetime, DestructorDestroysTheWindowAndItsChildrensObjectsLetGo)
{
    HWND hWnd, hButton;
    // The button object outlives its parent's scope, so the parent's destruction must destroy the
    // child window and clear the button's m_hWnd.
    CButton button;
    {
        CRecordingWnd wnd;
        ASSERT_TRUE(wnd.CreateEx(0, nullptr, "scoped", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr));
        ASSERT_TRUE(button.Create("x", WS_CHILD, CRect(0, 0, 10, 10), &wnd, 1));
        hWnd = wnd.m_hWnd;
        hButton = button.m_hWnd;
    }
    EXPECT_FALSE(::IsWindow(hWnd));
    EXPECT_FALSE(::IsWindow(hButton));
    EXPECT_EQ(button.m_hWnd, nullptr);
}

TEST(WindowLifetime, ForeignWindowGetsATemporaryObject)
{
    // Made with the raw API, so no object is attached to it.
    HWND hWnd = ::CreateWindowExA(0, "STATIC", "foreign", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);
    CWnd* pWnd = CWnd::FromHandle(hWnd);
    ASSERT_NE(pWnd, nullptr);
    EXPECT_EQ(pWnd->m_hWnd, hWnd);
    // Repeated lookups return the same temporary object until the temporary maps are cleared.
    EXPECT_EQ(CWnd::FromHandle(hWnd), pWnd);
    // Clearing the temporary maps deletes the wrappers but not the windows they stood for.
    AfxDeleteTempMaps();
    EXPECT_TRUE(::IsWindow(hWnd));  // the temporary object never owned it
    ::DestroyWindow(hWnd);
}

TEST(WindowLifetime, ControlsAreSubclassedAndGiveBackTheirProcedure)
{
    CRecordingWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr));
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 50, 50), &parent, 1));
    EXPECT_EQ(CWnd::FromHandlePermanent(list.m_hWnd), &list);
    // Creating through the wrapper subclasses the list view with AfxWndProc and enters it in the
    // permanent map.
    EXPECT_EQ((WNDPROC)::GetWindowLongPtrA(list.m_hWnd, GWLP_WNDPROC), AfxWndProc);
    // Unsubclassing puts back the previous procedure, removes the map entry and returns the
    // handle; the window stays a child of parent and goes when parent is destroyed.
    HWND hList = list.UnsubclassWindow();
    EXPECT_NE((WNDPROC)::GetWindowLongPtrA(hList, GWLP_WNDPROC), AfxWndProc);
    EXPECT_EQ(CWnd::FromHandlePermanent(hList), nullptr);
}

TEST(WindowClasses, OneClassPerCombinationOfValues)
{
    HCURSOR hArrow = ::LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    // Identical style, cursor and brush must give one registered class; c, with other values, gets
    // another.
    LPCTSTR a = AfxRegisterWndClass(CS_DBLCLKS, hArrow, (HBRUSH)(COLOR_WINDOW + 1));
    LPCTSTR b = AfxRegisterWndClass(CS_DBLCLKS, hArrow, (HBRUSH)(COLOR_WINDOW + 1));
    LPCTSTR c = AfxRegisterWndClass(0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(c, nullptr);
    // Pointers are compared, so the same registration must hand back the same name string, not
    // only equal text.
    EXPECT_EQ(a, b);
    EXPECT_STRNE(a, c);
    WNDCLASSA wc = {};
    // The classes are registered under the module's instance, where GetClassInfoA confirms the
    // values stored.
    ASSERT_TRUE(::GetClassInfoA(AfxGetInstanceHandle(), a, &wc));
    EXPECT_EQ(wc.style, (UINT)CS_DBLCLKS);
    EXPECT_EQ(wc.hCursor, hArrow);
    EXPECT_EQ(wc.hbrBackground, (HBRUSH)(COLOR_WINDOW + 1));
    ASSERT_TRUE(::GetClassInfoA(AfxGetInstanceHandle(), c, &wc));
    EXPECT_EQ(wc.style, 0u);
    EXPECT_EQ(wc.hCursor, nullptr);
    EXPECT_EQ(wc.hbrBackground, nullptr);
}

} // namespace
