// Selections whose folder and names do not fit the open dialog's standard
// 260-character buffer: picked in the dialog's file view as a user would
// (every file selected), they must all be added.
#include "FileListSupport.h"

#include "resource.h"

#include <algorithm>

namespace {

// The file list of an open dialog: the list view inside its shell view.
HWND FileViewOf(HWND hDlg)
{
    HWND hShellView = ::FindWindowExA(hDlg, nullptr, "SHELLDLL_DefView", nullptr);
    return hShellView ? ::FindWindowExA(hShellView, nullptr, "SysListView32", nullptr) : nullptr;
}

// Selects every file of the dialog's view (each change of the selection
// reaches the program as CDN_SELCHANGE), then presses nButton.
void SelectAllAndPress(HWND hDlg, int nFiles, int nButton)
{
    HWND hList = nullptr;
    for (int nTries = 0; nTries < 250; nTries++) {
        hList = FileViewOf(hDlg);
        if (hList && ::SendMessageA(hList, LVM_GETITEMCOUNT, 0, 0) >= nFiles)
            break;
        ::Sleep(20);
    }
    ::Sleep(300);
    if (hList) {
        LVITEMA item = {};
        item.stateMask = LVIS_SELECTED;
        item.state = LVIS_SELECTED;
        ::SendMessageA(hList, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&item);
    }
    ::Sleep(300);
    ::PostMessageA(hDlg, WM_COMMAND, MAKEWPARAM(nButton, BN_CLICKED), (LPARAM)::GetDlgItem(hDlg, nButton));
}

class LongSelectionTest : public FrameOnlyTest {
protected:
    // nFiles files whose names alone fill the standard buffer several times.
    std::vector<std::string> MakeLongNamedFiles(TestFolder& folder, int nFiles)
    {
        std::vector<std::string> paths;
        for (int i = 0; i < nFiles; i++) {
            char szName[80];
            snprintf(szName, sizeof szName, "a rather long file name, number %02d, for the list.doc", i);
            folder.MakeFile(szName, 100 + i);
            paths.push_back(folder.Path(szName));
        }
        return paths;
    }

    std::vector<std::string> Added() { return Column(View().m_listSource, 1); }

    void PickAll(int nFiles, int nButton, std::vector<std::string>& others)
    {
        DialogDriver driver([](HWND hWnd) { return FileViewOf(hWnd) != nullptr; },
                            [=](HWND hWnd) { SelectAllAndPress(hWnd, nFiles, nButton); });
        SendCommand(ID_FILE_ADD);
        EXPECT_TRUE(driver.Finish());
        others = driver.Others();
    }
};

TEST_F(LongSelectionTest, EveryFileOfASelectionBeyondTheBufferIsAdded)
{
    TestFolder folder("long");
    std::vector<std::string> paths = MakeLongNamedFiles(folder, 14);
    size_t nText = folder.Folder().size() + 1;
    for (const std::string& strPath : paths)
        nText += strPath.size() - folder.Folder().size() + 2;   // name in quotes and a blank
    ASSERT_GT(nText, 600u) << "far beyond the 260-character buffer";

    std::vector<std::string> others;
    PickAll((int)paths.size(), IDOK, others);
    EXPECT_TRUE(others.empty()) << others.front();

    // The dialog lists the folder by name and returns the selection in that
    // order; the rows are in the reverse order.
    std::vector<std::string> expected = paths;
    std::sort(expected.rbegin(), expected.rend());
    EXPECT_EQ(Added(), expected);
    EXPECT_EQ(Ticks(View().m_listSource), std::vector<bool>(paths.size(), true));
    EXPECT_EQ(Column(View().m_listSource, 2).front(), "113  bytes");
}

TEST_F(LongSelectionTest, CancellingALongSelectionAddsNothing)
{
    TestFolder folder("long-cancel");
    MakeLongNamedFiles(folder, 14);
    std::vector<std::string> others;
    PickAll(14, IDCANCEL, others);
    EXPECT_TRUE(others.empty()) << others.front();
    EXPECT_TRUE(Added().empty());
}

// A long selection, and then a short one in the next use of the command:
// the long copies are not kept past their dialog.
TEST_F(LongSelectionTest, AShortSelectionAfterALongOneAddsOnlyItsOwnFiles)
{
    TestFolder folder("long-then-short");
    std::vector<std::string> paths = MakeLongNamedFiles(folder, 14);
    std::vector<std::string> others;
    PickAll(14, IDOK, others);
    ASSERT_EQ(Added().size(), 14u);
    View().m_listSource.DeleteAllItems();

    TestFolder shortFolder("short");
    shortFolder.MakeFile("one.doc", 1);
    shortFolder.MakeFile("two.doc", 2);
    PickAll(2, IDOK, others);
    EXPECT_TRUE(others.empty()) << others.front();
    EXPECT_EQ(Added(), (std::vector<std::string>{ shortFolder.Path("two.doc"), shortFolder.Path("one.doc") }));
}

}  // namespace
