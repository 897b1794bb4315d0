// The main window as the program starts it: title, icon, toolbar, band
// bar, menu, status bar, command routing, focus, size, help and closing.
#include "ListRows.h"
#include "MainWindowTest.h"
#include "ShellRecorder.h"
#include "resource.h"

#include <cstring>

namespace {

// Fixture that adds shell-call recording to MainWindowTest, so a test can check what the frame
// asks the shell to open.
class MainFrameTest : public MainWindowTest {
protected:
    // The recorder is installed once for the whole suite, before the SetUp of any test in it.
    static void SetUpTestSuite() { ASSERT_TRUE(InstallShellRecorder()); }
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The watch is tied to the frame's handle, so it can only start after the base SetUp has
        // set m_hFrame.
        WatchWindowForShellCalls(m_hFrame);
        // Clears whatever was recorded while the frame started, so each test begins with an empty
        // list of shell calls.
        TakeShellCalls();
    }
};

TEST_F(MainFrameTest, TitleIsSetOnceAndStays)
{
    EXPECT_EQ(robot::WindowText(m_hFrame), "Kelvaro Salvadoc Version 5.0.1");
    EXPECT_TRUE(::IsWindowVisible(m_hFrame));
    // The frame must be the application's main window, which closing later sets back to null.
    EXPECT_EQ(g_testApp.m_pMainWnd, m_pFrame);
    // Idle updates, menu tracking and stage changes leave it alone.
    SendMessageA(m_hFrame, WM_MENUSELECT, MAKEWPARAM(ID_FILE_ADD, MF_HILITE), (LPARAM)::GetMenu(m_hFrame));
    // Lets idle processing run after the menu highlight, so any retitling it triggered would
    // already show.
    PumpMessages(100);
    // One source row, then two stage changes; the title read afterwards must match the one read
    // before them.
    AddRow(View().m_listSource, "a.doc", "C:\\a.doc", true);
    View().SetStage(STAGE_REPAIRING);
    View().SetStage(STAGE_REPAIRED);
    PumpMessages(100);
    EXPECT_EQ(robot::WindowText(m_hFrame), "Kelvaro Salvadoc Version 5.0.1");
}

