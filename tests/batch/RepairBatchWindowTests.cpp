// The repair batch through the main window under Wine: the repaired list
// and the queue from the ticked rows, the Status column, the status line,
// the progress bar, the completion message and stage 2, a thread that
// cannot be started, and closing the window while a job runs.
#include "BatchProtocol.h"
#include "BatchWindowSupport.h"
#include "ClassicRepair.h"
#include "ListRows.h"
#include "RepairJob.h"
#include "ShellRecorder.h"
#include "resource.h"

#include <gtest/gtest.h>

namespace {

using robot::Answer;

const char kCannotOpen[] = "Uable to Open File ";
const char kNotStarted[] = "Unable to start the repair. No file was repaired; press Previous to try again.";
const char kBusy[] = "Repair or Save is in progress. Please wait for it to end";

class RepairBatchWindowTest : public BatchWindowTest {};

// Rows 2 and 4 of five ticked: a two-row repaired list and a two-entry
// queue in that order; each notification's Status, status line and bar;
// the completion message; stage 2 with every row ticked.
TEST_F(RepairBatchWindowTest, RepairsTheTickedRowsInOrder)
{
    std::vector<std::string> paths = FillSourceList(5, {2, 4});
    m_robot.Expect(Answer::Button(IDOK));
    RunBatch();
    CWizardView& view = View();

    ASSERT_EQ(1u, g_starts.size());
    const ThreadStart& start = g_starts[0];
    EXPECT_EQ(&RepairThreadProc, start.pfn);
    EXPECT_EQ(&view, start.pView);
    EXPECT_EQ(&view.m_repairQueue, start.pQueue);
    EXPECT_EQ("", start.suffix);
    EXPECT_EQ("", start.folder);
    EXPECT_EQ(THREAD_PRIORITY_NORMAL, start.nPriority);
    EXPECT_EQ(0u, start.nStackSize);
    EXPECT_EQ(0u, start.dwCreateFlags);
    EXPECT_EQ(nullptr, start.lpSecurity);

    EXPECT_EQ(std::vector<std::string>({"doc2.doc", "doc4.doc"}), Column(view.m_listRepaired, 0));
    EXPECT_EQ(std::vector<std::string>({paths[2], paths[4]}), Column(view.m_listRepaired, 1));
    EXPECT_EQ(std::vector<std::string>({"1536  bytes", "1536  bytes"}), Column(view.m_listRepaired, 2));

    using S = std::vector<std::string>;
    // The completion box comes while the job still waits in its last
    // notification: the batch counts as running until it has been handled.
    EXPECT_EQ(std::vector<bool>({true}), g_runningAtBoxes);
    EXPECT_FALSE(view.IsBatchRunning());
    ExpectSteps(WM_REPAIR_PROGRESS,
                {
                    {PROGRESS_BEGIN_REPAIR, 0, S({"Repairing", ""}), 1, STAGE_REPAIRING},
                    {PROGRESS_OK, 0, S({"Repaired", ""}), 2, STAGE_REPAIRING},
                    {PROGRESS_BEGIN_REPAIR, 1, S({"Repaired", "Repairing"}), 3, STAGE_REPAIRING},
                    {PROGRESS_OK, 1, S({"Repaired", "Repaired"}), 4, STAGE_REPAIRING},
                    {PROGRESS_DONE, 0, S({"Repaired", "Repaired"}), 4, STAGE_REPAIRED},
                },
                4);
    ASSERT_EQ(5u, g_steps.size());
    // Item 0's line names the file of source row 2.
    EXPECT_EQ(RepairingLine(paths[2]), g_steps[0].line);
    EXPECT_EQ(RepairingLine(paths[4]), g_steps[2].line);

    std::vector<robot::SeenDialog> seen = m_robot.Seen();
    ASSERT_EQ(1u, seen.size());
    ExpectCompletionBox(seen[0]);

    EXPECT_EQ(std::vector<bool>({true, true}), Ticks(view.m_listRepaired));
    EXPECT_EQ(std::vector<bool>({false, false, true, false, true}), Ticks(view.m_listSource));
    std::vector<std::string> entries = EntriesOf(view.m_repairQueue);
    ASSERT_EQ(2u, entries.size());
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(0u, entries[i].find(m_tmp + "Salvadoc\\")) << entries[i];
        EXPECT_EQ(m_source, ReadAll(paths[i == 0 ? 2 : 4]));
    }
    EXPECT_NE(m_source, ReadAll(entries[0]));

    // Codes the repair handler does not list change nothing.
    for (WPARAM code : {(WPARAM)PROGRESS_BEGIN_SAVE, (WPARAM)7}) {
        view.SendMessage(WM_REPAIR_PROGRESS, code, 0);
        EXPECT_EQ(STAGE_REPAIRED, view.m_nStage);
        EXPECT_EQ(std::vector<std::string>({"Repaired", "Repaired"}), Column(view.m_listRepaired, 3));
        EXPECT_EQ(4, (int)view.m_progress.SendMessage(PBM_GETPOS));
    }
    EXPECT_EQ(1u, m_robot.Seen().size());
}

