// Adding and removing files in the source list under Wine, through the
// real open dialog and the real message boxes: order, ticks and columns of
// new rows, the duplicate rule, files that cannot be opened, selections too
// long for the dialog's own buffer, and both remove commands.

#include "ListRows.h"
#include "MainWindowTest.h"
#include "TestFolder.h"
#include "resource.h"

namespace {

const char kCaption[] = "Kelvaro Salvadoc";

class FileListTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        m_hView = View().m_hWnd;
    }

    // Add File, answering the open dialog with a typed file-name text.
    // The command returns only when OnFileAdd has, so the answers of the
    // boxes it shows (in order) are queued before it is sent.
    void AddTyped(const std::string& strTyped, std::vector<robot::Answer> boxes = {})
    {
        m_robot.Expect(robot::Answer::FileName(strTyped));
        for (const robot::Answer& answer : boxes)
            m_robot.Expect(answer);
        SendCommand(ID_FILE_ADD);
    }

    CListCtrl& Source() { return View().m_listSource; }

    HWND m_hView = nullptr;
};

// A box the way the user saw it.
void ExpectBox(const robot::SeenDialog& seen, const std::string& strText, robot::Icon icon,
               std::vector<int> buttons, HWND hOwner)
{
    EXPECT_FALSE(seen.bFileDialog);
    EXPECT_EQ(seen.text, strText);
    EXPECT_EQ(seen.caption, kCaption);
    EXPECT_EQ(robot::IconName(seen.icon), robot::IconName(icon));
    EXPECT_EQ(seen.buttons, buttons);
    // A box given a child window belongs to that window's top-level
    // window: the view's boxes are owned by the main frame.
    EXPECT_EQ(seen.hOwner, ::GetAncestor(hOwner, GA_ROOT)) << "owned by the view";
}

TEST_F(FileListTest, ThreePickedFilesGoOnTopTickedInReverseOrderWithTheirColumns)
{
    TestFolder folder("three");
    folder.MakeFile("a.doc", 0);
    folder.MakeFile("b.doc", 1536);
    folder.MakeFile("c.doc", 70000);
    // A row from before, unticked: the new rows go above it.
    AddRow(Source(), "x.doc", "C:\\x.doc", false, "Mon, Jan 05, 2026");

    AddTyped("\"a.doc\" \"b.doc\" \"c.doc\"");
    ASSERT_TRUE(m_robot.WaitForAll(10000));

    ASSERT_EQ(m_robot.Seen().size(), 1u);
    EXPECT_TRUE(m_robot.Seen()[0].bFileDialog);
    EXPECT_EQ(Column(Source(), 0), (std::vector<std::string>{ "c.doc", "b.doc", "a.doc", "x.doc" }));
    EXPECT_EQ(Column(Source(), 1), (std::vector<std::string>{ folder.Path("c.doc"), folder.Path("b.doc"),
                                                              folder.Path("a.doc"), "C:\\x.doc" }));
    EXPECT_EQ(Column(Source(), 2), (std::vector<std::string>{ "70000  bytes", "1536  bytes", "0  bytes", "1536  bytes" }));
    EXPECT_EQ(Column(Source(), 3), (std::vector<std::string>{ CreationDateText(folder.Path("c.doc")),
                                                              CreationDateText(folder.Path("b.doc")),
                                                              CreationDateText(folder.Path("a.doc")),
                                                              "Mon, Jan 05, 2026" }));
    EXPECT_EQ(Ticks(Source()), (std::vector<bool>{ true, true, true, false }));
    // The state image itself is the ticked one (2), not merely "not 1".
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(Source().GetItemState(i, LVIS_STATEIMAGEMASK), (UINT)INDEXTOSTATEIMAGEMASK(2)) << i;
}

TEST_F(FileListTest, AFileAlreadyListedIsRefusedWithItsMessageAndTheOthersAreAdded)
{
    TestFolder folder("duplicate");
    folder.MakeFile("a.doc", 10);
    folder.MakeFile("b.doc", 20);
    folder.MakeFile("c.doc", 30);
    AddTyped("a.doc");
    ASSERT_TRUE(m_robot.WaitForAll(10000));
    ASSERT_EQ(Column(Source(), 1), (std::vector<std::string>{ folder.Path("a.doc") }));

    // The listed file in the middle of the selection: refused once, the
    // files on either side of it still come in.
    AddTyped("\"b.doc\" \"a.doc\" \"c.doc\"", { robot::Answer::Button(IDOK) });
    ASSERT_TRUE(m_robot.WaitForAll(10000));

    const std::vector<robot::SeenDialog> seen = m_robot.Seen();
    ASSERT_EQ(seen.size(), 3u) << "two open dialogs and one box";
    ExpectBox(seen[2], "This file has already been added      ", robot::Icon::Information, { IDOK }, m_hView);
    EXPECT_EQ(Column(Source(), 1), (std::vector<std::string>{ folder.Path("c.doc"), folder.Path("b.doc"),
                                                              folder.Path("a.doc") }));
    EXPECT_EQ(Ticks(Source()), (std::vector<bool>{ true, true, true }));
}

