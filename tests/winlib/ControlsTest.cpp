// Controls: the list view's rows, sub-items and ticks, the progress bar's
// 32-bit range and steps, and the bitmap button's faces.
#include "WinLib.h"
#include "MemoryDib.h"
#include "MessagePump.h"
#include "TestResources.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Each test gets a new top-level window to act as the parent of the controls it creates. A failed
// creation is a fatal assertion, so that test's body does not run.
class ControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "controls", WS_OVERLAPPEDWINDOW,
                                      20, 20, 400, 300, nullptr, nullptr));
    }
    CWnd m_parent;
};

class ListTest : public ControlTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first so that m_parent exists before the list is created as its
        // child.
        ControlTest::SetUp();
        // LVS_REPORT gives the column layout that InsertColumn and the sub-item texts in the tests
        // depend on.
        ASSERT_TRUE(m_list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT, CRect(0, 0, 300, 200), &m_parent, 1));
        // LVS_EX_CHECKBOXES gives every row the state images that SetCheck and GetCheck work
        // through in the tick test.
        m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES);
        // InsertColumn returns the index of the new column, so these two calls, made in this
        // order, must give 0 and then 1.
        EXPECT_EQ(m_list.InsertColumn(0, "File Name", LVCFMT_LEFT, 200, -1), 0);
        EXPECT_EQ(m_list.InsertColumn(1, "Status", LVCFMT_LEFT, 100, -1), 1);
    }
    CListCtrl m_list;
};

TEST_F(ListTest, ColumnsHaveTheirHeadingsAndWidths)
{
    char szHeading[32] = {0};
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.pszText = szHeading;
    column.cchTextMax = sizeof szHeading;
    // The raw LVM_GETCOLUMNA message reads back what the control itself stored. The mask picks
    // text, width and format, and the text is copied into szHeading up to cchTextMax characters.
    ASSERT_TRUE(m_list.SendMessage(LVM_GETCOLUMNA, 1, (LPARAM)&column));
    EXPECT_STREQ(szHeading, "Status");
    EXPECT_EQ(column.cx, 100);
    // LVCFMT_JUSTIFYMASK keeps only the alignment bits, so other format flags cannot spoil the
    // comparison.
    EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_LEFT);
    EXPECT_EQ(m_list.GetExtendedStyle() & (LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT),
              (DWORD)(LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT));
}

TEST_F(ListTest, RowsInsertedAtTheTopComeFirstWithTheirSubItems)
{
    for (const char* name : { "first", "second", "third" }) {
        // Every name goes in at index 0 and its texts are then set at index 0, which pushes the
        // earlier rows down. After the loop the order is third, second, first.
        ASSERT_EQ(m_list.InsertItem(0, ""), 0);
        m_list.SetItemText(0, 0, name);
        m_list.SetItemText(0, 1, (std::string(name) + " status").c_str());
    }
    ASSERT_EQ(m_list.GetItemCount(), 3);
    EXPECT_EQ(m_list.GetItemText(0, 0), "third");
    EXPECT_EQ(m_list.GetItemText(1, 0), "second");
    EXPECT_EQ(m_list.GetItemText(2, 1), "first status");
    // Deleting row 1 ("second") moves "first" up from row 2 to row 1.
    EXPECT_TRUE(m_list.DeleteItem(1));
    EXPECT_EQ(m_list.GetItemText(1, 0), "first");
    EXPECT_TRUE(m_list.DeleteAllItems());
    EXPECT_EQ(m_list.GetItemCount(), 0);
}

TEST_F(ListTest, LongTextsComeBackWhole)
{
    // The text is 703 characters with "end" as a marker at its tail. A reply cut at any shorter
    // fixed length loses the marker and fails the comparison.
    std::string strLong(700, 'x');
    strLong += "end";
    m_list.InsertItem(0, strLong.c_str());
    EXPECT_EQ(m_list.GetItemText(0, 0), strLong.c_str());
}

TEST_F(ListTest, TickIsStateImageTwoAndNoTickStateImageOne)
{
    m_list.InsertItem(0, "a");
    m_list.InsertItem(1, "b");
    ASSERT_TRUE(m_list.SetCheck(0, TRUE));
    ASSERT_TRUE(m_list.SetCheck(1, FALSE));
    // The state image index is held in bits 12 to 15 of the item state, so shifting right by 12
    // gives the index. With check boxes, 1 is the empty box and 2 is the ticked one.
    EXPECT_EQ(m_list.GetItemState(0, LVIS_STATEIMAGEMASK) >> 12, 2u);
    EXPECT_EQ(m_list.GetItemState(1, LVIS_STATEIMAGEMASK) >> 12, 1u);
    EXPECT_TRUE(m_list.GetCheck(0));
    EXPECT_FALSE(m_list.GetCheck(1));
    // Writing the state image directly is the same tick.
    ASSERT_TRUE(m_list.SetItemState(1, INDEXTOSTATEIMAGEMASK(2), LVIS_STATEIMAGEMASK));
    EXPECT_TRUE(m_list.GetCheck(1));
    // Other state bits stay apart from the tick.
    m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(m_list.GetItemState(0, LVIS_STATEIMAGEMASK) >> 12, 2u);
}