// Every item fails: each with the job's box, every row Failed and ticked,
// the completion message all the same, and stage 2.
TEST_F(RepairBatchWindowTest, BatchInWhichEveryItemFailedStillEnds)
{
    FillSourceList(3, {0, 1, 2}, true);
    for (int i = 0; i < 4; i++)
        m_robot.Expect(Answer::Button(IDOK));
    RunBatch();
    CWizardView& view = View();

    std::vector<robot::SeenDialog> seen = m_robot.Seen();
    ASSERT_EQ(4u, seen.size());
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(kCannotOpen, seen[i].text);
        EXPECT_EQ(nullptr, seen[i].hOwner);
    }
    ExpectCompletionBox(seen[3]);
    EXPECT_EQ(std::vector<std::string>({"Failed", "Failed", "Failed"}), Column(view.m_listRepaired, 3));
    EXPECT_EQ(std::vector<bool>({true, true, true}), Ticks(view.m_listRepaired));
    EXPECT_EQ(std::vector<std::string>({"FAIL", "FAIL", "FAIL"}), EntriesOf(view.m_repairQueue));
    ASSERT_EQ(7u, g_steps.size());
    EXPECT_EQ(6, g_steps.back().pos);
    EXPECT_EQ(6, g_steps.back().upper);
    EXPECT_EQ(STAGE_REPAIRED, view.m_nStage);
}

// No thread: the user is told, the batch ends as one in which every item
// failed, and Previous then Next repairs the same rows.
TEST_F(RepairBatchWindowTest, ThreadThatCannotStartDoesNotLeaveStageOne)
{
    std::vector<std::string> paths = FillSourceList(3, {0, 2});
    g_bRefuseThreads = true;
    m_robot.Expect(Answer::Button(IDOK));
    m_robot.Expect(Answer::Button(IDOK));
    RunBatch();
    CWizardView& view = View();

    std::vector<robot::SeenDialog> seen = m_robot.Seen();
    ASSERT_EQ(2u, seen.size());
    ExpectViewWarning(seen[0], kNotStarted);
    ExpectCompletionBox(seen[1]);
    // Both boxes come while the batch still counts as running: a close
    // meanwhile is refused, not carried out under the view's feet.
    EXPECT_EQ(std::vector<bool>({true, true}), g_runningAtBoxes);
    EXPECT_FALSE(view.IsBatchRunning());
    EXPECT_EQ(std::vector<std::string>({"Failed", "Failed"}), Column(view.m_listRepaired, 3));
    EXPECT_EQ(std::vector<bool>({true, true}), Ticks(view.m_listRepaired));
    EXPECT_EQ(std::vector<std::string>({"FAIL", "FAIL"}), EntriesOf(view.m_repairQueue));
    EXPECT_EQ(4, (int)view.m_progress.SendMessage(PBM_GETPOS));
    EXPECT_TRUE(FilesBelow(m_tmp).empty());

    // Another try from the unchanged source list.
    g_bRefuseThreads = false;
    SendMessageA(view.m_btnPrevious.m_hWnd, BM_CLICK, 0, 0);
    ASSERT_EQ(STAGE_SELECT, view.m_nStage);
    EXPECT_EQ(std::vector<bool>({true, false, true}), Ticks(view.m_listSource));
    g_steps.clear();
    m_robot.Expect(Answer::Button(IDOK));
    RunBatch();
    EXPECT_EQ(std::vector<std::string>({"Repaired", "Repaired"}), Column(view.m_listRepaired, 3));
    ASSERT_EQ(5u, g_steps.size());
    EXPECT_EQ(1, g_steps[0].pos) << "a new batch starts from an empty bar";
}

// The bar's range is 32-bit: a batch of more than 32767 items still runs
// from 0 to 2n exactly. The thread is not started; the test ends the batch.
TEST_F(RepairBatchWindowTest, ProgressRangeHoldsForMoreThan32767Items)
{
    const int n = 33000;
    CListCtrl& list = View().m_listSource;
    list.SendMessage(WM_SETREDRAW, FALSE);
    for (int r = 0; r < n; r++)
        AddRow(list, "a.doc", "C:\\a.doc", true);
    list.SendMessage(WM_SETREDRAW, TRUE);
    // A refused start ends the batch at once, the bar filled to the top of
    // the range that StartRepairJob set.
    g_bRefuseThreads = true;
    m_robot.Expect(Answer::Button(IDOK));
    m_robot.Expect(Answer::Button(IDOK));
    RunBatch();
    PBRANGE range = {};
    View().m_progress.SendMessage(PBM_GETRANGE, FALSE, (LPARAM)&range);
    EXPECT_EQ(0, range.iLow);
    EXPECT_EQ(2 * n, range.iHigh);
    EXPECT_EQ(2 * n, (int)View().m_progress.SendMessage(PBM_GETPOS));
    EXPECT_EQ(n, View().m_listRepaired.GetItemCount());
    EXPECT_EQ(n, View().m_repairQueue.GetCount());
}