TEST_F(MainFrameTest, FrameClassHasNothingAndTheBigIconIsSet)
{
    // Class style, cursor, brush and class icon are all zero, so the icon checked below is set on
    // the window and not on its class.
    EXPECT_EQ((UINT)::GetClassLongA(m_hFrame, GCL_STYLE), 0u);
    EXPECT_EQ(::GetClassLongPtrA(m_hFrame, GCLP_HCURSOR), 0u);
    EXPECT_EQ(::GetClassLongPtrA(m_hFrame, GCLP_HBRBACKGROUND), 0u);
    EXPECT_EQ(::GetClassLongPtrA(m_hFrame, GCLP_HICON), 0u);
    EXPECT_FALSE(::GetWindowLongA(m_hFrame, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    EXPECT_EQ((DWORD)::GetWindowLongA(m_hFrame, GWL_STYLE) & WS_OVERLAPPEDWINDOW, (DWORD)WS_OVERLAPPEDWINDOW);
    EXPECT_NE(::SendMessageA(m_hFrame, WM_GETICON, ICON_BIG, 0), 0) << "icon 128";
    // WM_GETICON with ICON_SMALL returns 0 because only the big icon was set.
    EXPECT_EQ(::SendMessageA(m_hFrame, WM_GETICON, ICON_SMALL, 0), 0) << "no small icon is set";
}

TEST_F(MainFrameTest, ToolbarHasSixButtonsWithTheirCommandsTextsAndPictures)
{
    CToolBar& toolBar = m_pFrame->m_wndToolBar;
    // The command and text arrays are indexed by button position, and both follow the order the
    // loop walks.
    const UINT commands[] = { ID_FILE_ADD, ID_FILE_REMOVE_SELECTED, ID_TOOL_REPAIR,
                              ID_TOOL_SAVE, ID_TOOL_SETTINGS, ID_HELP_CONTENTS };
    const char* texts[] = { "Add File", "Remove", "Repair File", "Save File", "Setting", "Help" };
    // A fatal check here stops the loop from reading buttons past the six in the tables.
    ASSERT_EQ(toolBar.SendMessage(TB_BUTTONCOUNT), 6);
    for (int i = 0; i < 6; i++) {
        SCOPED_TRACE("button " + std::to_string(i));
        TBBUTTON button = {};
        ASSERT_TRUE(toolBar.SendMessage(TB_GETBUTTON, i, (LPARAM)&button));
        EXPECT_EQ((UINT)button.idCommand, commands[i]);
        EXPECT_FALSE(button.fsStyle & TBSTYLE_SEP);
        // Button i uses image i, and the same index picks its picture in both the normal and the
        // hot image lists.
        EXPECT_EQ(button.iBitmap, i) << "picture i of each strip";
        EXPECT_EQ(std::string(toolBar.GetButtonText(i)), texts[i]);
        // TB_ISBUTTONENABLED takes a command ID, not a button index.
        EXPECT_TRUE(toolBar.SendMessage(TB_ISBUTTONENABLED, commands[i])) << "every command is enabled";
    }
    // TB_COMMANDTOINDEX returns -1 for a command that no button carries.
    EXPECT_EQ(toolBar.SendMessage(TB_COMMANDTOINDEX, ID_FILE_REMOVE_ALL), -1) << "Remove All: menu only";

    HIMAGELIST hNormal = (HIMAGELIST)toolBar.SendMessage(TB_GETIMAGELIST);
    HIMAGELIST hHot = (HIMAGELIST)toolBar.SendMessage(TB_GETHOTIMAGELIST);
    ASSERT_NE(hNormal, nullptr);
    ASSERT_NE(hHot, nullptr);
    // Two distinct lists mean the hot picture differs from the normal one.
    EXPECT_NE(hNormal, hHot);
    for (HIMAGELIST hList : { hNormal, hHot }) {
        EXPECT_EQ(ImageList_GetImageCount(hList), 6);
        int cx = 0, cy = 0;
        ImageList_GetIconSize(hList, &cx, &cy);
        EXPECT_EQ(cx, 50);
        EXPECT_EQ(cy, 50);
    }
    // The button size packs width in the low word and height in the high word, so the buttons are
    // 60 wide and 75 tall.
    const DWORD dwSize = (DWORD)toolBar.SendMessage(TB_GETBUTTONSIZE);
    EXPECT_EQ(LOWORD(dwSize), 60);
    EXPECT_EQ(HIWORD(dwSize), 75);
    EXPECT_TRUE(toolBar.GetStyle() & TBSTYLE_FLAT);
    // Masking and then comparing with both bits requires tooltips and flyby prompts together; one
    // bit alone fails.
    EXPECT_EQ(toolBar.GetBarStyle() & (CBRS_TOOLTIPS | CBRS_FLYBY), (DWORD)(CBRS_TOOLTIPS | CBRS_FLYBY));
    EXPECT_NE(toolBar.SendMessage(TB_GETTOOLTIPS), 0);
}

TEST_F(MainFrameTest, TheToolbarIsTheOnlyBandOfTheBandBar)
{
    CReBar& reBar = m_pFrame->m_wndReBar;
    // The control IDs are checked as raw values on both the band bar and the toolbar.
    EXPECT_EQ(::GetDlgCtrlID(reBar.m_hWnd), 0xE804);
    EXPECT_TRUE(reBar.GetStyle() & RBS_BANDBORDERS);
    ASSERT_EQ(reBar.GetBandCount(), 1u);
    REBARBANDINFOA band = {};
    band.cbSize = sizeof band;
    // GetBandInfo needs cbSize set, and the mask asks only for the child window and the band
    // style.
    band.fMask = RBBIM_CHILD | RBBIM_STYLE;
    ASSERT_TRUE(reBar.GetBandInfo(0, &band));
    EXPECT_EQ(band.hwndChild, m_pFrame->m_wndToolBar.m_hWnd);
    EXPECT_EQ(band.fStyle & (RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP), (UINT)(RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP));
    EXPECT_EQ(::GetDlgCtrlID(m_pFrame->m_wndToolBar.m_hWnd), 0xE800);
}

TEST_F(MainFrameTest, MenuItemsCarryTheirCommands)
{
    HMENU hMenu = ::GetMenu(m_hFrame);
    ASSERT_NE(hMenu, nullptr);
    // An item is addressed by popup index and position within that popup, the way the menu API
    // reads it.
    struct Item { int nPopup, nPos; const char* pszText; UINT nID; };
    // Position 2 of the Tool popup is missing from the table on purpose; the last check of the
    // test requires a separator there.
    const Item items[] = {
        { 0, 0, "Add File...", ID_FILE_ADD }, { 0, 1, "Remove Selected", ID_FILE_REMOVE_SELECTED },
        { 0, 2, "Remove All", ID_FILE_REMOVE_ALL }, { 0, 3, "E&xit", ID_APP_EXIT },
        { 1, 0, "&Repair File", ID_TOOL_REPAIR }, { 1, 1, "Save File", ID_TOOL_SAVE },
        { 1, 3, "&Settings", ID_TOOL_SETTINGS },
        { 2, 0, "&Help", ID_HELP_CONTENTS }, { 2, 1, "&About Salvadoc...", ID_APP_ABOUT },
    };
    // The popup texts keep their & accelerator markers, because GetMenuStringA returns the text as
    // stored.
    const char* popups[] = { "&File", "&Tool", "&Help" };
    ASSERT_EQ(::GetMenuItemCount(hMenu), 3);
    for (int i = 0; i < 3; i++) {
        char szText[64] = {0};
        ::GetMenuStringA(hMenu, i, szText, sizeof szText, MF_BYPOSITION);
        EXPECT_STREQ(szText, popups[i]);
    }
    for (const Item& item : items) {
        SCOPED_TRACE(item.pszText);
        HMENU hPopup = ::GetSubMenu(hMenu, item.nPopup);
        char szText[64] = {0};
        ::GetMenuStringA(hPopup, item.nPos, szText, sizeof szText, MF_BYPOSITION);
        EXPECT_STREQ(szText, item.pszText);
        // GetMenuItemID returns the command ID each item sends when chosen.
        EXPECT_EQ(::GetMenuItemID(hPopup, item.nPos), item.nID);
    }
    EXPECT_EQ(::GetMenuState(::GetSubMenu(hMenu, 1), 2, MF_BYPOSITION) & MF_SEPARATOR, (UINT)MF_SEPARATOR);
}

TEST_F(MainFrameTest, StatusBarShowsThePromptOfTheHighlightedItem)
{
    CStatusBar& statusBar = m_pFrame->m_wndStatusBar;
    // Four panes: the message pane followed by the three key indicators.
    ASSERT_EQ(statusBar.GetCount(), 4);
    const UINT panes[] = { ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL };
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(statusBar.GetItemID(i), panes[i]);
    // The idle prompt comes when the frame's queue runs dry, which takes
    // longer on a busy machine: waited for, as the prompts below are.
    PumpUntil([&] { return std::string(statusBar.GetPaneText(0)) == "Ready"; }, 1000);
    // Repeating the check after PumpUntil makes a timeout fail and show the text actually in the
    // pane.
    EXPECT_EQ(std::string(statusBar.GetPaneText(0)), "Ready");

    HMENU hMenu = ::GetMenu(m_hFrame);
    // Save File has no entry here, so only the other commands' prompts are checked against the
    // menu highlight.
    const struct { UINT nID; const char* pszPrompt; } prompts[] = {
        { ID_FILE_ADD, "Add File" }, { ID_FILE_REMOVE_SELECTED, "Remove the selected file" },
        { ID_FILE_REMOVE_ALL, "Remove all files form the list" }, { ID_TOOL_REPAIR, "Repair the selected files" },
        { ID_TOOL_SETTINGS, "Configure Salvadoc" }, { ID_HELP_CONTENTS, "Word help" },
    };
    for (const auto& prompt : prompts) {
        ::SendMessageA(m_hFrame, WM_MENUSELECT, MAKEWPARAM(prompt.nID, MF_HILITE), (LPARAM)hMenu);
        PumpUntil([&] { return std::string(statusBar.GetPaneText(0)) == prompt.pszPrompt; }, 1000);
        EXPECT_EQ(std::string(statusBar.GetPaneText(0)), prompt.pszPrompt);
    }
    // The menu closes: back to "Ready".
    ::SendMessageA(m_hFrame, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    PumpUntil([&] { return std::string(statusBar.GetPaneText(0)) == "Ready"; }, 1000);
    EXPECT_EQ(std::string(statusBar.GetPaneText(0)), "Ready");
}

// The pointer resting on a button: the hot picture, the prompt in pane 0
// and the tooltip, texts exactly as the string table has them.
TEST_F(MainFrameTest, RestingOnAButtonShowsItsPromptAndTooltip)
{
    CToolBar& toolBar = m_pFrame->m_wndToolBar;
    CStatusBar& statusBar = m_pFrame->m_wndStatusBar;
    // The toolbar's own tooltip control, used as the sender of the notification built below.
    HWND hTip = (HWND)toolBar.SendMessage(TB_GETTOOLTIPS);
    ASSERT_NE(hTip, nullptr);
    // The tip texts keep their leading spaces and lower case exactly as they are stored.
    const struct { UINT nID; const char* pszPrompt; const char* pszTip; } buttons[] = {
        { ID_FILE_ADD, "Add File", "Add File to the list" },
        { ID_FILE_REMOVE_SELECTED, "Remove the selected file", " Remove file form the list" },
        { ID_TOOL_REPAIR, "Repair the selected files", " Repair the selected file" },
        { ID_TOOL_SAVE, "Save the selected files", "save the selected file" },
        { ID_TOOL_SETTINGS, "Configure Salvadoc", "Configure Salvadoc" },
        { ID_HELP_CONTENTS, "Word help", "Help" },
    };
    for (int i = 0; i < 6; i++) {
        SCOPED_TRACE(buttons[i].pszPrompt);
        // Setting the hot item by index stands in for the pointer resting on the button, and the
        // flyby prompt follows it into pane 0.
        toolBar.SendMessage(TB_SETHOTITEM, i);
        EXPECT_EQ(toolBar.SendMessage(TB_GETHOTITEM), i);
        PumpUntil([&] { return std::string(statusBar.GetPaneText(0)) == buttons[i].pszPrompt; }, 1000);
        EXPECT_EQ(std::string(statusBar.GetPaneText(0)), buttons[i].pszPrompt);

        // A TTN_GETDISPINFOA notification built by hand, as the tooltip would send it, with the
        // button's command ID as idFrom.
        NMTTDISPINFOA info = {};
        info.hdr.hwndFrom = hTip;
        info.hdr.idFrom = buttons[i].nID;
        info.hdr.code = TTN_GETDISPINFOA;
        toolBar.SendMessage(WM_NOTIFY, buttons[i].nID, (LPARAM)&info);
        // The struct starts zeroed, so a null lpszText means no handler filled in a text.
        ASSERT_NE(info.lpszText, nullptr);
        EXPECT_STREQ(info.lpszText, buttons[i].pszTip);
    }
}

TEST_F(MainFrameTest, CommandsOfTheToolbarAndMenuReachTheView)
{
    // Repair File with an empty list: the view's guard answers.
    m_robot.Expect(robot::Answer::Button(IDOK));
    SendCommand(ID_TOOL_REPAIR);
    // The robot must have answered the expected box within five seconds, or the test stops here.
    ASSERT_TRUE(m_robot.WaitForAll(5000));
    ASSERT_EQ(m_robot.Seen().size(), 1u);
    EXPECT_EQ(m_robot.Seen()[0].text, "Add file(s) in the list to repair");

    // The same command as a toolbar button's click notification.
    m_robot.Expect(robot::Answer::Button(IDOK));
    ::SendMessageA(m_hFrame, WM_COMMAND, MAKEWPARAM(ID_TOOL_REPAIR, BN_CLICKED),
                   (LPARAM)m_pFrame->m_wndToolBar.m_hWnd);
    ASSERT_TRUE(m_robot.WaitForAll(5000));
    // Seen() keeps earlier boxes, so a count of 2 shows the click notification raised a second
    // box.
    EXPECT_EQ(m_robot.Seen().size(), 2u);
}

TEST_F(MainFrameTest, HelpOpensTheHelpFileThroughTheShell)
{
    SendCommand(ID_HELP_CONTENTS);
    // TakeShellCalls hands over the recorded calls and empties the list, so the single call here
    // is the help command's.
    const auto calls = TakeShellCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].hWnd, nullptr);
    EXPECT_EQ(calls[0].strVerb, "open");
    EXPECT_EQ(calls[0].strFile, "help.chm");
    EXPECT_FALSE(calls[0].bParameters);
    EXPECT_FALSE(calls[0].bDirectory);
    EXPECT_EQ(calls[0].nShowCmd, SW_SHOWNORMAL);
    // Opening help leaves the frame in place.
    EXPECT_TRUE(::IsWindow(m_hFrame));
}

// Every way of closing opens the web page first, while the window still
// exists, and then destroys the frame.
TEST_F(MainFrameTest, EveryWayOfClosingOpensTheWebPageFirst)
{
    // Alt+F4 and WM_CLOSE are posted, so they only act once PumpUntil pumps the queue. The Alt+F4
    // lParam is a repeat count of one with bit 29 set, meaning Alt is held.
    const struct { const char* pszWay; std::function<void(HWND)> close; } ways[] = {
        { "File, Exit", [](HWND h) { ::SendMessageA(h, WM_COMMAND, ID_APP_EXIT, 0); } },
        { "close box", [](HWND h) { ::SendMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0); } },
        { "Alt+F4", [](HWND h) { ::PostMessageA(h, WM_SYSKEYDOWN, VK_F4, 0x20000001); } },
        { "WM_CLOSE", [](HWND h) { ::PostMessageA(h, WM_CLOSE, 0, 0); } },
    };
    bool bFirst = true;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.pszWay);
        // The first way uses the frame from the fixture's SetUp. Later ways build a new frame with
        // the base SetUp only, so the shell watch is added again by hand.
        if (!bFirst) {
            MainWindowTest::SetUp();
            WatchWindowForShellCalls(m_hFrame);
        }
        bFirst = false;
        // Drops the calls made while the new frame started.
        TakeShellCalls();
        way.close(m_hFrame);
        // Waits up to three seconds for the frame to be destroyed.
        EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(m_hFrame); }, 3000)) << "the frame is gone";
        const auto calls = TakeShellCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].hWnd, nullptr);
        EXPECT_EQ(calls[0].strVerb, "open");
        EXPECT_EQ(calls[0].strFile, "http://www.example.com/salvadoc/");
        EXPECT_FALSE(calls[0].bParameters);
        EXPECT_FALSE(calls[0].bDirectory);
        EXPECT_EQ(calls[0].nShowCmd, SW_SHOWNORMAL);
        // The recorder noted, at the moment of the shell call, that the watched frame still
        // existed.
        EXPECT_TRUE(calls[0].bWatchedWindowAlive) << "opened before the window went";
        // The application's main-window pointer is cleared once the frame is gone.
        EXPECT_EQ(g_testApp.m_pMainWnd, nullptr);
    }
}