TEST_F(ControlTest, ProgressBarKeepsA32BitRangeAndSteps)
{
    CProgressCtrl progress;
    ASSERT_TRUE(progress.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 200, 20), &m_parent, 1));
    // The upper bound of 100000 does not fit in the 16-bit bounds of the plain range message, so
    // the 32-bit setter is needed here.
    progress.SetRange32(0, 100000);
    int nLower = -1, nUpper = -1;
    progress.GetRange(nLower, nUpper);
    EXPECT_EQ(nLower, 0);
    EXPECT_EQ(nUpper, 100000);
    // SetPos returns the previous position, which is 0 on a new bar.
    EXPECT_EQ(progress.SetPos(0), 0);
    progress.SetStep(40000);
    EXPECT_EQ(progress.StepIt(), 0);        // the position before
    EXPECT_EQ(progress.GetPos(), 40000);
    progress.StepIt();
    EXPECT_EQ(progress.GetPos(), 80000);
    progress.StepIt();                      // past the end: starts again from the beginning
    // A third step would reach 120000, past the upper bound of 100000. The test only requires the
    // wrapped position to lie between 0 and just under 80000, not an exact value.
    EXPECT_LT(progress.GetPos(), 80000);
    EXPECT_GE(progress.GetPos(), 0);
    int nBefore = progress.GetPos();
    // The test takes the position before the move as the return value of SetPos, whatever the wrap
    // produced.
    EXPECT_EQ(progress.SetPos(70000), nBefore);
    EXPECT_EQ(progress.GetPos(), 70000);
    // After the 16-bit SetRange, GetRange reports an upper bound of 10, so this call replaces the
    // 32-bit range.
    progress.SetRange(0, 10);
    progress.GetRange(nLower, nUpper);
    EXPECT_EQ(nUpper, 10);
}

// The button's picture as the button draws it into a memory bitmap.
class ButtonCapture {
public:
    // Every pixel is made white before the button paints, so any pixel the button leaves alone
    // reads back as white.
    ButtonCapture(HWND hButton, int cx, int cy) : m_dib(cx, cy)
    {
        EXPECT_TRUE(m_dib.Ok());
        // EXPECT records the failure but lets the test go on. The return skips both the fill and
        // the paint.
        if (!m_dib.Ok())
            return;
        for (int i = 0; i < cx * cy; ++i)
            m_dib.Bits()[i] = 0x00FFFFFF;    // white where the button draws nothing
        ::SendMessageA(hButton, WM_PRINTCLIENT, (WPARAM)m_dib.Dc(), PRF_CLIENT);
        ::GdiFlush();
    }
    COLORREF Pixel(int x, int y) const { return m_dib.Pixel(x, y); }
private:
    CMemoryDib m_dib;
};

TEST_F(ControlTest, BitmapButtonDrawsItsFaceAtItsOwnSizeClippedNotStretched)
{
    CBitmapButton button;
    // CRect(5, 5, 14, 12) is 9 wide and 7 tall, the same size as the captures below.
    ASSERT_TRUE(button.Create("Next", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(5, 5, 14, 12), &m_parent, 201));
    ASSERT_TRUE(button.LoadBitmaps(IDB_FACE_UP, IDB_FACE_DOWN));
    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255), white = RGB(255, 255, 255);

    {   // Up: 10 x 6 in a 9 x 7 button: the green last column is cut off.
        ButtonCapture up(button.m_hWnd, 9, 7);
        EXPECT_EQ(up.Pixel(0, 0), red);
        // (8, 5) is the last column and last row that lie inside both the button and the up face.
        EXPECT_EQ(up.Pixel(8, 5), red);
        EXPECT_EQ(up.Pixel(4, 6), white);   // below the face
    }
    // Pushing the button in makes the next paint use the down face.
    button.SetState(TRUE);
    {   // Down: 8 x 5 from the top-left corner, the rest untouched.
        ButtonCapture down(button.m_hWnd, 9, 7);
        EXPECT_EQ(down.Pixel(0, 0), blue);
        // (7, 4) is the bottom-right pixel of the 8 x 5 face. (8, 0) lies just right of it and (0,
        // 5) just below it.
        EXPECT_EQ(down.Pixel(7, 4), blue);
        EXPECT_EQ(down.Pixel(8, 0), white);
        EXPECT_EQ(down.Pixel(0, 5), white);
    }
}

TEST_F(ControlTest, BitmapButtonWithoutFacesLoadsNothing)
{
    CBitmapButton button;
    // When no bitmap loads for id 9999, LoadBitmaps returns FALSE and m_bitmap is left without a
    // handle.
    EXPECT_FALSE(button.LoadBitmaps(9999));
    EXPECT_EQ(button.m_bitmap.GetSafeHandle(), nullptr);
    // The call still fails because one id does not load. Even so, the up face has been put into
    // m_bitmap.
    EXPECT_FALSE(button.LoadBitmaps(IDB_FACE_UP, 9999));    // one face missing
    EXPECT_NE(button.m_bitmap.GetSafeHandle(), nullptr);
}

} // namespace
