// The stage machine as a user meets it: commands from the menu and the
// toolbar (WM_COMMAND to the frame), clicks on the wizard buttons, the
// guards' and refusals' message boxes as the robot sees them.
#include "ListRows.h"
#include "MainWindowTest.h"
#include "ViewTestSupport.h"
#include "resource.h"

using robot::Answer;
using robot::Icon;

namespace {

const char kCaption[] = "Kelvaro Salvadoc";
const char kAddFirst[] = "Add file(s) in the list to repair";
const char kSelectFirst[] = "Select file(s) in the list to repair";
const char kSavedEmpty[] = "Saved List is empty ";
const char kA[] = "File(s) can not be added to repaired file(s) list";
const char kB[] = "File(s) can not be  added to Saved file(s) list ";
const char kC[] = "File(s) can not be  removed from repaired file(s) list ";
const char kD[] = "File(s) can not be  removed from Saved file(s) list ";
const char kE[] = "You Cannot DeleteFile Form Save or Saved List";
const char kF[] = "Repair or Save is in progress. Please wait for it to end";
const char kG[] = "Please save the repaired file\nor press previous button to add \nmore files and the press repair";
const char kH[] = "Please press finish to start again";
const char kRepairFirst[] = "Please repair the file(s) first, then save the repaired file(s)";

class StageMachineTest : public MainWindowTest {
protected:
    // A wizard button as the user presses it: a click when it shows;
    // otherwise the command it would send, straight to the view.
    void Press(UINT nID)
    {
        HWND hButton = ::GetDlgItem(View().m_hWnd, (int)nID);
        ASSERT_NE(hButton, nullptr);
        if (::IsWindowVisible(hButton))
            ::SendMessageA(hButton, BM_CLICK, 0, 0);
        else
            ::SendMessageA(View().m_hWnd, WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), (LPARAM)hButton);
    }

    // Runs action, which must show exactly one box; checks the box.
    void ExpectBox(const std::function<void()>& action, const char* pszText, Icon icon)
    {
        const size_t nBefore = m_robot.Seen().size();
        m_robot.Expect(Answer::Button(IDOK));
        action();
        ASSERT_TRUE(m_robot.WaitForAll(5000));
        const auto seen = m_robot.Seen();
        ASSERT_EQ(seen.size(), nBefore + 1);
        const robot::SeenDialog& box = seen.back();
        EXPECT_EQ(box.text, pszText);
        EXPECT_EQ(box.caption, kCaption);
        EXPECT_EQ(box.icon, icon) << robot::IconName(box.icon);
        EXPECT_EQ(box.buttons, std::vector<int>{ IDOK });
        // Owned by the view, that is by its top-level window.
        EXPECT_TRUE(box.hOwner == View().m_hWnd || box.hOwner == m_hFrame);
    }

    // The state a refused command must leave alone.
    struct Snapshot {
        int nStage;
        std::vector<std::string> visible;
        std::vector<bool> sourceTicks, repairedTicks;
        int nSaved;
        bool operator==(const Snapshot& o) const
        {
            return nStage == o.nStage && visible == o.visible && sourceTicks == o.sourceTicks &&
                   repairedTicks == o.repairedTicks && nSaved == o.nSaved;
        }
    };
    Snapshot Take()
    {
        return { View().m_nStage, VisibleControls(View()), Ticks(View().m_listSource),
                 Ticks(View().m_listRepaired), View().m_listSaved.GetItemCount() };
    }
};