// The focus can only be set in the active window, and another test program
// sharing the display may hold the activation for a moment: the frame is
// activated and given the focus until it has it, and each time it is the
// view that ends up with it.
TEST_F(MainFrameTest, FocusGoesOnToTheView)
{
    // PumpUntil repeats the whole attempt until the view has the focus or five seconds pass.
    // Clearing the focus first makes setting it on the frame a real change on every try.
    EXPECT_TRUE(PumpUntil([this] {
        ::SetForegroundWindow(m_hFrame);
        ::SetFocus(nullptr);
        ::SetFocus(m_hFrame);
        // Gives the frame time to pass the focus on to the view.
        PumpMessages(20);
        return ::GetFocus() == View().m_hWnd;
    }, 5000)) << "the focus is on " << ::GetFocus() << ", not on the view " << View().m_hWnd;
}

// After each resize the view fills the space between the bars, and its
// children are placed from the frame's client size, not the view's.
TEST_F(MainFrameTest, ResizingLaysTheViewOutFromTheFrameClientSize)
{
    for (CSize size : { CSize(900, 700), CSize(1120, 820) }) {
        // SWP_NOMOVE keeps the position, and the size given is the outer window size, not the
        // client size.
        m_pFrame->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOMOVE);
        PumpMessages(30);
        const CSize client = FrameClientSize();
        SCOPED_TRACE(std::to_string(client.cx) + " x " + std::to_string(client.cy));

        RECT rcBand, rcStatus, rcView;
        ::GetWindowRect(m_pFrame->m_wndReBar.m_hWnd, &rcBand);
        ::GetWindowRect(m_pFrame->m_wndStatusBar.m_hWnd, &rcStatus);
        ::GetWindowRect(View().m_hWnd, &rcView);
        EXPECT_EQ(rcView.top, rcBand.bottom);
        EXPECT_EQ(rcView.bottom, rcStatus.top);
        // The view spans the full client width and fills exactly the height between the band bar
        // and the status bar.
        EXPECT_EQ(rcView.right - rcView.left, client.cx);

        RECT rcList;
        ::GetWindowRect(View().m_listSource.m_hWnd, &rcList);
        ::MapWindowPoints(nullptr, View().m_hWnd, (LPPOINT)&rcList, 2);
        // With a client size of 1000 x 600, the list is expected at (50,100)-(950,420) and the
        // status rectangle at (100,450)-(900,470).
        EXPECT_EQ(CRect(rcList), CRect(50, 100, client.cx - 50, client.cy - 180));
        EXPECT_EQ(View().m_rcStatus, CRect(100, client.cy - 150, client.cx - 100, client.cy - 130));
    }
    // Minimized, the frame passes on a client size of 0 x 0.
    m_pFrame->ShowWindow(SW_MINIMIZE);
    PumpMessages(30);
    // The same formulas applied to a client size of 0 x 0 give these negative edges.
    EXPECT_EQ(View().m_rcStatus, CRect(100, -150, -100, -130));
    m_pFrame->ShowWindow(SW_RESTORE);
    PumpMessages(30);
    const CSize client = FrameClientSize();
    // After restoring, the layout follows the real client size again.
    EXPECT_EQ(View().m_rcStatus, CRect(100, client.cy - 150, client.cx - 100, client.cy - 130));
}

