// The view window and its children as the frame creates them.
#include "MainWindowTest.h"
#include "ViewTestSupport.h"
#include "resource.h"

namespace {

using CreationTest = MainWindowTest;

TEST_F(CreationTest, TheViewIsAClientEdgedPaneWithItsOwnClass)
{
    HWND hView = View().m_hWnd;
    ASSERT_TRUE(::IsWindow(hView));
    EXPECT_EQ(::GetParent(hView), m_hFrame);
    EXPECT_EQ(::GetDlgCtrlID(hView), 0xE900);
    const DWORD dwStyle = (DWORD)::GetWindowLongA(hView, GWL_STYLE);
    // WS_BORDER is in the mask, so the view must be a visible child with the border bit clear; its
    // frame comes only from WS_EX_CLIENTEDGE.
    EXPECT_EQ(dwStyle & (WS_CHILD | WS_VISIBLE | WS_BORDER), (DWORD)(WS_CHILD | WS_VISIBLE)) << "no border of its own";
    EXPECT_TRUE(::GetWindowLongA(hView, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    // The class style is compared whole, so any extra class style bit fails the test.
    EXPECT_EQ((UINT)::GetClassLongA(hView, GCL_STYLE), (UINT)(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW));
    // COLOR_WINDOW + 1 is the Win32 way of naming a system colour as a class background brush.
    EXPECT_EQ((HBRUSH)::GetClassLongPtrA(hView, GCLP_HBRBACKGROUND), (HBRUSH)(COLOR_WINDOW + 1));
    EXPECT_EQ((HCURSOR)::GetClassLongPtrA(hView, GCLP_HCURSOR), ::LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ((HICON)::GetClassLongPtrA(hView, GCLP_HICON), nullptr);
    // A newly created view starts at the STAGE_SELECT stage.
    EXPECT_EQ(View().m_nStage, STAGE_SELECT);
}

TEST_F(CreationTest, ChildrenHaveTheirClassesIdsStylesAndCaptions)
{
    struct Child {
        CWnd* pWnd;
        const char* pszClass;
        int nID;
        DWORD dwTypeMask;       // style bits compared ...
        DWORD dwType;           // ... with these
        bool bVisible;
        const char* pszText;
    };
    // LVS_TYPEMASK isolates the list's view type, so each list must have a border and report view.
    const DWORD kListBits = WS_BORDER | LVS_TYPEMASK;
    // The three lists and the progress bar all share control id 1. At creation only the source
    // list, Next and the select-all check box are visible. The table's order is also the expected
    // creation order checked below.
    const Child children[] = {
        { &View().m_listSource, "SysListView32", 1, kListBits, WS_BORDER | LVS_REPORT, true, "" },
        { &View().m_listRepaired, "SysListView32", 1, kListBits, WS_BORDER | LVS_REPORT, false, "" },
        { &View().m_listSaved, "SysListView32", 1, kListBits, WS_BORDER | LVS_REPORT, false, "" },
        { &View().m_progress, "msctls_progress32", 1, WS_BORDER, WS_BORDER, false, "" },
        { &View().m_btnNext, "Button", IDC_NEXT, BS_TYPEMASK, BS_OWNERDRAW, true, "Next" },
        { &View().m_btnPrevious, "Button", IDC_PREVIOUS, BS_TYPEMASK, BS_OWNERDRAW, false, "Previous" },
        { &View().m_btnFinished, "Button", IDC_FINISHED, BS_TYPEMASK, BS_OWNERDRAW, false, "Finished" },
        { &View().m_chkSelectAll, "Button", IDC_SELECT_ALL, BS_TYPEMASK | BS_FLAT, BS_AUTOCHECKBOX | BS_FLAT, true, "" },
    };
    for (const Child& child : children) {
        HWND hWnd = child.pWnd->m_hWnd;
        // The lists share class, id and an empty caption, so the trace alone may not tell which
        // list failed.
        SCOPED_TRACE(std::string(child.pszClass) + " " + std::to_string(child.nID) + " " + child.pszText);
        ASSERT_TRUE(::IsWindow(hWnd));
        EXPECT_EQ(::GetParent(hWnd), View().m_hWnd);
        EXPECT_EQ(robot::ClassOf(hWnd), child.pszClass);
        EXPECT_EQ(::GetDlgCtrlID(hWnd), child.nID);
        const DWORD dwStyle = (DWORD)::GetWindowLongA(hWnd, GWL_STYLE);
        EXPECT_TRUE(dwStyle & WS_CHILD);
        EXPECT_EQ(dwStyle & child.dwTypeMask, child.dwType);
        EXPECT_EQ((dwStyle & WS_VISIBLE) != 0, child.bVisible);
        EXPECT_EQ(robot::WindowText(hWnd), child.pszText);
    }
    // Created in this order: siblings line up in the order of their creation.
    std::vector<HWND> zOrder;
    // GW_CHILD gives the topmost child and GW_HWNDNEXT walks down the z-order. A child added to
    // the view without being listed in the table makes this comparison fail.
    for (HWND h = ::GetWindow(View().m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
        zOrder.push_back(h);
    std::vector<HWND> created;
    for (const Child& child : children)
        created.push_back(child.pWnd->m_hWnd);
    EXPECT_EQ(zOrder, created);
}

TEST_F(CreationTest, ListsHaveTheirExtendedStylesAndColumns)
{
    const DWORD kChecked = LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES;
    struct List {
        CListCtrl* pList;
        DWORD dwExStyle;
        const char* pszLast;
    };
    // The saved list alone has no check boxes; all three lists have full-row selection and grid
    // lines.
    const List lists[] = {
        { &View().m_listSource, kChecked, "Creation Time" },
        { &View().m_listRepaired, kChecked, "Status" },
        { &View().m_listSaved, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES, "Status" },
    };
    for (const List& list : lists) {
        SCOPED_TRACE(list.pszLast);
        EXPECT_EQ((DWORD)list.pList->SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE), list.dwExStyle);
        // Only the last title differs between lists; the widths are the same for all three.
        const char* titles[] = { "File Name", "File Location", "File Size", list.pszLast };
        const int widths[] = { 200, 300, 100, 100 };
        for (int nCol = 0; nCol < 4; nCol++) {
            // The buffer is zeroed so that an empty or failed title reads as an empty string.
            char szText[64] = {0};
            LVCOLUMNA column = {};
            column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
            column.pszText = szText;
            column.cchTextMax = sizeof szText;
            ASSERT_TRUE(list.pList->SendMessage(LVM_GETCOLUMNA, nCol, (LPARAM)&column));
            EXPECT_STREQ(szText, titles[nCol]);
            EXPECT_EQ(column.cx, widths[nCol]);
            EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_LEFT);
        }
        LVCOLUMNA fifth = {};
        fifth.mask = LVCF_WIDTH;
        // The query for column index 4 must fail, which shows that each list has exactly four
        // columns.
        EXPECT_FALSE(list.pList->SendMessage(LVM_GETCOLUMNA, 4, (LPARAM)&fifth)) << "four columns";
    }
}

TEST_F(CreationTest, ButtonsHaveTheirUpAndDownFaces)
{
    for (CBitmapButton* pButton : { &View().m_btnNext, &View().m_btnPrevious, &View().m_btnFinished }) {
        // The down face is smaller than the up face: 82 by 39 against 85 by 40.
        EXPECT_EQ(pButton->m_bitmap.GetSize(), CSize(85, 40));
        EXPECT_EQ(pButton->m_bitmapSel.GetSize(), CSize(82, 39));
        // Only the up and down faces are loaded; the focus and disabled bitmaps hold no handle.
        EXPECT_EQ(pButton->m_bitmapFocus.m_hObject, nullptr) << "no focus face";
        EXPECT_EQ(pButton->m_bitmapDisabled.m_hObject, nullptr) << "no disabled face";
    }
}

}  // namespace
