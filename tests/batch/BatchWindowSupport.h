// The batches through the main window under Wine: what the window showed
// after every notification the view handled (Status column, bar, stage,
// status line read back from the view's pixels), how the view started its
// job's thread, and a fixture with documents to repair in a scratch folder
// that is also the temporary folder the jobs see.
#pragma once

#include "BatchProtocol.h"
#include "DamagedDocuments.h"
#include "JobRecorder.h"
#include "MainWindowTest.h"
#include "TestScratchFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A text is in the view's status line: drawn apart as the view draws it,
// every pixel it paints is the same on screen.
bool StatusLineShows(CWizardView& view, const std::string& text);

// What the window showed after one notification the view handled.
struct Step {
    UINT msg;                          // WM_REPAIR_PROGRESS or WM_SAVE_PROGRESS
    int code;
    int item;
    std::vector<std::string> status;   // column 3 of that batch's list
    int pos, lower, upper;             // the progress bar
    int stage;
    bool statusLineRight;              // the text this notification draws is on screen
    bool statusLineWrong;              // ... and a near miss is not (the check can fail)
    std::string line;                  // the text checked for
};

// What one notification should have left on screen: its code and item,
// the Status column, the bar's position and the stage.
struct ExpectedStep {
    int code, item;
    std::vector<std::string> status;
    int pos, stage;
};
// Compares g_steps with the expected ones, each notification being a
// message msg on a bar from 0 to nUpper; where it draws the status line
// (its batch's begin code, the end), the line must show its text.
void ExpectSteps(UINT msg, const std::vector<ExpectedStep>& expected, int nUpper);

// How the view started a job's thread.
struct ThreadStart {
    AFX_THREADPROC pfn;
    CWnd* pView;
    CStringList* pQueue;
    std::string suffix, folder;
    int nPriority;
    UINT nStackSize;
    DWORD dwCreateFlags;
    LPSECURITY_ATTRIBUTES lpSecurity;
};

// What the fixture recorded since its SetUp (tests may clear it).
extern std::vector<Step> g_steps;
extern std::vector<ThreadStart> g_starts;
// For every dialog the GUI thread showed: whether the batch still counted
// as running then (so that closing would have been refused).
extern std::vector<bool> g_runningAtBoxes;
// While set, the view's thread starter refuses to start threads.
extern bool g_bRefuseThreads;

// The status texts, character for character (the program's own).
std::string RepairingLine(const std::string& path);
std::string SavingLine(const std::string& path);
extern const std::string kFinishedRepairLine;
extern const std::string kFinishedSaveLine;

class BatchWindowTest : public MainWindowTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // nRows source rows docN.doc; the ticked ones name real files (copies
    // of m_source) unless bMissing. Gives every row's path.
    std::vector<std::string> FillSourceList(int nRows, const std::vector<int>& ticked, bool bMissing = false);
    // Next, clicked as a user does, then waiting for the batch to end in
    // the given stage and for every expected box to have been answered.
    void RunBatch(int nEndStage = STAGE_REPAIRED);
    // A warning box of the view's (owned by the frame the view sits in).
    void ExpectViewWarning(const robot::SeenDialog& d, const char* pszText);
    void ExpectCompletionBox(const robot::SeenDialog& d);

    // What a Setting dialog opened while a batch ran went through.
    struct SettingsOverBatch {
        std::vector<robot::SeenDialog> seen;   // the dialog, the batch's boxes, the dialog again
        bool bFrameEnabled = true;             // the main window, once the batch had ended
        HWND hForeground = nullptr;            // the window in front then
        size_t nSettingDialogs = 0;            // open after one more Tool, Settings then
    };
    // Next, and Tool, Settings while the batch runs: the Setting dialog is
    // given strSuffix and kept open until a box of the batch comes over
    // it; the nBoxes boxes of the batch are answered with OK; then the
    // dialog is looked at, the command is given once more, and the dialog
    // is confirmed with OK. Waits for the stage the batch ends in.
    SettingsOverBatch RunBatchUnderSettings(int nEndStage, int nBoxes, const std::string& strSuffix);
    // The Setting dialog stayed in front through it: owned by the main
    // window, with the batch's last box or dialog over it and answered
    // again after that; the main window was left unusable behind it and
    // was not brought in front; one more Tool, Settings opened no second
    // dialog, and the suffix typed is the one kept.
    void ExpectSettingsKeptInFront(const SettingsOverBatch& r, const std::string& strSuffix);

    std::unique_ptr<CTestScratchFolder> m_scratch;
    std::string m_tmp;      // the jobs' temporary folder, with its backslash
    HWND m_hView = nullptr;
    const Bytes m_source = DamagedLetter();
};
