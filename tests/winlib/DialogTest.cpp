// CDialog: the template from the resources, data exchange in both
// directions, OK against Escape and the close box, and the owner.
#include "WinLib.h"
#include "MessagePump.h"
#include "TestResources.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace {

// What the user does once the dialog is up; posted so it runs from the
// dialog's own loop.
enum class UserAction { TypeAndPressOK, TypeAndPressEnter, TypeAndPressEscape, TypeAndCloseBox };

class CExchangeDlg : public CDialog {
public:
    explicit CExchangeDlg(CWnd* pParent = nullptr) : CDialog(IDD_EXCHANGE, pParent) {}
    CString m_strText;
    BOOL m_bCheck = TRUE;
    UserAction m_action = UserAction::TypeAndPressOK;
    // Seen in the controls right after OnInitDialog.
    CString m_strShownText;
    int m_nShownCheck = -1;
    HWND m_hOwner = nullptr;

    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Check(pDX, IDC_CHECK, m_bCheck);
        DDX_Text(pDX, IDC_TEXT, m_strText);
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        GetDlgItemText(IDC_TEXT, m_strShownText);
        m_nShownCheck = (int)::SendDlgItemMessageA(m_hWnd, IDC_CHECK, BM_GETCHECK, 0, 0);
        m_hOwner = ::GetWindow(m_hWnd, GW_OWNER);
        // The user edits both controls, then ends the dialog.
        HWND hEdit = ::GetDlgItem(m_hWnd, IDC_TEXT);
        ::SetWindowTextA(hEdit, "typed by the user");
        ::SendDlgItemMessageA(m_hWnd, IDC_CHECK, BM_SETCHECK, BST_UNCHECKED, 0);
        ::SetFocus(hEdit);
        switch (m_action) {
        case UserAction::TypeAndPressOK:
            ::PostMessageA(::GetDlgItem(m_hWnd, IDOK), BM_CLICK, 0, 0);
            break;
        case UserAction::TypeAndPressEnter:
            ::PostMessageA(hEdit, WM_KEYDOWN, VK_RETURN, 0);
            break;
        case UserAction::TypeAndPressEscape:
            ::PostMessageA(hEdit, WM_KEYDOWN, VK_ESCAPE, 0);
            break;
        case UserAction::TypeAndCloseBox:
            ::PostMessageA(m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        }
        return FALSE;   // the focus is set
    }
};

TEST(Dialog, InitDialogMovesTheMembersIntoTheControls)
{
    CExchangeDlg dlg;
    dlg.m_strText = "C:\\Repaired\\";
    dlg.m_bCheck = TRUE;
    dlg.DoModal();
    EXPECT_EQ(dlg.m_strShownText, "C:\\Repaired\\");
    EXPECT_EQ(dlg.m_nShownCheck, BST_CHECKED);
}

TEST(Dialog, OkAndEnterTakeTheControlsValues)
{
    for (UserAction action : { UserAction::TypeAndPressOK, UserAction::TypeAndPressEnter }) {
        CExchangeDlg dlg;
        dlg.m_strText = "before";
        dlg.m_action = action;
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_strText, "typed by the user");
        EXPECT_EQ(dlg.m_bCheck, FALSE);
        EXPECT_EQ(dlg.m_hWnd, nullptr);
    }
}

TEST(Dialog, EscapeAndTheCloseBoxLeaveTheMembersAsTheyWere)
{
    for (UserAction action : { UserAction::TypeAndPressEscape, UserAction::TypeAndCloseBox }) {
        CExchangeDlg dlg;
        dlg.m_strText = "before";
        dlg.m_action = action;
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(dlg.m_strText, "before");
        EXPECT_EQ(dlg.m_bCheck, TRUE);
    }
}

TEST(Dialog, MissingTemplateFails)
{
    CDialog dlg(9999);
    EXPECT_EQ(dlg.DoModal(), -1);
}

// The application's main window, for the owner rules.
class DialogOwnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_main.CreateEx(0, nullptr, "main", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                                    nullptr, nullptr));
        m_app.m_pMainWnd = &m_main;
    }
    void TearDown() override
    {
        m_app.m_pMainWnd = nullptr;   // the loop must not be told to end
    }
    CWinApp m_app;
    CWnd m_main;
};

TEST_F(DialogOwnerTest, WithoutParentTheMainWindowOwnsTheDialog)
{
    CExchangeDlg dlg;
    dlg.DoModal();
    EXPECT_EQ(dlg.m_hOwner, m_main.m_hWnd);
}

TEST_F(DialogOwnerTest, TheGivenParentsTopLevelWindowOwnsTheDialog)
{
    CWnd other, child;
    ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
    ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &other, 1));
    CExchangeDlg dlg(&child);
    dlg.DoModal();
    EXPECT_EQ(dlg.m_hOwner, other.m_hWnd);
}

TEST_F(DialogOwnerTest, AWorkerThreadsDialogHasNoOwner)
{
    HWND hOwner = (HWND)1;
    std::atomic<bool> bDone(false);
    std::thread worker([&hOwner, &bDone] {
        CExchangeDlg dlg;
        dlg.DoModal();
        hOwner = dlg.m_hOwner;
        bDone = true;
    });
    // The main window's thread keeps handling its messages meanwhile.
    for (int i = 0; i < 250 && !bDone; ++i)
        PumpMessages(20);
    worker.join();
    EXPECT_EQ(hOwner, nullptr);
}

} // namespace