// Start-up when the frame cannot be created: the failed frame has deleted
// itself; InitInstance forgets it and says so.
HHOOK g_hRefuseViewHook = nullptr;
// Counts how many creations the hook refused.
int g_nRefused = 0;

// Refuses the creation of the view (the frame's pane), step 2 of OnCreate.
LRESULT CALLBACK RefuseViewCreation(int nCode, WPARAM wParam, LPARAM lParam)
{
    // Returning nonzero from a CBT hook for HCBT_CREATEWND stops that window from being created.
    if (nCode == HCBT_CREATEWND) {
        const CREATESTRUCTA* pcs = ((CBT_CREATEWNDA*)lParam)->lpcs;
        // For a child window, hMenu carries its control ID, so only the child with this ID is
        // refused.
        if ((pcs->style & WS_CHILD) && (UINT_PTR)pcs->hMenu == 0xE900) {
            g_nRefused++;
            return 1;
        }
    }
    // Every other creation is passed on unchanged.
    return ::CallNextHookEx(g_hRefuseViewHook, nCode, wParam, lParam);
}

// A top-level window of this process with this title, or null. Other test
// programs running at the same time have main windows of their own.
struct OwnWindowSearch {
    const char* pszTitle;
    HWND hFound;
};

// EnumWindows callback: it matches a window by owning process and exact title.
BOOL CALLBACK MatchOwnWindow(HWND hWnd, LPARAM lParam)
{
    OwnWindowSearch* pSearch = reinterpret_cast<OwnWindowSearch*>(lParam);
    DWORD dwProcess = 0;
    ::GetWindowThreadProcessId(hWnd, &dwProcess);
    char szTitle[256] = "";
    ::GetWindowTextA(hWnd, szTitle, sizeof szTitle);
    // Windows of other processes are skipped, even when their titles match.
    if (dwProcess == ::GetCurrentProcessId() && strcmp(szTitle, pSearch->pszTitle) == 0) {
        pSearch->hFound = hWnd;
        // Returning FALSE stops the enumeration at the first match.
        return FALSE;
    }
    return TRUE;
}

