// CFileDialog driven by the dialog robot as a user would: picking several
// files, one file, cancelling; the hook's notifications reach the object.
#include "WinLib.h"
#include "DialogRobot.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>

namespace {

using robot::Answer;
using robot::DialogRobot;

// A scratch folder with a few empty .doc files.
class DocFolder : public CScratchFolder {
public:
    // The folder name holds the process id, so two test processes running at once never share a
    // folder. Each name is written as a file with empty contents.
    explicit DocFolder(const std::vector<std::string>& names)
        : CScratchFolder("winlib_filedialog_" + std::to_string(::GetCurrentProcessId()))
    {
        for (const std::string& name : names)
            Put(name, Bytes());
    }
};

// Notes the hook notifications and what the dialog window answers then.
class CNotingFileDialog : public CFileDialog {
public:
    // TRUE makes this an open dialog. The filter uses '|' between its parts and ends with "||".
    CNotingFileDialog(DWORD dwFlags)
        : CFileDialog(TRUE, "*.doc", nullptr, dwFlags, "Word Files (*.doc)|*.doc||") {}
    CString m_strFolderAtInit;
    CString m_strSpecAtOK;
    CString m_strSpecAtSelChange;     // the last one
    int m_nSelChanges = 0;
    bool m_bParentIsDialog = false;
    int m_nInitDone = 0;

