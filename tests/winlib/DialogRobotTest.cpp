// The dialog robot itself: it sees message boxes from any thread with
// their texts, icon, buttons and owner, answers them in order, and fails
// the test on boxes nobody expected.
#include "WinLib.h"
#include "DialogRobot.h"
#include "MessagePump.h"
#include "TestResources.h"

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>
#include <thread>

namespace {

using robot::Answer;
using robot::DialogRobot;
using robot::Icon;

TEST(DialogRobot, WorkerThreadsBoxIsSeenWithItsTextsIconAndNoOwner)
{
    DialogRobot robot;
    robot.Expect(Answer::Button(IDOK));
    int nResult = 0;
    std::thread worker([&nResult] {
        nResult = ::MessageBoxA(nullptr, "Uable to Open File ", "Kelvaro Salvadoc", MB_ICONINFORMATION);
    });
    worker.join();
    ASSERT_TRUE(robot.WaitForAll(5000));
    EXPECT_EQ(nResult, IDOK);
    ASSERT_EQ(robot.Seen().size(), 1u);
    const robot::SeenDialog seen = robot.Seen()[0];
    EXPECT_EQ(seen.caption, "Kelvaro Salvadoc");
    EXPECT_EQ(seen.text, "Uable to Open File ");
    EXPECT_EQ(seen.icon, Icon::Information);
    EXPECT_EQ(seen.buttons, std::vector<int>{ IDOK });
    EXPECT_EQ(seen.hOwner, nullptr);
    EXPECT_FALSE(seen.bFileDialog);
}

TEST(DialogRobot, IconsTellTheBoxTypesApart)
{
    const struct { UINT nType; Icon icon; } cases[] = {
        { MB_OK, Icon::None }, { MB_ICONINFORMATION, Icon::Information }, { MB_ICONWARNING, Icon::Warning },
        { MB_ICONERROR, Icon::Error }, { MB_ICONQUESTION, Icon::Question },
    };
    DialogRobot robot;
    for (const auto& c : cases) {
        robot.Expect(Answer::Button(IDOK));
        ::MessageBoxA(nullptr, "text", "caption", c.nType);
    }
    ASSERT_TRUE(robot.WaitForAll(5000));
    ASSERT_EQ(robot.Seen().size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(robot.Seen()[i].icon, cases[i].icon) << "type " << cases[i].nType;
}

TEST(DialogRobot, AnswersInOrderWithTheButtonsAsked)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
    DialogRobot robot;
    robot.Expect(Answer::Button(IDNO));
    robot.Expect(Answer::Button(IDYES));
    int nFirst = owner.MessageBox("Do you want to remove the selected\nfiles from the list", "Kelvaro Salvadoc",
                                  MB_YESNO | MB_ICONWARNING);
    int nSecond = owner.MessageBox("again?", "Kelvaro Salvadoc", MB_YESNO);
    ASSERT_TRUE(robot.WaitForAll(5000));
    EXPECT_EQ(nFirst, IDNO);
    EXPECT_EQ(nSecond, IDYES);
    ASSERT_EQ(robot.Seen().size(), 2u);
    EXPECT_EQ(robot.Seen()[0].text, "Do you want to remove the selected\nfiles from the list");
    EXPECT_EQ(robot.Seen()[0].buttons, (std::vector<int>{ IDYES, IDNO }));
    EXPECT_EQ(robot.Seen()[0].hOwner, owner.m_hWnd);
    EXPECT_EQ(robot.Seen()[0].icon, Icon::Warning);
}

TEST(DialogRobot, UnexpectedBoxIsClosedAndReported)
{
    DialogRobot robot;
    int nResult = ::MessageBoxA(nullptr, "nobody expects this", "surprise", MB_YESNO);
    EXPECT_EQ(nResult, IDNO);   // closed the safe way
    std::vector<std::string> unexpected = robot.TakeUnexpected();
    ASSERT_EQ(unexpected.size(), 1u);
    EXPECT_NE(unexpected[0].find("nobody expects this"), std::string::npos);
}

DialogRobot* g_pRobot = nullptr;

TEST(DialogRobot, AskingForAButtonTheBoxLacksFailsAndStillClosesIt)
{
    DialogRobot robot;
    g_pRobot = &robot;
    robot.Expect(Answer::Button(IDYES));
    EXPECT_EQ(::MessageBoxA(nullptr, "only OK here", "caption", MB_OK), IDOK);
    EXPECT_NONFATAL_FAILURE(g_pRobot->WaitForAll(3000), "no button 6");
    g_pRobot = nullptr;
}

TEST(DialogRobot, WaitingForADialogThatNeverComesIsBounded)
{
    DialogRobot robot;
    g_pRobot = &robot;
    robot.Expect(Answer::Button(IDOK));
    DWORD dwStart = ::GetTickCount();
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(g_pRobot->WaitForAll(300)), "had not appeared");
    EXPECT_LT(::GetTickCount() - dwStart, 3000u);
    // Used up here, so the robot's end does not fail this test again.
    ::MessageBoxA(nullptr, "late", "caption", MB_OK);
    g_pRobot = nullptr;
}

