// Selections whose folder and names do not fit the open dialog's standard
// 260-character buffer: picked in the dialog's file view as a user would,
// they must all be added; cancelled, none.

#include "DialogDriver.h"
#include "ListRows.h"
#include "MainWindowTest.h"
#include "TestFolder.h"
#include "resource.h"

#include <algorithm>

namespace {

// Files whose names alone fill the standard buffer several times; their
// names, in the order the dialog lists them (by name).
std::vector<std::string> MakeLongNamedFiles(TestFolder& folder, int nFiles)
{
    std::vector<std::string> names;
    for (int i = 0; i < nFiles; i++) {
        char szName[80];
        snprintf(szName, sizeof szName, "a rather long file name, number %02d, for the list.doc", i);
        folder.MakeFile(szName, 100 + i);
        names.push_back(szName);
    }
    return names;
}

class LongSelectionTest : public MainWindowTest {
protected:
    void PickInTheDialog(const std::vector<std::string>& names)
    {
        m_robot.Expect(robot::Answer::SelectFiles(names));
        SendMessageA(m_hFrame, WM_COMMAND, ID_FILE_ADD, 0);
        ASSERT_TRUE(m_robot.WaitForAll(20000));
    }
    std::vector<std::string> Added() { return Column(View().m_listSource, 1); }
};

TEST_F(LongSelectionTest, EveryFileOfASelectionBeyondTheBufferIsAdded)
{
    TestFolder folder("long");
    const std::vector<std::string> names = MakeLongNamedFiles(folder, 14);
    size_t nText = folder.Folder().size() + 1;
    for (const std::string& strName : names)
        nText += strName.size() + 3;   // in quotes, and a blank
    ASSERT_GT(nText, 3 * 260u) << "far beyond the standard buffer";

    PickInTheDialog(names);

    // The rows are in the reverse of the dialog's order.
    std::vector<std::string> expected;
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        expected.push_back(folder.Path(*it));
    EXPECT_EQ(Added(), expected);
    EXPECT_EQ(Ticks(View().m_listSource), std::vector<bool>(names.size(), true));
    EXPECT_EQ(Column(View().m_listSource, 2).front(), "113  bytes");
}

// The copies of a long selection belong to one use of the dialog: a short
// selection the next time adds only its own files.
TEST_F(LongSelectionTest, AShortSelectionAfterALongOneAddsOnlyItsOwnFiles)
{
    TestFolder folder("long-then-short");
    PickInTheDialog(MakeLongNamedFiles(folder, 14));
    ASSERT_EQ(Added().size(), 14u);
    View().m_listSource.DeleteAllItems();

    TestFolder shortFolder("short");
    shortFolder.MakeFile("one.doc", 1);
    shortFolder.MakeFile("two.doc", 2);
    PickInTheDialog({ "one.doc", "two.doc" });
    EXPECT_EQ(Added(), (std::vector<std::string>{ shortFolder.Path("two.doc"), shortFolder.Path("one.doc") }));
}

// The file list of an open dialog: the list view inside its shell view.
HWND FileViewOf(HWND hDlg)
{
    HWND hShellView = ::FindWindowExA(hDlg, nullptr, "SHELLDLL_DefView", nullptr);
    return hShellView ? ::FindWindowExA(hShellView, nullptr, "SysListView32", nullptr) : nullptr;
}

using LongSelectionCancelTest = FrameOnlyTest;

// Every file selected (each change of the selection reaches the program),
// then Cancel: the dialog ends without an error, and nothing is added.
TEST_F(LongSelectionCancelTest, CancellingALongSelectionAddsNothing)
{
    TestFolder folder("long-cancel");
    const int nFiles = (int)MakeLongNamedFiles(folder, 14).size();
    DialogDriver driver([](HWND hWnd) { return FileViewOf(hWnd) != nullptr; },
                        [nFiles](HWND hDlg) {
                            HWND hList = nullptr;
                            for (int nTries = 0; nTries < 250; nTries++) {
                                hList = FileViewOf(hDlg);
                                if (hList && ::SendMessageA(hList, LVM_GETITEMCOUNT, 0, 0) >= nFiles)
                                    break;
                                ::Sleep(20);
                            }
                            ::Sleep(300);
                            LVITEMA item = {};
                            item.stateMask = LVIS_SELECTED;
                            item.state = LVIS_SELECTED;
                            ::SendMessageA(hList, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&item);
                            ::Sleep(300);
                            ::PostMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                                           (LPARAM)::GetDlgItem(hDlg, IDCANCEL));
                        });
    SendCommand(ID_FILE_ADD);
    EXPECT_TRUE(driver.Finish());
    EXPECT_TRUE(driver.Others().empty()) << driver.Others().front();
    EXPECT_EQ(View().m_listSource.GetItemCount(), 0);
}

}  // namespace