// Closing while a job runs is refused with a box owned by the frame; the
// job ends as usual, and closing afterwards works (with the web page).
struct CloseWay {
    const char* label;
    UINT msg;
    WPARAM wParam;
};

class CloseWhileRunningTest : public RepairBatchWindowTest, public ::testing::WithParamInterface<CloseWay> {};

TEST_P(CloseWhileRunningTest, IsRefusedUntilTheJobHasEnded)
{
    FillSourceList(2, {0, 1});
    m_robot.Expect(Answer::Button(IDOK));   // the refusal
    m_robot.Expect(Answer::Button(IDOK));   // the completion message
    SendMessageA(View().m_btnNext.m_hWnd, BM_CLICK, 0, 0);
    ASSERT_EQ(STAGE_REPAIRING, View().m_nStage);
    PostMessageA(m_hFrame, GetParam().msg, GetParam().wParam, 0);
    ASSERT_TRUE(PumpUntil([this] { return m_robot.Seen().size() >= 1; }, 5000));
    EXPECT_TRUE(IsWindow(m_hFrame));
    ASSERT_TRUE(PumpUntil([this] { return View().m_nStage == STAGE_REPAIRED; }, 30000));
    EXPECT_TRUE(m_robot.WaitForAll(5000));

    std::vector<robot::SeenDialog> seen = m_robot.Seen();
    ASSERT_EQ(2u, seen.size());
    ExpectViewWarning(seen[0], kBusy);
    ExpectCompletionBox(seen[1]);
    EXPECT_TRUE(TakeShellCalls().empty()) << "a refused close must not open the web page";
    EXPECT_EQ(std::vector<std::string>({"Repaired", "Repaired"}), Column(View().m_listRepaired, 3));
    EXPECT_EQ(5u, g_steps.size());

    // The job is over: the window closes now.
    PostMessageA(m_hFrame, GetParam().msg, GetParam().wParam, 0);
    EXPECT_TRUE(PumpUntil([this] { return !IsWindow(m_hFrame); }, 5000));
    EXPECT_EQ(1u, TakeShellCalls().size());
}

const CloseWay kCloseWays[] = {
    {"CloseBox", WM_SYSCOMMAND, SC_CLOSE},
    {"FileExit", WM_COMMAND, ID_APP_EXIT},
};

INSTANTIATE_TEST_SUITE_P(Ways, CloseWhileRunningTest, ::testing::ValuesIn(kCloseWays),
                         [](const ::testing::TestParamInfo<CloseWay>& info) { return info.param.label; });

// Only a running job keeps the window open: a running stage whose job is
// not running (the stage entered directly, no thread started) closes as
// any other, with the web page.
TEST_F(RepairBatchWindowTest, WithoutARunningJobTheWindowCloses)
{
    g_wizardHooks.bStartJobs = FALSE;
    CWizardView& view = View();
    AddRow(view.m_listRepaired, "a.doc", "C:\\a.doc", true);
    view.SetStage(STAGE_SAVING);
    EXPECT_FALSE(view.IsBatchRunning());
    SendMessageA(m_hFrame, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(m_hFrame));
    EXPECT_EQ(1u, TakeShellCalls().size());
    EXPECT_TRUE(m_robot.Seen().empty());
}

// A thread that cannot be started leaves no job behind: once the batch
// has ended the window closes.
TEST_F(RepairBatchWindowTest, AThreadThatNeverStartedDoesNotKeepTheWindowOpen)
{
    FillSourceList(1, {0});
    g_bRefuseThreads = true;
    m_robot.Expect(Answer::Button(IDOK));
    m_robot.Expect(Answer::Button(IDOK));
    RunBatch();
    EXPECT_FALSE(View().IsBatchRunning());
    SendMessageA(m_hFrame, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(m_hFrame));
}

// The Setting dialog opened while the repair runs stays in front of the
// main window, which stays unusable behind it, while the job's box for a
// missing file and then the completion box come and go, the latter over
// the dialog. Tool, Settings once more opens no second dialog, and the
// suffix typed in the dialog is the one kept.
TEST_F(RepairBatchWindowTest, TheSettingDialogStaysInFrontWhileTheRepairEnds)
{
    const std::vector<std::string> paths = FillSourceList(2, {0, 1});
    ASSERT_TRUE(DeleteFileA(paths[1].c_str()));
    View().m_strSuffix = "_old";
    const SettingsOverBatch r = RunBatchUnderSettings(STAGE_REPAIRED, 2, "_new");

    ASSERT_EQ(4u, r.seen.size());
    EXPECT_EQ(kCannotOpen, r.seen[1].text);
    EXPECT_EQ(nullptr, r.seen[1].hOwner);
    EXPECT_EQ("Salvadoc process Completed !!!", r.seen[2].text);
    ExpectSettingsKeptInFront(r, "_new");
}

}  // namespace