// Every cell of the command table that a user can reach, in every stage.
TEST_F(StageMachineTest, CommandTable)
{
    enum How { kMenu, kButton };
    struct Case {
        int nStage;
        How how;
        UINT nID;
        const char* pszBox;     // the refusal shown, or null
        int nStageAfter;
    };
    const Case cases[] = {
        // Stage 0. Add File and the removes in stage 0 belong to the file lists.
        { 0, kMenu, ID_TOOL_REPAIR, nullptr, 1 },
        { 0, kMenu, ID_TOOL_SAVE, kRepairFirst, 0 },
        { 0, kButton, IDC_NEXT, nullptr, 1 },
        { 0, kButton, IDC_PREVIOUS, nullptr, 0 },
        // Stage 1: a repair runs.
        { 1, kMenu, ID_FILE_ADD, nullptr, 1 },
        { 1, kMenu, ID_FILE_REMOVE_SELECTED, nullptr, 1 },
        { 1, kMenu, ID_FILE_REMOVE_ALL, kE, 1 },
        { 1, kMenu, ID_TOOL_REPAIR, kF, 1 },
        { 1, kMenu, ID_TOOL_SAVE, kF, 1 },
        { 1, kButton, IDC_NEXT, nullptr, 1 },
        { 1, kButton, IDC_PREVIOUS, nullptr, 1 },
        { 1, kButton, IDC_SELECT_ALL, nullptr, 1 },
        // Stage 2: the repaired files wait to be saved.
        { 2, kMenu, ID_FILE_ADD, kA, 2 },
        { 2, kMenu, ID_FILE_REMOVE_SELECTED, kC, 2 },
        { 2, kMenu, ID_FILE_REMOVE_ALL, kE, 2 },
        { 2, kMenu, ID_TOOL_REPAIR, kG, 2 },
        { 2, kMenu, ID_TOOL_SAVE, nullptr, 3 },
        { 2, kButton, IDC_NEXT, nullptr, 3 },
        { 2, kButton, IDC_PREVIOUS, nullptr, 0 },
        // Stage 3: a save runs.
        { 3, kMenu, ID_FILE_ADD, nullptr, 3 },
        { 3, kMenu, ID_FILE_REMOVE_SELECTED, nullptr, 3 },
        { 3, kMenu, ID_FILE_REMOVE_ALL, kE, 3 },
        { 3, kMenu, ID_TOOL_REPAIR, kF, 3 },
        { 3, kMenu, ID_TOOL_SAVE, kF, 3 },
        { 3, kButton, IDC_NEXT, nullptr, 3 },
        { 3, kButton, IDC_PREVIOUS, nullptr, 3 },
        { 3, kButton, IDC_SELECT_ALL, nullptr, 3 },
        // Stage 4: the result.
        { 4, kMenu, ID_FILE_ADD, kB, 4 },
        { 4, kMenu, ID_FILE_REMOVE_SELECTED, kD, 4 },
        { 4, kMenu, ID_FILE_REMOVE_ALL, kE, 4 },
        { 4, kMenu, ID_TOOL_REPAIR, kH, 4 },
        { 4, kMenu, ID_TOOL_SAVE, kH, 4 },
        { 4, kButton, IDC_NEXT, nullptr, 4 },
        { 4, kButton, IDC_PREVIOUS, nullptr, 2 },
        { 4, kButton, IDC_SELECT_ALL, nullptr, 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.nStage) + ", command " + std::to_string(c.nID));
        FillAllLists(View());
        View().SetStage(c.nStage);
        ASSERT_EQ(View().m_nStage, c.nStage);
        const Snapshot before = Take();
        const size_t nSeen = m_robot.Seen().size();

        auto action = [&] {
            if (c.how == kMenu)
                SendCommand(c.nID);
            else
                Press(c.nID);
        };
        if (c.pszBox) {
            ExpectBox(action, c.pszBox, Icon::Warning);
        } else {
            action();
            PumpMessages(30);
            EXPECT_EQ(m_robot.Seen().size(), nSeen) << "no box expected";
        }
        EXPECT_EQ(View().m_nStage, c.nStageAfter);
        EXPECT_EQ(VisibleControls(View()), ControlsOfStage(c.nStageAfter));
        if (c.nStageAfter == c.nStage) {
            EXPECT_TRUE(Take() == before) << "a refused command changed the view";
        }
        // No transition of the table touches the rows or their ticks.
        EXPECT_EQ(Ticks(View().m_listSource), before.sourceTicks);
        EXPECT_EQ(Ticks(View().m_listRepaired), before.repairedTicks);
    }
}

