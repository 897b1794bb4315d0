// Bars: the toolbar from its resource, texts, tooltips and prompts; the
// status bar's panes and indicators; buttons enabled by their handlers.
#include "TestFrame.h"

namespace {

// Sets or clears a toggle key (Caps, Num, Scroll Lock) in this thread's
// keyboard state, as GetKeyState reports it.
void SetToggleKey(int nVirtKey, bool bOn)
{
    // GetKeyboardState fills all 256 bytes, one per virtual key; bit 0 of each byte is the toggle
    // state that GetKeyState reports, and SetKeyboardState writes back only this thread's keyboard
    // state.
    BYTE state[256];
    ::GetKeyboardState(state);
    // Only bit 0 changes, so the key's pressed bit and the other bits stay as they were.
    state[nVirtKey] = (BYTE)(bOn ? (state[nVirtKey] | 1) : (state[nVirtKey] & ~1));
    ::SetKeyboardState(state);
}

CString StatusText(CStatusBar& bar, int nPane)
{
    // The buffer starts zeroed, so the text always ends in a null even when the pane writes
    // nothing, and an empty pane reads as "".
    char szText[256] = {0};
    bar.SendMessage(SB_GETTEXTA, nPane, (LPARAM)szText);
    return CString(szText);
}

TEST_F(FrameTest, ToolbarButtonsComeFromTheResource)
{
    CToolBar& bar = m_pFrame->m_wndToolBar;
    // Four items, because the separator at index 1 counts as an item with id 0.
    ASSERT_EQ(bar.GetCount(), 4);
    EXPECT_EQ(bar.GetItemID(0), ID_CMD_A);
    EXPECT_EQ(bar.GetItemID(1), 0u);
    EXPECT_TRUE(bar.GetButtonStyle(1) & TBSTYLE_SEP);
    EXPECT_EQ(bar.GetItemID(2), ID_CMD_B);
    EXPECT_EQ(bar.GetItemID(3), ID_CMD_NOHANDLER);
    // Images in order, the separator takes none.
    TBBUTTON button = {};
    // Button 3 gets image 2 because the separator takes no image: the buttons at indexes 0, 2 and
    // 3 use images 0, 1 and 2.
    bar.SendMessage(TB_GETBUTTON, 3, (LPARAM)&button);
    EXPECT_EQ(button.iBitmap, 2);
    // The strip of the same id: three 4 x 3 images.
    HIMAGELIST himl = (HIMAGELIST)bar.SendMessage(TB_GETIMAGELIST);
    ASSERT_NE(himl, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(himl), 3);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(himl, &cx, &cy);
    EXPECT_EQ(cx, 4);
    EXPECT_EQ(cy, 3);
}

TEST_F(FrameTest, ButtonTextIsShownWithTheButton)
{
    CToolBar& bar = m_pFrame->m_wndToolBar;
    // SetButtonText takes the index (2 is ID_CMD_B), while TB_GETBUTTONTEXTA below takes the
    // command id, so both must reach the same button.
    ASSERT_TRUE(bar.SetButtonText(2, "Bee"));
    EXPECT_EQ(bar.GetButtonText(2), "Bee");
    char szText[32] = {0};
    bar.SendMessage(TB_GETBUTTONTEXTA, ID_CMD_B, (LPARAM)szText);
    EXPECT_STREQ(szText, "Bee");
}

TEST_F(FrameTest, ImageListsHandedToTheToolbarAreUsed)
{
    CImageList images;
    ASSERT_TRUE(images.Create(6, 6, ILC_COLORDDB | ILC_MASK, 3, 0));
    CBitmap strip;
    ASSERT_TRUE(strip.LoadBitmap(IDR_TESTFRAME));
    EXPECT_EQ(images.Add(&strip, RGB(255, 0, 255)), 0);
    m_pFrame->m_wndToolBar.GetToolBarCtrl().SetHotImageList(&images);
    EXPECT_EQ(m_pFrame->m_wndToolBar.GetToolBarCtrl().GetHotImageList(), images.GetSafeHandle());
    // The hot list is cleared before images is destroyed at the end of scope, so the toolbar is
    // not left holding the handle of a deleted list.
    m_pFrame->m_wndToolBar.GetToolBarCtrl().SetHotImageList(nullptr);
}

// The tooltip asks its tool's window (the toolbar) for the text.
CString TooltipOf(CToolBar& bar, UINT nID)
{
    HWND hTip = (HWND)bar.SendMessage(TB_GETTOOLTIPS);
    // The notification is built as the tooltip control would send it, with the tooltip as sender
    // and the command id as idFrom; if the toolbar does not answer, lpszText stays null and the
    // result is "".
    NMTTDISPINFOA info = {};
    info.hdr.hwndFrom = hTip;
    info.hdr.idFrom = nID;
    info.hdr.code = TTN_GETDISPINFOA;
    bar.SendMessage(WM_NOTIFY, nID, (LPARAM)&info);
    return CString(info.lpszText ? info.lpszText : "");
}

TEST_F(FrameTest, TooltipIsTheTextAfterTheLineBreak)
{
    CToolBar& bar = m_pFrame->m_wndToolBar;
    ASSERT_NE(bar.SendMessage(TB_GETTOOLTIPS), 0);
    EXPECT_EQ(TooltipOf(bar, ID_CMD_A), "Tip A");
    // The text after the line break is kept as it is, leading blank included.
    EXPECT_EQ(TooltipOf(bar, ID_CMD_B), " Tip B with a leading blank");
    // This command's string has a prompt but no part after a line break, so there is no tooltip
    // text.
    EXPECT_EQ(TooltipOf(bar, ID_CMD_PROMPTONLY), "");
    // With CBRS_TOOLTIPS cleared, the toolbar no longer fills in the text.
    bar.SetBarStyle(bar.GetBarStyle() & ~CBRS_TOOLTIPS);
    EXPECT_EQ(TooltipOf(bar, ID_CMD_A), "");
}

TEST_F(FrameTest, TheTooltipControlItselfGetsTheText)
{
    CToolBar& bar = m_pFrame->m_wndToolBar;
    HWND hTip = (HWND)bar.SendMessage(TB_GETTOOLTIPS);
    ASSERT_NE(hTip, nullptr);
    char szText[80] = {0};
    TOOLINFOA ti = {};
    ti.cbSize = sizeof ti;
    ti.hwnd = bar.m_hWnd;
    ti.uId = ID_CMD_B;
    ti.lpszText = szText;
    ::SendMessageA(hTip, TTM_GETTEXTA, sizeof szText, (LPARAM)&ti);
    EXPECT_STREQ(szText, " Tip B with a leading blank");
}

TEST_F(FrameTest, IdleTimeOfTheApplicationShowsReady)
{
    Show();     // the application updates a visible main window only
    m_app.OnIdle(0);
    EXPECT_EQ(StatusText(m_pFrame->m_wndStatusBar, 0), "Ready");
}

TEST_F(FrameTest, HotToolbarButtonShowsItsPromptThenReady)
{
    CStatusBar& status = m_pFrame->m_wndStatusBar;
    CToolBar& bar = m_pFrame->m_wndToolBar;
    // Brings the bars to their idle state before the hot item changes.
    m_pFrame->OnIdleUpdateCmdUI();
    bar.SendMessage(TB_SETHOTITEM, bar.CommandToIndex(ID_CMD_B));
    EXPECT_EQ(StatusText(status, 0), "Prompt B");
    // An index of -1 leaves no hot item, and the pane goes back to the idle text.
    bar.SendMessage(TB_SETHOTITEM, (WPARAM)-1);
    EXPECT_EQ(StatusText(status, 0), "Ready");
    // Without CBRS_FLYBY the prompt stays away.
    bar.SetBarStyle(bar.GetBarStyle() & ~CBRS_FLYBY);
    bar.SendMessage(TB_SETHOTITEM, bar.CommandToIndex(ID_CMD_A));
    EXPECT_EQ(StatusText(status, 0), "Ready");
}

TEST_F(FrameTest, PointerOnAToolbarButtonShowsItsPromptUntilItLeaves)
{
    CStatusBar& status = m_pFrame->m_wndStatusBar;
    CToolBar& bar = m_pFrame->m_wndToolBar;
    m_pFrame->OnIdleUpdateCmdUI();
    CRect rc;
    bar.GetItemRect(bar.CommandToIndex(ID_CMD_A), &rc);
    CPoint pt = rc.CenterPoint();
    // The center of button A's rectangle, in toolbar client coordinates, as WM_MOUSEMOVE expects
    // in lParam.
    bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
    EXPECT_EQ(StatusText(status, 0), "Prompt A");
    bar.SendMessage(WM_MOUSELEAVE);
    EXPECT_EQ(StatusText(status, 0), "Ready");
}

TEST_F(FrameTest, HighlightedMenuItemShowsItsPromptUntilTheMenuCloses)
{
    CStatusBar& status = m_pFrame->m_wndStatusBar;
    HMENU hFile = ::GetSubMenu(::GetMenu(m_pFrame->m_hWnd), 0);
    m_pFrame->SendMessage(WM_MENUSELECT, MAKEWPARAM(ID_CMD_A, MF_STRING | MF_HILITE), (LPARAM)hFile);
    EXPECT_EQ(StatusText(status, 0), "Prompt A");
    m_pFrame->SendMessage(WM_MENUSELECT, MAKEWPARAM(ID_CMD_PROMPTONLY, MF_STRING | MF_HILITE), (LPARAM)hFile);
    EXPECT_EQ(StatusText(status, 0), "Prompt only");
    // Flags of 0xFFFF with a null menu handle mean the menu has closed.
    m_pFrame->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    EXPECT_EQ(StatusText(status, 0), "Ready");
}

TEST_F(FrameTest, KeyIndicatorsShowWhileTheirLockIsOn)
{
    CStatusBar& status = m_pFrame->m_wndStatusBar;
    ASSERT_EQ(status.GetCount(), 4);
    // GetPaneText gives the indicator text stored when the bar was created, whatever the key
    // state; StatusText below reads what the update pass leaves in the pane.
    EXPECT_EQ(status.GetPaneText(1), "CAP");
    SetToggleKey(VK_CAPITAL, true);
    SetToggleKey(VK_NUMLOCK, false);
    SetToggleKey(VK_SCROLL, true);
    m_pFrame->OnIdleUpdateCmdUI();
    EXPECT_EQ(StatusText(status, 1), "CAP");
    EXPECT_EQ(StatusText(status, 2), "");
    EXPECT_EQ(StatusText(status, 3), "SCRL");
    SetToggleKey(VK_CAPITAL, false);
    SetToggleKey(VK_NUMLOCK, true);
    SetToggleKey(VK_SCROLL, false);
    m_pFrame->OnIdleUpdateCmdUI();
    EXPECT_EQ(StatusText(status, 1), "");
    EXPECT_EQ(StatusText(status, 2), "NUM");
    EXPECT_EQ(StatusText(status, 3), "");
    // Caps Lock and Scroll Lock were turned off above, so this leaves all three toggles off.
    SetToggleKey(VK_NUMLOCK, false);
}

TEST_F(FrameTest, FirstPaneStretchesOverWhatTheIndicatorsLeave)
{
    CStatusBar& status = m_pFrame->m_wndStatusBar;
    int rights[4] = {0, 0, 0, 0};
    ASSERT_EQ(status.SendMessage(SB_GETPARTS, 4, (LPARAM)rights), 4);
    CRect rc;
    status.GetClientRect(&rc);
    // Pane 0 takes more than half the bar, and the indicators' right edges grow from left to
    // right.
    EXPECT_GT(rights[0], rc.Width() / 2);
    EXPECT_LT(rights[0], rights[1]);
    EXPECT_LT(rights[1], rights[2]);
    // Growing the frame widens the first pane only.
    int cxIndicator = rights[1] - rights[0];
    CRect rcFrame;
    m_pFrame->GetWindowRect(&rcFrame);
    // SWP_NOMOVE makes the 0, 0 position ignored; only the width grows, by 100 pixels.
    m_pFrame->SetWindowPos(nullptr, 0, 0, rcFrame.Width() + 100, rcFrame.Height(), SWP_NOMOVE | SWP_NOZORDER);
    int after[4] = {0, 0, 0, 0};
    status.SendMessage(SB_GETPARTS, 4, (LPARAM)after);
    // All 100 pixels go to the first pane, and the next indicator keeps the width it had.
    EXPECT_EQ(after[0], rights[0] + 100);
    EXPECT_EQ(after[1] - after[0], cxIndicator);
}

TEST_F(FrameTest, CommandsWithoutHandlerAreDisabledOnToolbarAndMenu)
{
    CToolBarCtrl& ctrl = m_pFrame->m_wndToolBar.GetToolBarCtrl();
    // The update pass disables each button whose command has no handler.
    m_pFrame->OnIdleUpdateCmdUI();
    EXPECT_TRUE(ctrl.IsButtonEnabled(ID_CMD_A));
    EXPECT_TRUE(ctrl.IsButtonEnabled(ID_CMD_B));
    EXPECT_FALSE(ctrl.IsButtonEnabled(ID_CMD_NOHANDLER));

    HMENU hFile = ::GetSubMenu(::GetMenu(m_pFrame->m_hWnd), 0);
    // WM_INITMENUPOPUP runs the same update for the File menu: low word 0 is its position and
    // FALSE marks it as not the system menu.
    m_pFrame->SendMessage(WM_INITMENUPOPUP, (WPARAM)hFile, MAKELPARAM(0, FALSE));
    EXPECT_FALSE(::GetMenuState(hFile, ID_CMD_A, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(::GetMenuState(hFile, ID_CMD_NOHANDLER, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(::GetMenuState(hFile, ID_APP_EXIT, MF_BYCOMMAND) & MF_GRAYED);
}

} // namespace
