// The save-complete dialog, shown with the main window up as the view
// shows it at the end of a save batch: its look, its painted lines, where
// the keyboard focus starts, and what each way of closing it leaves in
// its members.
#include "MainWindowTest.h"
#include "PaintedLines.h"
#include "SaveDoneDlg.h"

namespace {

using robot::Answer;

const int kFolderEdit = 1002;
const int kViewBox = 1004;

const char kLineFace[] = "Times New Roman";
const int kLineHeight = 17;
const LabelLine kLines[] = {
    { "Finished Saving Files..", { 10, 10, 300, 30 }, RGB(234, 238, 229) },
    { "The Files have been saved in ", { 10, 35, 300, 55 }, RGB(227, 236, 215) },
    { "View saved files", { 45, 95, 200, 120 }, RGB(212, 231, 184) },
};

HWND FocusOf(HWND hDlg)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    ::GetGUIThreadInfo(::GetWindowThreadProcessId(hDlg, nullptr), &info);
    return info.hwndFocus;
}

// The control of the dialog that has the keyboard focus. Test programs
// share the display, and another one's window may have taken the
// activation: the dialog is then made active again, and a dialog gives
// the focus back to the control that had it.
HWND FocusIn(HWND hDlg)
{
    for (int i = 0; i < 40; i++) {
        HWND hFocus = FocusOf(hDlg);
        if (hFocus && ::IsChild(hDlg, hFocus))
            return hFocus;
        ::SetForegroundWindow(hDlg);
        ::Sleep(25);
    }
    return FocusOf(hDlg);
}

using SaveDoneDlgTest = MainWindowTest;

TEST_F(SaveDoneDlgTest, IsOwnedByTheFrameShowsTheFolderAndPaintsItsLines)
{
    CSaveDoneDlg dlg;
    dlg.m_strFolderText = "C:\\Repaired\\";
    bool bFocusOnOk = false;
    ClientPixels pixels;
    std::vector<RECT> children;
    m_robot.Expect(Answer::Button(IDOK).Inspect([&](HWND hDlg) {
        bFocusOnOk = FocusIn(hDlg) == ::GetDlgItem(hDlg, IDOK);
        RepaintAndCapture(hDlg, pixels);
        children = ChildRects(hDlg);
    }));
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ASSERT_TRUE(m_robot.WaitForAll(10000));
    const auto seen = m_robot.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, "Save");
    EXPECT_EQ(seen[0].hOwner, m_hFrame);
    EXPECT_EQ(seen[0].buttons, std::vector<int>{ IDOK }) << "OK only, no Cancel";
    EXPECT_EQ(seen[0].edits, (std::map<int, std::string>{ { kFolderEdit, "C:\\Repaired\\" } }));
    EXPECT_EQ(seen[0].checks, (std::map<int, int>{ { kViewBox, BST_CHECKED } }));
    EXPECT_TRUE(bFocusOnOk) << "the keyboard focus starts on OK";

    ASSERT_GT(pixels.nWidth, 0) << "no capture";
    for (const LabelLine& line : kLines)
        ExpectPaintedLine(pixels, children, line, kLineFace, kLineHeight);
    SaveBmp(pixels, CaptureFolder() + "/save_done.bmp");
}

// How many files of the batch were saved: all of them (the counts at
// first too) give the dialog's own line; fewer give both numbers in its
// place, above the folder.
TEST_F(SaveDoneDlgTest, TheLineAboveTheFolderSaysHowManyFilesWereSaved)
{
    const struct {
        int nSaved, nFiles;
        const char* text;
    } cases[] = {
        { 0, 0, "The Files have been saved in " },
        { 3, 3, "The Files have been saved in " },
        { 2, 3, "2 of 3 Files have been saved in " },
        { 1, 12, "1 of 12 Files have been saved in " },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CSaveDoneDlg dlg;
        dlg.m_strFolderText = "C:\\Repaired\\";
        dlg.m_nSavedFiles = c.nSaved;
        dlg.m_nFiles = c.nFiles;
        ClientPixels pixels;
        std::vector<RECT> children;
        m_robot.Expect(Answer::Button(IDOK).Inspect([&](HWND hDlg) {
            RepaintAndCapture(hDlg, pixels);
            children = ChildRects(hDlg);
        }));
        EXPECT_EQ(dlg.DoModal(), IDOK);
        ASSERT_TRUE(m_robot.WaitForAll(10000));

        ASSERT_GT(pixels.nWidth, 0) << "no capture";
        LabelLine line = kLines[1];
        line.pszText = c.text;
        ExpectPaintedLine(pixels, children, line, kLineFace, kLineHeight);
        if (std::string(c.text) != kLines[1].pszText) {
            EXPECT_GT(CompareLine(pixels, children, kLines[1], kLineFace, kLineHeight).nDifferent, 0)
                << "the line of a save that saved every file";
        }
        ExpectPaintedLine(pixels, children, kLines[0], kLineFace, kLineHeight);
        ExpectPaintedLine(pixels, children, kLines[2], kLineFace, kLineHeight);
    }
}

// The box and the edit are taken by OK only: Escape and the close box end
// the dialog without taking them, so the folder is still opened.
TEST_F(SaveDoneDlgTest, TheBoxAndTheEditCountOnlyWhenConfirmedWithOk)
{
    const struct {
        const char* label;
        bool bUntick;
        Answer end;
        INT_PTR nResult;
        BOOL bViewSavedFiles;
        const char* folderText;
    } cases[] = {
        { "ticked, OK", false, Answer::Button(IDOK), IDOK, TRUE, "D:\\Typed" },
        { "unticked, OK", true, Answer::Button(IDOK), IDOK, FALSE, "D:\\Typed" },
        { "unticked, Escape", true, Answer::EscapeKey(), IDCANCEL, TRUE, "C:\\Repaired\\" },
        { "unticked, close box", true, Answer::CloseBox(), IDCANCEL, TRUE, "C:\\Repaired\\" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Answer answer = c.end;
        answer.Type(kFolderEdit, "D:\\Typed");
        if (c.bUntick)
            answer.Click(kViewBox);
        m_robot.Expect(answer);
        CSaveDoneDlg dlg;
        dlg.m_strFolderText = "C:\\Repaired\\";
        EXPECT_EQ(dlg.DoModal(), c.nResult);
        ASSERT_TRUE(m_robot.WaitForAll(10000));
        EXPECT_EQ(dlg.m_bViewSavedFiles, c.bViewSavedFiles);
        EXPECT_STREQ((const char*)dlg.m_strFolderText, c.folderText);
    }
}

}  // namespace