// Each guard of a stage change, from Next and from the command that
// stands for it (Repair File in stage 0, Save File in stage 2).
TEST_F(StageMachineTest, GuardsShowTheirBoxAndChangeNothing)
{
    struct Case {
        int nStage;
        UINT nCommand;          // 0: the Next button
        bool bRows;             // the stage's list has rows
        const char* pszBox;
    };
    const Case cases[] = {
        { 0, 0, false, kAddFirst },  { 0, 0, true, kSelectFirst },
        { 0, ID_TOOL_REPAIR, false, kAddFirst }, { 0, ID_TOOL_REPAIR, true, kSelectFirst },
        { 2, 0, false, kSavedEmpty }, { 2, 0, true, kSelectFirst },
        { 2, ID_TOOL_SAVE, false, kSavedEmpty }, { 2, ID_TOOL_SAVE, true, kSelectFirst },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.nStage) + ", command " + std::to_string(c.nCommand) +
                     (c.bRows ? ", rows unticked" : ", no rows"));
        EmptyAllLists(View());
        CListCtrl& list = c.nStage == 0 ? View().m_listSource : View().m_listRepaired;
        if (c.bRows) {
            AddRow(list, "a.doc", "C:\\docs\\a.doc", false);
            AddRow(list, "b.doc", "C:\\docs\\b.doc", false);
        }
        View().SetStage(c.nStage);
        const Snapshot before = Take();
        ExpectBox([&] {
            if (c.nCommand)
                SendCommand(c.nCommand);
            else
                Press(IDC_NEXT);
        }, c.pszBox, Icon::None);
        EXPECT_TRUE(Take() == before);
        EXPECT_EQ(list.GetItemCount(), c.bRows ? 2 : 0);
    }
}

// SetStage itself guards, whoever calls it; the box has no icon (MB_OK).
TEST_F(StageMachineTest, SetStageGuardsWithoutLookingAtTheStage)
{
    EmptyAllLists(View());
    AddRow(View().m_listSource, "a.doc", "C:\\docs\\a.doc", true);
    View().SetStage(STAGE_FINISHED);
    // From stage 4 straight to 3: the repaired list is empty.
    ExpectBox([&] { View().SetStage(STAGE_SAVING); }, kSavedEmpty, Icon::None);
    EXPECT_EQ(View().m_nStage, STAGE_FINISHED);
    // From stage 4 to 1: the source list has a ticked row, so it passes.
    View().SetStage(STAGE_REPAIRING);
    EXPECT_EQ(View().m_nStage, STAGE_REPAIRING);
    EXPECT_EQ(VisibleControls(View()), ControlsOfStage(1));
}

TEST_F(StageMachineTest, EachStageShowsExactlyItsControls)
{
    EXPECT_EQ(View().m_nStage, STAGE_SELECT);
    EXPECT_EQ(VisibleControls(View()), ControlsOfStage(0)) << "after creation";
    FillAllLists(View());
    for (int nStage : { 1, 2, 3, 4, 0, 4, 2 }) {
        View().SetStage(nStage);
        EXPECT_EQ(View().m_nStage, nStage);
        EXPECT_EQ(VisibleControls(View()), ControlsOfStage(nStage)) << "stage " << nStage;
    }
    // An unknown stage hides everything and is stored as it is.
    View().SetStage(7);
    EXPECT_EQ(View().m_nStage, 7);
    EXPECT_TRUE(VisibleControls(View()).empty());
}

