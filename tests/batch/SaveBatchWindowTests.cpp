// The save batch through the main window under Wine, after a real repair
// batch: the saved list and the queue from the ticked repaired rows, the
// Status column, the status line, the bar, the save-complete dialog and
// the shell opening the save folder, stage 4, saving again from stage 4,
// closing while the save runs, a thread that cannot be started, and the
// temporary folder left clean.
#include "BatchProtocol.h"
#include "BatchWindowSupport.h"
#include "ListRows.h"
#include "SaveDoneDlg.h"
#include "SaveJob.h"
#include "ShellRecorder.h"
#include "resource.h"

#include <gtest/gtest.h>

namespace {

using robot::Answer;
using S = std::vector<std::string>;

const char kCannotSave[] = "Uable to Save File, Either the file already exit,\nor it is used by some other program";
const char kNotStarted[] = "Unable to start the save. No file was saved; press Previous to try again.";
const char kBusy[] = "Repair or Save is in progress. Please wait for it to end";
const char kNothingSaved[] = "No file was saved in ";
const char kSuffix[] = "_fixed";

class SaveBatchWindowTest : public BatchWindowTest {
protected:
    void SetUp() override
    {
        BatchWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        m_out = m_scratch->Path("out\\");
        MakeFolder(m_scratch->Path("out"));
        View().m_strSaveFolder = m_out.c_str();
        View().m_strSuffix = kSuffix;
    }

    // Repairs docs 0 to n-1 (all ticked) and gives the repaired copies.
    std::vector<std::string> Repair(int n)
    {
        std::vector<int> all;
        for (int i = 0; i < n; i++)
            all.push_back(i);
        m_paths = FillSourceList(n, all);
        m_robot.Expect(Answer::Button(IDOK));   // the completion message
        RunBatch(STAGE_REPAIRED);
        std::vector<std::string> copies = EntriesOf(View().m_repairQueue);
        for (const std::string& copy : copies)
            m_repaired.push_back(ReadAll(copy));
        g_steps.clear();
        g_starts.clear();
        g_runningAtBoxes.clear();
        m_nRepairDialogs = m_robot.Seen().size();
        return copies;
    }

    // The dialogs seen since the repair.
    std::vector<robot::SeenDialog> SeenSinceRepair() const
    {
        std::vector<robot::SeenDialog> seen = m_robot.Seen();
        return std::vector<robot::SeenDialog>(seen.begin() + (long)m_nRepairDialogs, seen.end());
    }

    // Next in stage 2, the save-complete dialog answered as given.
    void Save(const Answer& done = Answer::Button(IDOK))
    {
        m_robot.Expect(done);
        RunBatch(STAGE_FINISHED);
    }

    std::string Output(int nDoc) const
    {
        return m_out + "doc" + std::to_string(nDoc) + kSuffix + ".doc";
    }

    // The save-complete dialog answered with OK, after noting how many
    // files the view said were saved, of how many.
    Answer SaveDoneCounting(int& nSaved, int& nFiles) const
    {
        return Answer::Button(IDOK).Inspect([&nSaved, &nFiles](HWND hDlg) {
            if (auto* pDlg = dynamic_cast<CSaveDoneDlg*>(CWnd::FromHandlePermanent(hDlg))) {
                nSaved = pDlg->m_nSavedFiles;
                nFiles = pDlg->m_nFiles;
            }
        });
    }

    std::vector<robot::SeenDialog> SaveDoneDialogs() const
    {
        std::vector<robot::SeenDialog> found;
        for (const robot::SeenDialog& d : SeenSinceRepair())
            if (d.caption == "Save")
                found.push_back(d);
        return found;
    }