    // Counting the calls lets the tests check that the notification came exactly once.
    void OnInitDone() override
    {
        ++m_nInitDone;
        m_strFolderAtInit = GetFolderPath();
        // GetParent is checked before it is dereferenced. The last term makes two null handles
        // fail to count as a match.
        m_bParentIsDialog = GetParent() && GetParent()->m_hWnd == GetDialogHwnd() && GetDialogHwnd();
    }
    void OnFileNameChange() override
    {
        ++m_nSelChanges;
        char szSpec[512] = {0};
        ::SendMessageA(GetDialogHwnd(), CDM_GETSPEC, sizeof szSpec, (LPARAM)szSpec);
        m_strSpecAtSelChange = szSpec;
    }
    BOOL OnFileNameOK() override
    {
        // What CMultiFileDialog asks for: the typed names, from the dialog window.
        char szSpec[512] = {0};
        // The hook's window is a child of the explorer dialog, and the CDM_ messages are answered
        // by that dialog, the parent.
        GetParent()->SendMessage(CDM_GETSPEC, sizeof szSpec, (LPARAM)szSpec);
        m_strSpecAtOK = szSpec;
        // Returning FALSE accepts the names, so the dialog closes with IDOK.
        return FALSE;
    }
};

// The loop walks GetStartPosition and GetNextPathName until the position is null, keeping the
// paths in buffer order. A null start position gives an empty vector.
std::vector<std::string> PickedPaths(const CFileDialog& dlg)
{
    std::vector<std::string> paths;
    POSITION pos = dlg.GetStartPosition();
    while (pos)
        paths.push_back(dlg.GetNextPathName(pos).GetString());
    return paths;
}

TEST(FileDialog, TwoFilesTypedInTheNameBoxAreBothPicked)
{
    DocFolder folder({ "a.doc", "b.doc", "c.doc" });
    CNotingFileDialog dlg(OFN_ALLOWMULTISELECT);
    // The dialog holds only this pointer into the folder's string, so folder has to outlive
    // DoModal, as it does here.
    dlg.m_ofn.lpstrInitialDir = folder.Folder().c_str();
    DialogRobot robot;
    // Quoted names separated by spaces are how the name box takes several files at once.
    robot.Expect(Answer::FileName("\"a.doc\" \"b.doc\""));
    ASSERT_EQ(dlg.DoModal(), IDOK);
    ASSERT_TRUE(robot.WaitForAll(5000));

    // Both names are joined to the initial folder and kept in the order they were typed.
    EXPECT_EQ(PickedPaths(dlg), (std::vector<std::string>{ folder.Folder() + "\\a.doc", folder.Folder() + "\\b.doc" }));
    EXPECT_EQ(dlg.m_nInitDone, 1);
    EXPECT_TRUE(dlg.m_bParentIsDialog);
    EXPECT_STRCASEEQ(dlg.m_strFolderAtInit, folder.Folder().c_str());
    EXPECT_EQ(dlg.m_strSpecAtOK, "\"a.doc\" \"b.doc\"");
    EXPECT_EQ(dlg.m_hWnd, nullptr);

    ASSERT_EQ(robot.Seen().size(), 1u);
    EXPECT_TRUE(robot.Seen()[0].bFileDialog);
    // The dialog gets no owner because no parent is passed and no application main window is set.
    EXPECT_EQ(robot.Seen()[0].hOwner, nullptr);   // no parent, no main window
}

TEST(FileDialog, FilesSelectedInTheListArePickedAndEachChangeIsReported)
{
    DocFolder folder({ "a.doc", "b.doc", "c.doc" });
    CNotingFileDialog dlg(OFN_ALLOWMULTISELECT);
    dlg.m_ofn.lpstrInitialDir = folder.Folder().c_str();
    DialogRobot robot;
    robot.Expect(Answer::SelectFiles({ "b.doc", "c.doc" }));
    ASSERT_EQ(dlg.DoModal(), IDOK);
    ASSERT_TRUE(robot.WaitForAll(5000));
    EXPECT_GE(dlg.m_nSelChanges, 1);
    EXPECT_NE(dlg.m_strSpecAtSelChange.Find("b.doc"), -1);
    EXPECT_NE(dlg.m_strSpecAtSelChange.Find("c.doc"), -1);
    std::vector<std::string> paths = PickedPaths(dlg);
    // The test sorts the paths so that its check does not depend on the order the selection
    // reports them in.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{ folder.Folder() + "\\b.doc", folder.Folder() + "\\c.doc" }));
}

TEST(FileDialog, OneFileOfAMultipleSelectionIsOneFullPath)
{
    DocFolder folder({ "only.doc" });
    CNotingFileDialog dlg(OFN_ALLOWMULTISELECT);
    dlg.m_ofn.lpstrInitialDir = folder.Folder().c_str();
    DialogRobot robot;
    robot.Expect(Answer::FileName("only.doc"));
    ASSERT_EQ(dlg.DoModal(), IDOK);
    ASSERT_TRUE(robot.WaitForAll(5000));
    EXPECT_EQ(PickedPaths(dlg), (std::vector<std::string>{ folder.Folder() + "\\only.doc" }));
    EXPECT_EQ(dlg.GetPathName(), (folder.Folder() + "\\only.doc").c_str());
    EXPECT_EQ(dlg.GetFileName(), "only.doc");
    // The title drops the extension, and GetFileExt gives the extension without its dot.
    EXPECT_EQ(dlg.GetFileTitle(), "only");
    EXPECT_EQ(dlg.GetFileExt(), "doc");
}

TEST(FileDialog, CancelGivesIdCancelAndNoFiles)
{
    DocFolder folder({ "a.doc" });
    CNotingFileDialog dlg(OFN_ALLOWMULTISELECT);
    dlg.m_ofn.lpstrInitialDir = folder.Folder().c_str();
    DialogRobot robot;
    robot.Expect(Answer::Cancel());
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_TRUE(robot.WaitForAll(5000));
    // A null start position means PickedPaths would return no paths.
    EXPECT_EQ(dlg.GetStartPosition(), nullptr);
}

TEST(FileDialog, SaveDialogTakesTheTypedFullPath)
{
    DocFolder folder({});
    std::string strTarget = folder.Folder() + "\\saved.doc";
    // The folder is empty, so saved.doc does not exist yet and OFN_OVERWRITEPROMPT brings up no
    // extra box for the robot.
    CFileDialog dlg(FALSE, "*.doc", "initial.doc", OFN_OVERWRITEPROMPT, "Word Files (*.doc)|*.doc||");
    DialogRobot robot;
    robot.Expect(Answer::FileName(strTarget));
    ASSERT_EQ(dlg.DoModal(), IDOK);
    ASSERT_TRUE(robot.WaitForAll(5000));
    EXPECT_STRCASEEQ(dlg.GetPathName(), strTarget.c_str());
    POSITION pos = dlg.GetStartPosition();
    EXPECT_STRCASEEQ(dlg.GetNextPathName(pos), strTarget.c_str());
    // A single path empties the walk after one step.
    EXPECT_EQ(pos, nullptr);
}

// The buffer as the dialog leaves it, read without a dialog.
TEST(FileDialog, NextPathNameWalksTheExplorerBuffer)
{
    struct Case {
        // The buffer holds the folder, a NUL, each name followed by a NUL, and one more NUL, or
        // else a single full path. A root folder such as "C:\" already ends in a separator, so no
        // second one is added, and a name that is already a full path is taken as it is.
        const char* buffer;     // '|' for NUL
        std::vector<std::string> paths;
    } cases[] = {
        { "C:\\docs|a.doc|b.doc||", { "C:\\docs\\a.doc", "C:\\docs\\b.doc" } },
        { "C:\\|a.doc|b.doc||", { "C:\\a.doc", "C:\\b.doc" } },
        { "C:\\docs\\one.doc||", { "C:\\docs\\one.doc" } },
        { "C:\\docs|D:\\other\\x.doc|y.doc||", { "D:\\other\\x.doc", "C:\\docs\\y.doc" } },
        { "", {} },
    };
    for (const Case& c : cases) {
        CFileDialog dlg(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT);
        std::string buffer(c.buffer);
        for (char& ch : buffer)
            if (ch == '|')
                ch = '\0';
        std::copy(buffer.begin(), buffer.end(), dlg.m_ofn.lpstrFile);
        // The extra NUL ends even the empty case, where the first byte being NUL means there are
        // no paths at all.
        dlg.m_ofn.lpstrFile[buffer.size()] = '\0';
        EXPECT_EQ(PickedPaths(dlg), c.paths) << "buffer " << c.buffer;
    }
}

TEST(FileDialog, FilterAndFlagsAreSetUpForTheExplorerDialog)
{
    CFileDialog dlg(TRUE, "*.doc", nullptr, OFN_ALLOWMULTISELECT, "Word Files (*.doc)|*.doc||");
    // The constructor adds the explorer, hook and sizing flags to the OFN_ALLOWMULTISELECT it was
    // given.
    EXPECT_EQ(dlg.m_ofn.Flags & (OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLESIZING),
              (DWORD)(OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLESIZING));
    ASSERT_NE(dlg.m_ofn.lpstrFilter, nullptr);
    const char* p = dlg.m_ofn.lpstrFilter;
    EXPECT_STREQ(p, "Word Files (*.doc)");
    // Each '|' has become a NUL. The walk moves past one string and its terminator at a time, and
    // the list ends with an empty string.
    p += strlen(p) + 1;
    EXPECT_STREQ(p, "*.doc");
    p += strlen(p) + 1;
    EXPECT_EQ(*p, '\0');
    // The name buffer holds 260 characters, the same as MAX_PATH.
    EXPECT_EQ(dlg.m_ofn.nMaxFile, 260u);
    EXPECT_STREQ(dlg.m_ofn.lpstrDefExt, "*.doc");
}

} // namespace