// A dialog with an edit and a check box, left to the robot.
class CRobotDrivenDlg : public CDialog {
public:
    CRobotDrivenDlg() : CDialog(IDD_EXCHANGE) {}
    CString m_strText = "shown";
    BOOL m_bCheck = TRUE;
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Check(pDX, IDC_CHECK, m_bCheck);
        DDX_Text(pDX, IDC_TEXT, m_strText);
    }
};

// Typing and clicking come before the answer; the controls are recorded as
// they were before; Escape and the close box end without an exchange.
TEST(DialogRobot, TypesClicksAndEndsADialogAsAsked)
{
    const struct {
        const char* label;
        Answer answer;
        INT_PTR nResult;
        const char* pszText;
        BOOL bCheck;
    } cases[] = {
        {"OK", Answer::Button(IDOK).Type(IDC_TEXT, "typed").Click(IDC_CHECK), IDOK, "typed", FALSE},
        {"Escape", Answer::EscapeKey().Type(IDC_TEXT, "typed").Click(IDC_CHECK), IDCANCEL, "shown", TRUE},
        {"CloseBox", Answer::CloseBox().Type(IDC_TEXT, "typed").Click(IDC_CHECK), IDCANCEL, "shown", TRUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DialogRobot robot;
        HWND hInspected = nullptr;
        Answer answer = c.answer;
        answer.Inspect([&hInspected](HWND hDlg) { hInspected = hDlg; });
        robot.Expect(answer);
        CRobotDrivenDlg dlg;
        EXPECT_EQ(c.nResult, dlg.DoModal());
        ASSERT_TRUE(robot.WaitForAll(5000));
        EXPECT_EQ(c.pszText, std::string(dlg.m_strText));
        EXPECT_EQ(c.bCheck, dlg.m_bCheck);
        ASSERT_EQ(1u, robot.Seen().size());
        const robot::SeenDialog seen = robot.Seen()[0];
        EXPECT_EQ(seen.hWnd, hInspected);
        EXPECT_EQ("shown", seen.edits.at(IDC_TEXT));
        EXPECT_EQ(BST_CHECKED, seen.checks.at(IDC_CHECK));
    }
}

// A dialog that, a while after it is up, shows a worker thread's box with
// no owner and waits for it, then a box of its own over itself.
class CBoxesLaterDlg : public CRobotDrivenDlg {
public:
    BOOL OnInitDialog() override
    {
        CRobotDrivenDlg::OnInitDialog();
        ::SetTimer(m_hWnd, 1, 500, ShowBoxes);
        return TRUE;
    }

private:
    static void CALLBACK ShowBoxes(HWND hDlg, UINT, UINT_PTR nID, DWORD)
    {
        ::KillTimer(hDlg, nID);
        std::thread([] { ::MessageBoxA(nullptr, "meanwhile", "caption", MB_OK); }).join();
        ::MessageBoxA(hDlg, "over it", "caption", MB_OK);
    }
};

// Kept open, a dialog waits while a box of another window comes and goes;
// a box over it ends the wait, and once that has gone the dialog is
// answered with the next expectation.
TEST(DialogRobot, KeepsADialogOpenUntilADialogHasComeOverIt)
{
    DialogRobot robot;
    robot.Expect(Answer::KeepOpen().Type(IDC_TEXT, "typed"));
    robot.Expect(Answer::Button(IDOK));   // the worker's box
    robot.Expect(Answer::Button(IDOK));   // the box over the dialog
    robot.Expect(Answer::Button(IDOK));   // the dialog again
    CBoxesLaterDlg dlg;
    EXPECT_EQ(IDOK, dlg.DoModal());
    ASSERT_TRUE(robot.WaitForAll(5000));
    EXPECT_EQ("typed", std::string(dlg.m_strText));
    const std::vector<robot::SeenDialog> seen = robot.Seen();
    ASSERT_EQ(4u, seen.size());
    EXPECT_EQ("kept open", seen[0].answer);
    EXPECT_EQ("meanwhile", seen[1].text);
    EXPECT_EQ("over it", seen[2].text);
    EXPECT_EQ(seen[0].hWnd, seen[2].hOwner);
    EXPECT_EQ(seen[0].hWnd, seen[3].hWnd);
}

} // namespace