// A picked file that cannot be opened for reading ends the loop silently:
// the files before it stay added, the rest are not added.
struct UnopenableCase {
    const char* pszName;
    bool bHeldOpen;   // held open elsewhere without sharing; else missing
};

class UnopenableFileTest : public FileListTest, public ::testing::WithParamInterface<UnopenableCase> {};

TEST_P(UnopenableFileTest, EndsTheLoopKeepingTheEarlierFiles)
{
    TestFolder folder(GetParam().pszName);
    folder.MakeFile("a.doc", 100);
    folder.MakeFile("c.doc", 300);
    HANDLE hHeld = INVALID_HANDLE_VALUE;
    if (GetParam().bHeldOpen) {
        folder.MakeFile("b.doc", 200);
        // Another program reading it, sharing nothing.
        hHeld = ::CreateFileA(folder.Path("b.doc").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(hHeld, INVALID_HANDLE_VALUE);
    }

    AddTyped("\"a.doc\" \"b.doc\" \"c.doc\"");
    const bool bDone = m_robot.WaitForAll(10000);
    if (hHeld != INVALID_HANDLE_VALUE)
        ::CloseHandle(hHeld);
    ASSERT_TRUE(bDone);

    EXPECT_EQ(m_robot.Seen().size(), 1u) << "nothing but the open dialog is shown";
    EXPECT_EQ(Column(Source(), 1), (std::vector<std::string>{ folder.Path("a.doc") }));
}

INSTANTIATE_TEST_SUITE_P(Cases, UnopenableFileTest,
                         ::testing::Values(UnopenableCase{ "held", true }, UnopenableCase{ "missing", false }),
                         [](const ::testing::TestParamInfo<UnopenableCase>& info) {
                             return std::string(info.param.bHeldOpen ? "HeldOpenElsewhere" : "GoneAfterTheDialog");
                         });

// Wine's file system ignores case, so one file answers both spellings; the
// dialog and the file object keep the spelling the user typed, and the
// duplicate rule compares that text.
TEST_F(FileListTest, PathsDifferingOnlyInCaseAreBothListed)
{
    TestFolder folder("case");
    folder.MakeFile("a.doc", 10);
    AddTyped("a.doc");
    ASSERT_TRUE(m_robot.WaitForAll(10000));
    const std::string strLower = folder.Path("a.doc");
    const std::string strUpper = folder.Path("A.DOC");
    EXPECT_TRUE(View().IsAlreadyListed(strLower.c_str()));
    EXPECT_FALSE(View().IsAlreadyListed(strUpper.c_str()));

    AddTyped("A.DOC");
    ASSERT_TRUE(m_robot.WaitForAll(10000));
    EXPECT_EQ(m_robot.Seen().size(), 2u) << "no duplicate message";
    EXPECT_EQ(Column(Source(), 1), (std::vector<std::string>{ strUpper, strLower }));
    EXPECT_EQ(Column(Source(), 0), (std::vector<std::string>{ "A.DOC", "a.doc" }));
}

// The duplicate rule compares the whole text, not a prefix or the name.
TEST_F(FileListTest, IsAlreadyListedComparesTheWholeLocationText)
{
    AddRow(Source(), "a.doc", "C:\\docs\\a.doc", true);
    AddRow(Source(), "b.doc", "C:\\docs\\b.doc", false);
    const struct { const char* pszPath; BOOL bListed; } cases[] = {
        { "C:\\docs\\a.doc", TRUE },  { "C:\\docs\\b.doc", TRUE },   { "C:\\docs\\a.do", FALSE },
        { "C:\\docs\\a.doc ", FALSE }, { "C:\\DOCS\\a.doc", FALSE }, { "a.doc", FALSE },
        { "", FALSE },
    };
    for (const auto& c : cases)
        EXPECT_EQ(View().IsAlreadyListed(c.pszPath), c.bListed) << "\"" << c.pszPath << "\"";
    Source().DeleteAllItems();
    EXPECT_FALSE(View().IsAlreadyListed("C:\\docs\\a.doc"));
}

// The messages of the remove commands that change nothing.
struct RefusedRemoveCase {
    const char* pszName;
    UINT nCommand;
    bool bRows;       // the list has rows, none of them ticked
    const char* pszText;
};

class RefusedRemoveTest : public FileListTest, public ::testing::WithParamInterface<RefusedRemoveCase> {};

TEST_P(RefusedRemoveTest, ShowsItsMessageAndLeavesTheList)
{
    if (GetParam().bRows) {
        AddRow(Source(), "a.doc", "C:\\a.doc", false);
        AddRow(Source(), "b.doc", "C:\\b.doc", false);
    }
    const std::vector<std::string> before = Column(Source(), 1);
    m_robot.Expect(robot::Answer::Button(IDOK));
    SendCommand(GetParam().nCommand);
    ASSERT_TRUE(m_robot.WaitForAll(5000));

    ASSERT_EQ(m_robot.Seen().size(), 1u);
    ExpectBox(m_robot.Seen()[0], GetParam().pszText, robot::Icon::Warning, { IDOK }, m_hView);
    EXPECT_EQ(Column(Source(), 1), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedRemoveTest,
    ::testing::Values(
        RefusedRemoveCase{ "SelectedOnEmptyList", ID_FILE_REMOVE_SELECTED, false, "No file(s) in the list to remove" },
        RefusedRemoveCase{ "SelectedWithNothingTicked", ID_FILE_REMOVE_SELECTED, true, "Please select a file to remove" },
        RefusedRemoveCase{ "AllOnEmptyList", ID_FILE_REMOVE_ALL, false, "There is no files in the list to delete" }),
    [](const ::testing::TestParamInfo<RefusedRemoveCase>& info) { return std::string(info.param.pszName); });

class RemoveSelectedTest : public FileListTest {
protected:
    // Five rows, ticked t f t t f; the highlighted selection is on rows
    // that are not all ticked, and plays no part.
    void FillRows()
    {
        const bool ticks[] = { true, false, true, true, false };
        for (int i = 0; i < 5; i++) {
            const std::string strName = std::string(1, (char)('a' + i)) + ".doc";
            AddRow(Source(), strName.c_str(), ("C:\\" + strName).c_str(), ticks[i]);
        }
        Source().SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        Source().SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    }

    robot::SeenDialog AskAndAnswer(int nButton)
    {
        m_robot.Expect(robot::Answer::Button(nButton));
        SendCommand(ID_FILE_REMOVE_SELECTED);
        EXPECT_TRUE(m_robot.WaitForAll(5000));
        std::vector<robot::SeenDialog> seen = m_robot.Seen();
        EXPECT_EQ(seen.size(), 1u);
        return seen.empty() ? robot::SeenDialog() : seen.back();
    }
};

TEST_F(RemoveSelectedTest, AnsweredNoRemovesNothing)
{
    FillRows();
    const robot::SeenDialog seen = AskAndAnswer(IDNO);
    ExpectBox(seen, "Do you want to remove the selected\nfiles from the list", robot::Icon::Warning,
              { IDYES, IDNO }, m_hView);
    EXPECT_EQ(Column(Source(), 0), (std::vector<std::string>{ "a.doc", "b.doc", "c.doc", "d.doc", "e.doc" }));
    EXPECT_EQ(Ticks(Source()), (std::vector<bool>{ true, false, true, true, false }));
}

TEST_F(RemoveSelectedTest, AnsweredYesRemovesExactlyTheTickedRowsKeepingTheOrder)
{
    FillRows();
    const robot::SeenDialog seen = AskAndAnswer(IDYES);
    EXPECT_EQ(seen.text, "Do you want to remove the selected\nfiles from the list");
    EXPECT_EQ(Column(Source(), 0), (std::vector<std::string>{ "b.doc", "e.doc" }));
    EXPECT_EQ(Ticks(Source()), (std::vector<bool>{ false, false }));
}

TEST_F(RemoveSelectedTest, EveryRowTickedEmptiesTheList)
{
    for (const char* pszName : { "a.doc", "b.doc", "c.doc" })
        AddRow(Source(), pszName, pszName, true);
    AskAndAnswer(IDYES);
    EXPECT_EQ(Source().GetItemCount(), 0);
}

TEST_F(FileListTest, RemoveAllRemovesEveryRowWithoutAsking)
{
    for (int i = 0; i < 7; i++) {
        const std::string strName = "f" + std::to_string(i) + ".doc";
        AddRow(Source(), strName.c_str(), ("C:\\" + strName).c_str(), i % 2 == 0);
    }
    SendCommand(ID_FILE_REMOVE_ALL);
    PumpMessages(300);   // room for a box that should not come
    EXPECT_EQ(Source().GetItemCount(), 0);
    EXPECT_TRUE(m_robot.Seen().empty());
}

TEST_F(FileListTest, AddedFilesCanBeRemovedAgainAndAddedBack)
{
    TestFolder folder("again");
    folder.MakeFile("a.doc", 1);
    folder.MakeFile("b.doc", 2);
    AddTyped("\"a.doc\" \"b.doc\"");
    ASSERT_TRUE(m_robot.WaitForAll(10000));
    ASSERT_EQ(Source().GetItemCount(), 2);

    Source().SetCheck(1, FALSE);   // a.doc stays
    m_robot.Expect(robot::Answer::Button(IDYES));
    SendCommand(ID_FILE_REMOVE_SELECTED);
    ASSERT_TRUE(m_robot.WaitForAll(5000));
    ASSERT_EQ(Column(Source(), 0), (std::vector<std::string>{ "a.doc" }));

    // b.doc is no longer listed, so it is no duplicate now; a.doc still is.
    AddTyped("\"a.doc\" \"b.doc\"", { robot::Answer::Button(IDOK) });
    ASSERT_TRUE(m_robot.WaitForAll(10000));
    EXPECT_EQ(m_robot.Seen().back().text, "This file has already been added      ");
    EXPECT_EQ(Column(Source(), 0), (std::vector<std::string>{ "b.doc", "a.doc" }));
}

}  // namespace