TEST_F(StageMachineTest, SelectAllTicksAndUnticksTheSourceListInStage0)
{
    EmptyAllLists(View());
    AddRow(View().m_listSource, "a.doc", "C:\\a.doc", true);
    AddRow(View().m_listSource, "b.doc", "C:\\b.doc", false);
    AddRow(View().m_listSource, "c.doc", "C:\\c.doc", false);
    AddRow(View().m_listRepaired, "x.doc", "C:\\x.doc", false);

    Press(IDC_SELECT_ALL);
    EXPECT_EQ(View().m_chkSelectAll.GetCheck(), BST_CHECKED);
    EXPECT_EQ(Ticks(View().m_listSource), (std::vector<bool>{ true, true, true }));
    Press(IDC_SELECT_ALL);
    EXPECT_EQ(View().m_chkSelectAll.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(Ticks(View().m_listSource), (std::vector<bool>{ false, false, false }));
    EXPECT_EQ(Ticks(View().m_listRepaired), (std::vector<bool>{ false })) << "only the stage's list";
}

TEST_F(StageMachineTest, SelectAllInStage2TicksOnlyTheRepairedList)
{
    EmptyAllLists(View());
    AddRow(View().m_listSource, "a.doc", "C:\\a.doc", true);
    AddRow(View().m_listSource, "b.doc", "C:\\b.doc", false);
    AddRow(View().m_listRepaired, "a.doc", "C:\\a.doc", true);
    AddRow(View().m_listRepaired, "b.doc", "C:\\b.doc", false);
    View().SetStage(STAGE_REPAIRED);

    Press(IDC_SELECT_ALL);
    EXPECT_EQ(Ticks(View().m_listRepaired), (std::vector<bool>{ true, true }));
    Press(IDC_SELECT_ALL);
    EXPECT_EQ(Ticks(View().m_listRepaired), (std::vector<bool>{ false, false }));
    // Back in stage 0 the source list has the ticks it had.
    Press(IDC_PREVIOUS);
    EXPECT_EQ(View().m_nStage, STAGE_SELECT);
    EXPECT_EQ(Ticks(View().m_listSource), (std::vector<bool>{ true, false }));
}

TEST_F(StageMachineTest, SelectAllOnAnEmptyListLeavesTheBoxUnticked)
{
    for (int nStage : { 0, 2 }) {
        SCOPED_TRACE("stage " + std::to_string(nStage));
        EmptyAllLists(View());
        View().SetStage(nStage);
        Press(IDC_SELECT_ALL);
        EXPECT_EQ(View().m_chkSelectAll.GetCheck(), BST_UNCHECKED);
        EXPECT_EQ(View().m_listSource.GetItemCount() + View().m_listRepaired.GetItemCount(), 0);
    }
}

TEST_F(StageMachineTest, StageChangesKeepTheSelectAllBox)
{
    FillAllLists(View());
    View().m_chkSelectAll.SetCheck(BST_CHECKED);
    for (int nStage : { 1, 2, 0, 4 }) {
        View().SetStage(nStage);
        EXPECT_EQ(View().m_chkSelectAll.GetCheck(), BST_CHECKED) << "stage " << nStage;
    }
}

TEST_F(StageMachineTest, PreviousShowsTheListsAsTheyWere)
{
    FillAllLists(View());
    View().m_listRepaired.SetCheck(1, FALSE);
    View().SetStage(STAGE_FINISHED);
    Press(IDC_PREVIOUS);
    EXPECT_EQ(View().m_nStage, STAGE_REPAIRED);
    EXPECT_EQ(Column(View().m_listRepaired, 0), (std::vector<std::string>{ "a.doc", "c.doc" }));
    EXPECT_EQ(Ticks(View().m_listRepaired), (std::vector<bool>{ true, false }));
    Press(IDC_PREVIOUS);
    EXPECT_EQ(View().m_nStage, STAGE_SELECT);
    EXPECT_EQ(Column(View().m_listSource, 0), (std::vector<std::string>{ "a.doc", "b.doc", "c.doc" }));
    EXPECT_EQ(Ticks(View().m_listSource), (std::vector<bool>{ true, false, true }));
}

TEST_F(StageMachineTest, FinishedEmptiesOnlyTheSourceListAndNextThenAsksForFiles)
{
    FillAllLists(View());
    View().SetStage(STAGE_FINISHED);
    Press(IDC_FINISHED);
    EXPECT_EQ(View().m_nStage, STAGE_SELECT);
    EXPECT_EQ(VisibleControls(View()), ControlsOfStage(0));
    EXPECT_EQ(View().m_listSource.GetItemCount(), 0);
    EXPECT_EQ(View().m_listRepaired.GetItemCount(), 2);
    EXPECT_EQ(View().m_listSaved.GetItemCount(), 2);
    ExpectBox([&] { Press(IDC_NEXT); }, kAddFirst, Icon::None);
    EXPECT_EQ(View().m_nStage, STAGE_SELECT);
}

}  // namespace