    std::string m_out;                  // the save folder, with its backslash
    std::vector<std::string> m_paths;   // the source rows' paths
    std::vector<Bytes> m_repaired;      // each repaired copy's bytes
    size_t m_nRepairDialogs = 0;
};

std::string FolderOf(const std::string& path)
{
    return path.substr(0, path.rfind('\\'));
}

// The whole story: three repaired, the first unticked, the other two saved
// with every notification shown; then back from stage 4, all three ticked
// and saved again: the first is saved now, the other two fail at once.
TEST_F(SaveBatchWindowTest, SavesTheTickedRepairedFilesAndSavesAgainFromStageFour)
{
    const std::vector<std::string> copies = Repair(3);
    CWizardView& view = View();
    view.m_listRepaired.SetCheck(0, FALSE);
    Save();

    ASSERT_EQ(1u, g_starts.size());
    const ThreadStart& start = g_starts[0];
    EXPECT_EQ(&SaveThreadProc, start.pfn);
    EXPECT_EQ(&view, start.pView);
    EXPECT_EQ(&view.m_saveQueue, start.pQueue);
    EXPECT_EQ(kSuffix, start.suffix);
    EXPECT_EQ(m_out, start.folder);
    EXPECT_EQ(THREAD_PRIORITY_NORMAL, start.nPriority);
    EXPECT_EQ(0u, start.dwCreateFlags);

    EXPECT_EQ(S({"doc1.doc", "doc2.doc"}), Column(view.m_listSaved, 0));
    EXPECT_EQ(S({m_paths[1], m_paths[2]}), Column(view.m_listSaved, 1));
    EXPECT_EQ(S({"1536  bytes", "1536  bytes"}), Column(view.m_listSaved, 2));
    EXPECT_EQ(S({copies[1], copies[2]}), EntriesOf(view.m_saveQueue));
    EXPECT_EQ(copies, EntriesOf(view.m_repairQueue)) << "the repair queue is only read";

    ExpectSteps(WM_SAVE_PROGRESS,
                {
                    {PROGRESS_BEGIN_SAVE, 0, S({"Saving", ""}), 1, STAGE_SAVING},
                    {PROGRESS_OK, 0, S({"Saved", ""}), 2, STAGE_SAVING},
                    {PROGRESS_BEGIN_SAVE, 1, S({"Saved", "Saving"}), 3, STAGE_SAVING},
                    {PROGRESS_OK, 1, S({"Saved", "Saved"}), 4, STAGE_SAVING},
                    {PROGRESS_DONE, 0, S({"Saved", "Saved"}), 4, STAGE_FINISHED},
                },
                4);
    ASSERT_EQ(5u, g_steps.size());
    EXPECT_EQ(SavingLine(m_paths[1]), g_steps[0].line);
    EXPECT_EQ(SavingLine(m_paths[2]), g_steps[2].line);

    // The dialog comes while the job still waits in its last notification.
    EXPECT_EQ(std::vector<bool>({true}), g_runningAtBoxes);
    EXPECT_FALSE(view.IsBatchRunning());
    std::vector<robot::SeenDialog> done = SaveDoneDialogs();
    ASSERT_EQ(1u, done.size());
    EXPECT_EQ(m_out, done[0].edits[IDC_SAVED_FOLDER]) << "the folder with its trailing backslash";
    EXPECT_EQ(BST_CHECKED, done[0].checks[IDC_VIEW_SAVED_FILES]);
    EXPECT_EQ(m_hFrame, done[0].hOwner);
    EXPECT_EQ(GetCurrentThreadId(), done[0].dwThreadId);
    EXPECT_EQ(1u, SeenSinceRepair().size()) << "no other box: nothing was in the way";

    std::vector<ShellCall> calls = TakeShellCalls();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ("open", calls[0].strVerb);
    EXPECT_EQ(m_out, calls[0].strFile);
    EXPECT_FALSE(calls[0].bParameters);
    EXPECT_FALSE(calls[0].bDirectory);
    EXPECT_EQ(SW_SHOW, calls[0].nShowCmd);

    // The kept files, under their names with the suffix; their copies and
    // folders are gone, the unticked one's copy waits.
    EXPECT_EQ(S({"doc1_fixed.doc", "doc2_fixed.doc"}), FilesBelow(m_out));
    EXPECT_EQ(m_repaired[1], ReadAll(Output(1)));
    EXPECT_EQ(m_repaired[2], ReadAll(Output(2)));
    EXPECT_TRUE(FileExists(copies[0]));
    for (int i : {1, 2}) {
        EXPECT_FALSE(FolderExists(FolderOf(copies[i]))) << copies[i];
        EXPECT_EQ(m_source, ReadAll(m_paths[i])) << "a source is never written";
    }

    // Codes the save handler does not list change nothing.
    for (WPARAM code : {(WPARAM)PROGRESS_BEGIN_REPAIR, (WPARAM)7}) {
        view.SendMessage(WM_SAVE_PROGRESS, code, 0);
        EXPECT_EQ(STAGE_FINISHED, view.m_nStage);
        EXPECT_EQ(S({"Saved", "Saved"}), Column(view.m_listSaved, 3));
        EXPECT_EQ(4, (int)view.m_progress.SendMessage(PBM_GETPOS));
    }

    // Back to stage 2 and on again, every row ticked: the saved list and
    // the queue are built anew from the unchanged repair queue.
    SendMessageA(view.m_btnPrevious.m_hWnd, BM_CLICK, 0, 0);
    ASSERT_EQ(STAGE_REPAIRED, view.m_nStage);
    EXPECT_EQ(std::vector<bool>({false, true, true}), Ticks(view.m_listRepaired));
    view.SetAllTicks(view.m_listRepaired, TRUE);
    g_steps.clear();
    m_robot.Expect(Answer::Button(IDOK));   // item 1: its copy was moved
    m_robot.Expect(Answer::Button(IDOK));   // item 2: the same
    int nSaved = -1, nFiles = -1;
    Save(SaveDoneCounting(nSaved, nFiles));

    EXPECT_EQ(copies, EntriesOf(view.m_saveQueue));
    EXPECT_EQ(S({"Saved", "Failed", "Failed"}), Column(view.m_listSaved, 3));
    ASSERT_EQ(7u, g_steps.size());
    EXPECT_EQ(1, g_steps[0].pos) << "a new batch starts from an empty bar";
    EXPECT_EQ(6, g_steps.back().pos);
    std::vector<robot::SeenDialog> seen = SeenSinceRepair();
    ASSERT_EQ(4u, seen.size());
    for (int i : {1, 2}) {
        EXPECT_EQ(kCannotSave, seen[i].text) << "no overwrite question for a copy that is gone";
        EXPECT_EQ(nullptr, seen[i].hOwner);
        EXPECT_NE(GetCurrentThreadId(), seen[i].dwThreadId);
    }
    EXPECT_EQ("Save", seen[3].caption);
    EXPECT_EQ(1, nSaved) << "the dialog says how many of the files were saved";
    EXPECT_EQ(3, nFiles);
    EXPECT_EQ(S({"doc0_fixed.doc", "doc1_fixed.doc", "doc2_fixed.doc"}), FilesBelow(m_out));
    EXPECT_EQ(m_repaired[0], ReadAll(Output(0)));
    EXPECT_EQ(m_repaired[1], ReadAll(Output(1))) << "a failed item touches no file";

    // Everything this run made in the temporary folder is gone with the
    // window, the program's own folder too.
    CloseMainWindow(m_hFrame);
    EXPECT_EQ(S(), FilesBelow(m_tmp));
    EXPECT_FALSE(FolderExists(m_tmp + "Salvadoc"));
}

// One document of each outcome, and one that is gone, through the window:
// each row's Status says what its copy holds as its outcome arrives, the
// bar steps twice an item, every row is ticked at the end; then every row
// is saved, each copy as the job made it, the failed one failing again.
TEST_F(SaveBatchWindowTest, EachOutcomeShowsItsStatusAndEveryCopyIsSaved)
{
    CWizardView& view = View();
    const std::vector<RecoveryCase>& cases = RecoveryCases();
    S statuses;
    for (const RecoveryCase& c : cases) {
        AddRow(view.m_listSource, c.name.c_str(), m_scratch->Put("src\\" + c.name, c.bytes).c_str(), true);
        statuses.push_back(c.status);
    }
    AddRow(view.m_listSource, "gone.doc", m_scratch->Path("src\\gone.doc").c_str(), true);
    statuses.push_back("Failed");
    const int n = (int)statuses.size();
    m_robot.Expect(Answer::Button(IDOK));   // the gone one's box
    m_robot.Expect(Answer::Button(IDOK));   // the completion message
    RunBatch(STAGE_REPAIRED);

    // After each outcome its row, and only its row, shows it.
    ASSERT_EQ((size_t)(2 * n + 1), g_steps.size());
    for (int i = 0; i < n; i++) {
        SCOPED_TRACE(statuses[i]);
        const Step& outcome = g_steps[2 * i + 1];
        EXPECT_EQ(i, outcome.item);
        EXPECT_EQ(statuses[i], outcome.status[i]);
        EXPECT_EQ(2 * i + 2, outcome.pos);
        if (i + 1 < n) {
            EXPECT_EQ("", outcome.status[i + 1]);
        }
    }
    EXPECT_EQ(2 * n, g_steps.back().upper);
    EXPECT_EQ(2 * n, g_steps.back().pos);
    EXPECT_EQ(statuses, Column(view.m_listRepaired, 3));
    EXPECT_EQ(std::vector<bool>(n, true), Ticks(view.m_listRepaired));
    const std::vector<std::string> copies = EntriesOf(view.m_repairQueue);
    ASSERT_EQ((size_t)n, copies.size());
    EXPECT_EQ("FAIL", copies.back());
    std::vector<Bytes> made;
    for (int i = 0; i + 1 < n; i++)
        made.push_back(ReadAll(copies[i]));

    m_nRepairDialogs = m_robot.Seen().size();
    m_robot.Expect(Answer::Button(IDOK));   // the gone one again
    Save();
    S saved(n - 1, "Saved");
    saved.push_back("Failed");
    EXPECT_EQ(saved, Column(view.m_listSaved, 3));
    std::vector<robot::SeenDialog> seen = SeenSinceRepair();
    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ(kCannotSave, seen[0].text);
    EXPECT_EQ("Save", seen[1].caption);
    for (int i = 0; i + 1 < n; i++) {
        const std::string name = cases[i].name.substr(0, cases[i].name.rfind('.'));
        EXPECT_EQ(made[i], ReadAll(m_out + name + kSuffix + ".doc")) << cases[i].label;
    }
}

// Whichever way the save-complete dialog is closed, its box decides, and
// the folder opened is the setting's, not what the dialog's edit holds.
TEST_F(SaveBatchWindowTest, TheDialogsBoxDecidesWhetherTheSaveFolderOpens)
{
    const struct {
        const char* label;
        Answer answer;
        bool bOpens;
    } cases[] = {
        {"TickedOk", Answer::Button(IDOK), true},
        {"UntickedOk", Answer::Button(IDOK).Click(IDC_VIEW_SAVED_FILES), false},
        {"UntickedEscape", Answer::EscapeKey().Click(IDC_VIEW_SAVED_FILES), true},
        {"EditChangedOk", Answer::Button(IDOK).Type(IDC_SAVED_FOLDER, "C:\\elsewhere\\"), true},
    };
    Repair(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case saves the copy anew, so it is put back first.
        const std::string copy = EntriesOf(View().m_repairQueue)[0];
        MakeFolder(FolderOf(copy));
        WriteAll(copy, m_repaired[0]);
        ::DeleteFileA(Output(0).c_str());
        if (View().m_nStage == STAGE_FINISHED)
            SendMessageA(View().m_btnPrevious.m_hWnd, BM_CLICK, 0, 0);
        ASSERT_EQ(STAGE_REPAIRED, View().m_nStage);
        TakeShellCalls();
        Save(c.answer);
        EXPECT_EQ(STAGE_FINISHED, View().m_nStage);
        EXPECT_EQ(S({"Saved"}), Column(View().m_listSaved, 3));
        std::vector<ShellCall> calls = TakeShellCalls();
        ASSERT_EQ(c.bOpens ? 1u : 0u, calls.size());
        if (c.bOpens) {
            EXPECT_EQ(m_out, calls[0].strFile);
        }
    }
}

// The job saves where the settings pointed when it started; the dialog and
// the shell show the setting of the moment the batch ends.
TEST_F(SaveBatchWindowTest, SettingsChangedWhileTheSaveRunsTakeEffectOnlyAfterIt)
{
    Repair(2);
    const std::string other = m_scratch->Path("other\\");
    m_robot.Expect(Answer::Button(IDOK));
    SendMessageA(View().m_btnNext.m_hWnd, BM_CLICK, 0, 0);
    ASSERT_EQ(STAGE_SAVING, View().m_nStage);
    View().m_strSaveFolder = other.c_str();
    View().m_strSuffix = "_changed";
    ASSERT_TRUE(PumpUntil([this] { return View().m_nStage == STAGE_FINISHED; }, 30000));
    EXPECT_TRUE(m_robot.WaitForAll(5000));

    EXPECT_EQ(S({"doc0_fixed.doc", "doc1_fixed.doc"}), FilesBelow(m_out));
    std::vector<robot::SeenDialog> done = SaveDoneDialogs();
    ASSERT_EQ(1u, done.size());
    EXPECT_EQ(other, done[0].edits[IDC_SAVED_FOLDER]);
    std::vector<ShellCall> calls = TakeShellCalls();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(other, calls[0].strFile);
}

// Closing while the save runs is refused; the batch ends as usual, and
// then the window closes.
TEST_F(SaveBatchWindowTest, ClosingIsRefusedWhileTheSaveRuns)
{
    Repair(2);
    m_robot.Expect(Answer::Button(IDOK));   // the refusal
    m_robot.Expect(Answer::Button(IDOK));   // the save-complete dialog
    SendMessageA(View().m_btnNext.m_hWnd, BM_CLICK, 0, 0);
    ASSERT_EQ(STAGE_SAVING, View().m_nStage);
    PostMessageA(m_hFrame, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(PumpUntil([this] { return SeenSinceRepair().size() >= 1; }, 5000));
    EXPECT_TRUE(IsWindow(m_hFrame));
    ASSERT_TRUE(PumpUntil([this] { return View().m_nStage == STAGE_FINISHED; }, 30000));
    EXPECT_TRUE(m_robot.WaitForAll(5000));

    std::vector<robot::SeenDialog> seen = SeenSinceRepair();
    ASSERT_EQ(2u, seen.size());
    ExpectViewWarning(seen[0], kBusy);
    EXPECT_EQ("Save", seen[1].caption);
    EXPECT_EQ(S({"Saved", "Saved"}), Column(View().m_listSaved, 3));
    std::vector<ShellCall> calls = TakeShellCalls();
    ASSERT_EQ(1u, calls.size()) << "the save folder only: a refused close opens no web page";
    EXPECT_EQ(m_out, calls[0].strFile);

    PostMessageA(m_hFrame, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(PumpUntil([this] { return !IsWindow(m_hFrame); }, 5000));
}

// No thread for the save: the user is told, every row fails, the batch
// ends saying that nothing was saved, and Previous then Next saves the
// same copies.
TEST_F(SaveBatchWindowTest, ASaveThreadThatCannotStartEndsTheBatchAndKeepsTheCopies)
{
    const std::vector<std::string> copies = Repair(2);
    g_bRefuseThreads = true;
    m_robot.Expect(Answer::Button(IDOK));   // why nothing was saved
    Save();
    std::vector<robot::SeenDialog> seen = SeenSinceRepair();
    ASSERT_EQ(2u, seen.size());
    ExpectViewWarning(seen[0], kNotStarted);
    ExpectViewWarning(seen[1], (kNothingSaved + m_out).c_str());
    EXPECT_TRUE(TakeShellCalls().empty());
    EXPECT_EQ(std::vector<bool>({true, true}), g_runningAtBoxes);
    EXPECT_FALSE(View().IsBatchRunning());
    EXPECT_EQ(S({"Failed", "Failed"}), Column(View().m_listSaved, 3));
    EXPECT_EQ(4, (int)View().m_progress.SendMessage(PBM_GETPOS));
    EXPECT_EQ(copies, EntriesOf(View().m_repairQueue));
    EXPECT_EQ(S(), FilesBelow(m_out));

    g_bRefuseThreads = false;
    SendMessageA(View().m_btnPrevious.m_hWnd, BM_CLICK, 0, 0);
    ASSERT_EQ(STAGE_REPAIRED, View().m_nStage);
    Save();
    EXPECT_EQ(S({"Saved", "Saved"}), Column(View().m_listSaved, 3));
    EXPECT_EQ(S({"doc0_fixed.doc", "doc1_fixed.doc"}), FilesBelow(m_out));
}

// Only what this run made is removed: a new repair batch takes the last
// batch's copies with it, a saved copy's folder goes, the rest goes with
// the window; another instance's copy stays, and so does the folder.
TEST_F(SaveBatchWindowTest, TheRunRemovesItsOwnCopiesAndNothingElse)
{
    const std::string others = m_scratch->Put("tmp\\Salvadoc\\1\\other.doc", "another instance's copy");
    Repair(2);
    EXPECT_EQ(S({"Salvadoc\\1\\other.doc", "Salvadoc\\2\\doc0.doc", "Salvadoc\\3\\doc1.doc"}), FilesBelow(m_tmp));

    // A new batch of docs 1 and 2: doc 0's copy is gone with its batch.
    SendMessageA(View().m_btnPrevious.m_hWnd, BM_CLICK, 0, 0);
    ASSERT_EQ(STAGE_SELECT, View().m_nStage);
    m_scratch->Put("src\\doc2.doc", m_source);
    AddRow(View().m_listSource, "doc2.doc", m_scratch->Path("src\\doc2.doc").c_str(), true);
    View().m_listSource.SetCheck(0, FALSE);
    m_robot.Expect(Answer::Button(IDOK));
    RunBatch(STAGE_REPAIRED);
    EXPECT_EQ(S({"Salvadoc\\1\\other.doc", "Salvadoc\\2\\doc1.doc", "Salvadoc\\3\\doc2.doc"}), FilesBelow(m_tmp));

    // doc 1 saved: its folder goes; doc 2 unticked waits.
    View().m_listRepaired.SetCheck(1, FALSE);
    Save();
    EXPECT_EQ(S({"doc1_fixed.doc"}), FilesBelow(m_out));
    EXPECT_EQ(S({"Salvadoc\\1\\other.doc", "Salvadoc\\3\\doc2.doc"}), FilesBelow(m_tmp));
    EXPECT_FALSE(FolderExists(m_tmp + "Salvadoc\\2"));

    CloseMainWindow(m_hFrame);
    EXPECT_EQ(S({"Salvadoc\\1\\other.doc"}), FilesBelow(m_tmp));
    EXPECT_FALSE(FolderExists(m_tmp + "Salvadoc\\3"));
    EXPECT_EQ("another instance's copy", ReadAll(others));
}

// What the end of a save says, after a batch of two: that the files have
// been saved, how many of the two were, or, when none was, a box naming
// the folder instead of the dialog, and then no folder is opened.
enum class SaveWorld { AllThere, FirstCopyGone, FolderMissing, SavedBefore };

struct SaveEndCase {
    const char* label;
    SaveWorld world;
    std::vector<std::string> status;
    int nSaved;
};

class SaveEndTest : public SaveBatchWindowTest, public ::testing::WithParamInterface<SaveEndCase> {};

TEST_P(SaveEndTest, SaysHowManyFilesWereSaved)
{
    const SaveEndCase& c = GetParam();
    const std::vector<std::string> copies = Repair(2);
    std::string folder = m_out;
    switch (c.world) {
    case SaveWorld::AllThere:
        break;
    case SaveWorld::FirstCopyGone:
        ASSERT_TRUE(DeleteFileA(copies[0].c_str()));
        break;
    case SaveWorld::FolderMissing:
        folder = m_scratch->Path("missing\\");
        View().m_strSaveFolder = folder.c_str();
        break;
    case SaveWorld::SavedBefore:
        // A second save of a batch saved whole: its copies are gone.
        Save();
        SendMessageA(View().m_btnPrevious.m_hWnd, BM_CLICK, 0, 0);
        ASSERT_EQ(STAGE_REPAIRED, View().m_nStage);
        break;
    }
    TakeShellCalls();
    const size_t nBefore = m_robot.Seen().size();
    const int nFailed = 2 - c.nSaved;
    for (int i = 0; i < nFailed; i++)
        m_robot.Expect(Answer::Button(IDOK));   // the job's box for the item
    int nSaved = -1, nFiles = -1;
    Save(SaveDoneCounting(nSaved, nFiles));

    EXPECT_EQ(c.status, Column(View().m_listSaved, 3));
    const std::vector<robot::SeenDialog> all = m_robot.Seen();
    const std::vector<robot::SeenDialog> seen(all.begin() + (long)nBefore, all.end());
    ASSERT_EQ((size_t)nFailed + 1, seen.size());
    for (int i = 0; i < nFailed; i++)
        EXPECT_EQ(kCannotSave, seen[i].text);
    const std::vector<ShellCall> calls = TakeShellCalls();
    if (c.nSaved == 0) {
        ExpectViewWarning(seen.back(), (kNothingSaved + folder).c_str());
        EXPECT_EQ(std::vector<int>({IDOK}), seen.back().buttons);
        EXPECT_TRUE(calls.empty()) << "a folder without saved files is opened";
    } else {
        EXPECT_EQ("Save", seen.back().caption);
        EXPECT_EQ(c.nSaved, nSaved);
        EXPECT_EQ(2, nFiles);
        ASSERT_EQ(1u, calls.size());
        EXPECT_EQ(folder, calls[0].strFile);
    }
}

const SaveEndCase kSaveEnds[] = {
    {"AllSaved", SaveWorld::AllThere, {"Saved", "Saved"}, 2},
    {"OneOfTwoSaved", SaveWorld::FirstCopyGone, {"Failed", "Saved"}, 1},
    {"FolderMissing", SaveWorld::FolderMissing, {"Failed", "Failed"}, 0},
    {"SavedBefore", SaveWorld::SavedBefore, {"Failed", "Failed"}, 0},
};

INSTANTIATE_TEST_SUITE_P(Batches, SaveEndTest, ::testing::ValuesIn(kSaveEnds),
                         [](const ::testing::TestParamInfo<SaveEndCase>& info) { return info.param.label; });

// The same while the save runs: the save-complete dialog comes over the
// Setting dialog, which stays in front. The job saves with the suffix of
// its start.
TEST_F(SaveBatchWindowTest, TheSettingDialogStaysInFrontWhileTheSaveEnds)
{
    Repair(2);
    const SettingsOverBatch r = RunBatchUnderSettings(STAGE_FINISHED, 1, "_new");

    ASSERT_EQ(3u, r.seen.size());
    EXPECT_EQ("Save", r.seen[1].caption);
    ExpectSettingsKeptInFront(r, "_new");
    EXPECT_EQ(S({"doc0_fixed.doc", "doc1_fixed.doc"}), FilesBelow(m_out));
}

// A read-only original is repaired, and the document saved from its copy
// is a new one: not read-only. The original keeps its bytes and attribute.
TEST_F(SaveBatchWindowTest, AReadOnlyOriginalIsSavedAsAWritableDocument)
{
    m_paths = FillSourceList(1, {0});
    ASSERT_TRUE(SetFileAttributesA(m_paths[0].c_str(), FILE_ATTRIBUTE_READONLY));
    m_robot.Expect(Answer::Button(IDOK));   // the completion message
    RunBatch(STAGE_REPAIRED);
    Save();

    EXPECT_EQ(S({"Saved"}), Column(View().m_listSaved, 3));
    const DWORD dwSaved = GetFileAttributesA(Output(0).c_str());
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, dwSaved) << "nothing saved";
    EXPECT_EQ(0u, dwSaved & FILE_ATTRIBUTE_READONLY) << "the saved document is read-only";
    EXPECT_NE(0u, GetFileAttributesA(m_paths[0].c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(m_source, ReadAll(m_paths[0]));
}

}  // namespace