HWND FindOwnWindow(const char* pszTitle)
{
    OwnWindowSearch search = { pszTitle, nullptr };
    ::EnumWindows(MatchOwnWindow, (LPARAM)&search);
    // Stays null when no window matched.
    return search.hFound;
}

TEST(StartUpTest, AFailedFrameEndsStartUpQuietly)
{
    InitTestApp();
    g_wizardHooks.bStartJobs = FALSE;
    // The hook is set on this thread only, and InitInstance below runs on this same thread.
    g_hRefuseViewHook = ::SetWindowsHookExA(WH_CBT, RefuseViewCreation, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(g_hRefuseViewHook, nullptr);
    // The robot records any dialog that appears; this test expects none.
    robot::DialogRobot robot;   // nothing may be shown
    const BOOL bStarted = g_testApp.InitInstance();
    ::UnhookWindowsHookEx(g_hRefuseViewHook);
    // Exactly one refusal: the view's creation was attempted once and not retried.
    EXPECT_EQ(g_nRefused, 1) << "the view's creation was refused";
    EXPECT_FALSE(bStarted);
    EXPECT_EQ(g_testApp.m_pMainWnd, nullptr);
    // Neither title may remain on a window of this process after the failed start.
    EXPECT_EQ(FindOwnWindow("Kelvaro Salvadoc Version 5.0.1"), nullptr);
    EXPECT_EQ(FindOwnWindow("Salvadoc"), nullptr);
    // Pumps messages so that any posted box would have appeared before Seen() is checked.
    PumpMessages(50);
    EXPECT_TRUE(robot.Seen().empty());
    // Restores the wizard hooks changed above so that later tests start from the defaults.
    ResetWizardHooks();
}

}  // namespace
