/*
 * Records, for the batch tests, what the main window showed after each progress notification the
 * view handled, and how the view started its job threads. SetUp subclasses the view with
 * RecordingViewProc, installs a CBT hook on the GUI thread, routes the view's thread starts
 * through RecordingBeginThread and patches ShellExecuteA; TearDown removes the hook and the
 * subclassing before the base fixture closes the window. RecordingViewProc sets the texts to look
 * for, lets the view's own procedure handle the notification, then reads the list, bar, stage and
 * screen. CbtProc, run when a dialog is created during that handling, samples the end-of-batch
 * line before the view paints over it.
 */
#include "BatchWindowSupport.h"

#include "BatchProtocol.h"
#include "ListRows.h"
#include "PaintedLines.h"
#include "ShellRecorder.h"
#include "resource.h"

#include <algorithm>
#include <cstring>

namespace {

// The fill the status line is drawn on in the comparison; it has to be the colour the view paints
// behind that line, or no pixel would match.
const COLORREF kStatusBack = RGB(190, 225, 142);

// ---------------------------------------------------------------------------
// Recording: the view's window procedure is wrapped, and a CBT hook sees
// the GUI thread's dialogs being created.

CWizardView* g_pView = nullptr;
// The view's own procedure as returned by SetWindowLongPtrA; every message is chained to it, and
// TearDown puts it back.
WNDPROC g_pfnViewProc = nullptr;
HHOOK g_hCbtHook = nullptr;
// The text the notification being handled is to draw, and its near miss;
// for the end of a batch, whether they were on screen when its dialog came.
std::string g_strExpectedLine, g_strWrongLine;
// Set on every notification so CbtProc has them ready if the handling shows a dialog.
std::string g_strDoneLine, g_strDoneWrongLine;
// Cleared before each notification and set only by CbtProc, so a PROGRESS_DONE that shows no
// dialog records false rather than an earlier result.
bool g_bDoneLineRight = false, g_bDoneLineWrong = false;

LRESULT CALLBACK RecordingViewProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK CbtProc(int nCode, WPARAM wParam, LPARAM lParam);

// Same signature as AfxBeginThread, so that it can stand in g_wizardHooks.pfnBeginThread.
CWinThread* RecordingBeginThread(AFX_THREADPROC pfn, LPVOID pParam, int nPriority, UINT nStackSize,
                                 DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurity);

}  // namespace

std::vector<Step> g_steps;
std::vector<ThreadStart> g_starts;
std::vector<bool> g_runningAtBoxes;
bool g_bRefuseThreads = false;

// The spelling and the run of trailing spaces are kept as the view writes them, since
// StatusLineShows compares drawn pixels; the two lines pad with different counts.
const std::string kFinishedRepairLine = "Finished Reparing Files...." + std::string(146, ' ');
const std::string kFinishedSaveLine = "Finished Saving Files...." + std::string(188, ' ');

std::string RepairingLine(const std::string& path)
{
    return "Reparing....    " + path;
}

std::string SavingLine(const std::string& path)
{
    return "Saving....    " + path;
}

// Captures the view's client area and compares it with the text drawn alone in m_rcStatus on
// kStatusBack. A failed capture, or a text that paints no pixel, counts as not shown.
bool StatusLineShows(CWizardView& view, const std::string& text)
{
    ClientPixels now;
    if (!CaptureClient(view.m_hWnd, now))
        return false;
    // The status line's font: Times New Roman, cell height 15.
    const LabelLine line = {text.c_str(), view.m_rcStatus, kStatusBack};
    const LineComparison c = CompareLine(now, {}, line, "Times New Roman", 15);
    return c.nPainted > 0 && c.nDifferent == 0;
}

void ExpectSteps(UINT msg, const std::vector<ExpectedStep>& expected, int nUpper)
{
    ASSERT_EQ(expected.size(), g_steps.size());
    // Which code draws the per-file line depends on the batch: saving or repairing.
    const int nBeginCode = msg == WM_SAVE_PROGRESS ? PROGRESS_BEGIN_SAVE : PROGRESS_BEGIN_REPAIR;
    for (size_t k = 0; k < g_steps.size(); k++) {
        SCOPED_TRACE("notification " + std::to_string(k));
        const Step& s = g_steps[k];
        EXPECT_EQ(msg, s.msg);
        EXPECT_EQ(expected[k].code, s.code);
        EXPECT_EQ(expected[k].item, s.item);
        EXPECT_EQ(expected[k].status, s.status);
        EXPECT_EQ(expected[k].pos, s.pos);
        EXPECT_EQ(0, s.lower);
        EXPECT_EQ(nUpper, s.upper);
        EXPECT_EQ(expected[k].stage, s.stage);
        // Only these two codes draw the status line. The near miss must not match too, otherwise a
        // match of the right text would prove nothing.
        if (s.code == nBeginCode || s.code == PROGRESS_DONE) {
            EXPECT_TRUE(s.statusLineRight) << "the status line does not show " << s.line;
            EXPECT_FALSE(s.statusLineWrong) << "the status line check cannot tell texts apart";
        }
    }
}

namespace {

LRESULT CALLBACK RecordingViewProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Other messages, and any arriving while g_pView is cleared after TearDown, pass straight to
    // the view's procedure.
    if ((msg != WM_REPAIR_PROGRESS && msg != WM_SAVE_PROGRESS) || !g_pView)
        return CallWindowProcA(g_pfnViewProc, hWnd, msg, wParam, lParam);
    CWizardView& view = *g_pView;
    const bool bSave = msg == WM_SAVE_PROGRESS;
    CListCtrl& list = bSave ? view.m_listSaved : view.m_listRepaired;
    const WPARAM beginCode = bSave ? PROGRESS_BEGIN_SAVE : PROGRESS_BEGIN_REPAIR;
    const int item = (int)lParam;
    // An item at or past the list's end keeps the previous texts. For item 2 with path
    // C:\t\doc2.doc in a repair batch, the line looked for is "Reparing....    C:\t\doc2.doc" and
    // its near miss "Repairing....    C:\t\doc2.doc".
    if (wParam == beginCode && item < list.GetItemCount()) {
        std::string path = (const char*)list.GetItemText(item, 1);
        g_strExpectedLine = bSave ? SavingLine(path) : RepairingLine(path);
        g_strWrongLine = (bSave ? "Saving...    " : "Repairing....    ") + path;
    }
    // Needed before the call: a dialog created while the view handles the message runs CbtProc,
    // which reads these.
    g_strDoneLine = bSave ? kFinishedSaveLine : kFinishedRepairLine;
    g_strDoneWrongLine = bSave ? "Finished Saving File...." + std::string(188, ' ')
                               : "Finished Repairing Files...." + std::string(146, ' ');
    g_bDoneLineRight = g_bDoneLineWrong = false;
    LRESULT r = CallWindowProcA(g_pfnViewProc, hWnd, msg, wParam, lParam);

    Step s;
    s.msg = msg;
    s.code = (int)wParam;
    s.item = item;
    // Column 3 of every row of that batch's list, in row order, as left after handling.
    for (int i = 0; i < list.GetItemCount(); i++)
        s.status.push_back((const char*)list.GetItemText(i, 3));
    PBRANGE range = {};
    s.pos = (int)view.m_progress.SendMessage(PBM_GETPOS);
    // With wParam FALSE the message fills both limits of the PBRANGE.
    view.m_progress.SendMessage(PBM_GETRANGE, FALSE, (LPARAM)&range);
    s.lower = range.iLow;
    s.upper = range.iHigh;
    s.stage = view.m_nStage;
    // The begin line is read right after handling, while nothing has painted over it yet.
    if (wParam == beginCode) {
        s.line = g_strExpectedLine;
        s.statusLineRight = StatusLineShows(view, g_strExpectedLine);
        s.statusLineWrong = StatusLineShows(view, g_strWrongLine);
    } else if (wParam == PROGRESS_DONE) {
        s.line = g_strDoneLine;
        // Read while the batch's end dialog was being created (below):
        // SetStage paints the background over the status line afterwards.
        s.statusLineRight = g_bDoneLineRight;
        s.statusLineWrong = g_bDoneLineWrong;
    } else {
        s.statusLineRight = s.statusLineWrong = false;
    }
    g_steps.push_back(s);
    return r;
}

// A window of the dialog class "#32770" created on the GUI thread records whether the batch still
// counted as running and samples the end line and its near miss. The 16-byte buffer holds that
// name with its NUL, and longer names are cut and never match. The chain is always called.
LRESULT CALLBACK CbtProc(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HCBT_CREATEWND && g_pView) {
        char cls[16] = {0};
        GetClassNameA((HWND)wParam, cls, sizeof cls);
        if (strcmp(cls, "#32770") == 0) {
            g_runningAtBoxes.push_back(g_pView->IsBatchRunning() != FALSE);
            g_bDoneLineRight = StatusLineShows(*g_pView, g_strDoneLine);
            g_bDoneLineWrong = StatusLineShows(*g_pView, g_strDoneWrongLine);
        }
    }
    return CallNextHookEx(g_hCbtHook, nCode, wParam, lParam);
}

CWinThread* RecordingBeginThread(AFX_THREADPROC pfn, LPVOID pParam, int nPriority, UINT nStackSize,
                                 DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurity)
{
    // pParam is read as the view's JobParams. Suffix and folder are copied into std::string, so
    // the record keeps the values from the moment of the start.
    const JobParams* p = (const JobParams*)pParam;
    g_starts.push_back({pfn, p->pView, p->pQueue, (const char*)p->strSuffix, (const char*)p->strSaveFolder,
                        nPriority, nStackSize, dwCreateFlags, lpSecurity});
    // The start is recorded even when refused; nullptr is what a failed AfxBeginThread gives back.
    if (g_bRefuseThreads)
        return nullptr;
    return AfxBeginThread(pfn, pParam, nPriority, nStackSize, dwCreateFlags, lpSecurity);
}

}  // namespace

void BatchWindowTest::SetUp()
{
    MainWindowTest::SetUp();
    // A fatal failure in the base SetUp leaves no window to instrument.
    if (HasFatalFailure())
        return;
    g_wizardHooks.bStartJobs = TRUE;
    m_scratch.reset(new CTestScratchFolder("window_"));
    m_tmp = m_scratch->Tmp();

    // These globals outlive each test, so they are emptied before the recorders go in.
    g_steps.clear();
    g_starts.clear();
    g_runningAtBoxes.clear();
    g_bRefuseThreads = false;
    g_wizardHooks.pfnBeginThread = RecordingBeginThread;
    g_pView = &View();
    m_hView = View().m_hWnd;
    g_pfnViewProc = (WNDPROC)SetWindowLongPtrA(m_hView, GWLP_WNDPROC, (LONG_PTR)RecordingViewProc);
    // Limited to the current thread, so only dialogs the GUI thread creates are seen.
    g_hCbtHook = SetWindowsHookExA(WH_CBT, CbtProc, nullptr, GetCurrentThreadId());
    InstallShellRecorder();
    // Drops calls recorded before this test, since the patch stays in the executable across tests.
    TakeShellCalls();
}

void BatchWindowTest::TearDown()
{
    // Undone before the base TearDown destroys the window; the procedure is restored only while
    // the window still exists.
    UnhookWindowsHookEx(g_hCbtHook);
    if (IsWindow(m_hView))
        SetWindowLongPtrA(m_hView, GWLP_WNDPROC, (LONG_PTR)g_pfnViewProc);
    g_pView = nullptr;
    MainWindowTest::TearDown();
    // After the window: the view removes this run's copies as it goes.
    m_scratch.reset();
}

// Row r is docr.doc under src; only ticked rows get a file (a copy of m_source), and none with
// bMissing. For nRows 3 and ticked {1}, three rows are listed, and only doc1.doc is ticked and
// written.
std::vector<std::string> BatchWindowTest::FillSourceList(int nRows, const std::vector<int>& ticked, bool bMissing)
{
    std::vector<std::string> paths;
    for (int r = 0; r < nRows; r++) {
        std::string name = "doc" + std::to_string(r) + ".doc";
        std::string path = m_scratch->Path("src\\" + name);
        bool bTicked = std::find(ticked.begin(), ticked.end(), r) != ticked.end();
        if (bTicked && !bMissing)
            m_scratch->Put("src\\" + name, m_source);
        AddRow(View().m_listSource, name.c_str(), path.c_str(), bTicked);
        paths.push_back(path);
    }
    return paths;
}

void BatchWindowTest::RunBatch(int nEndStage)
{
    // BM_CLICK runs the view's Next handler as a user click does; messages are pumped for up to 30
    // s until the stage is reached.
    SendMessageA(View().m_btnNext.m_hWnd, BM_CLICK, 0, 0);
    ASSERT_TRUE(PumpUntil([this, nEndStage] { return View().m_nStage == nEndStage; }, 30000))
        << "the view did not reach stage " << nEndStage;
    EXPECT_TRUE(m_robot.WaitForAll(5000));
}

void BatchWindowTest::ExpectViewWarning(const robot::SeenDialog& d, const char* pszText)
{
    EXPECT_EQ(pszText, d.text);
    EXPECT_EQ("Kelvaro Salvadoc", d.caption);
    EXPECT_EQ(robot::Icon::Warning, d.icon);
    EXPECT_EQ(m_hFrame, d.hOwner);
}

void BatchWindowTest::ExpectCompletionBox(const robot::SeenDialog& d)
{
    EXPECT_EQ("Salvadoc process Completed !!!", d.text);
    EXPECT_EQ("Kelvaro Salvadoc", d.caption);
    EXPECT_EQ(robot::Icon::Warning, d.icon);   // MB_ICONEXCLAMATION
    EXPECT_EQ(std::vector<int>({IDOK}), d.buttons);
    // Owned by the view, so by the frame the view sits in.
    EXPECT_EQ(m_hFrame, d.hOwner);
    EXPECT_EQ(GetCurrentThreadId(), d.dwThreadId);
}

// Answers are queued in the order the dialogs come: the Setting dialog kept open with the suffix
// typed, nBoxes OKs for the batch, then the dialog's last OK with its inspection. Next is sent at
// once, while the posted command is handled only once pumping starts, with the batch running.
BatchWindowTest::SettingsOverBatch BatchWindowTest::RunBatchUnderSettings(int nEndStage, int nBoxes,
                                                                          const std::string& strSuffix)
{
    SettingsOverBatch result;
    const size_t nBefore = m_robot.Seen().size();
    m_robot.Expect(robot::Answer::KeepOpen().Type(IDC_SUFFIX, strSuffix));
    for (int i = 0; i < nBoxes; i++)
        m_robot.Expect(robot::Answer::Button(IDOK));
    m_robot.Expect(robot::Answer::Button(IDOK).Inspect([this, &result](HWND hDlg) {
        result.bFrameEnabled = IsWindowEnabled(m_hFrame) != FALSE;
        result.hForeground = GetForegroundWindow();
        result.nSettingDialogs = GiveSettingsCommandAgain(m_hFrame, hDlg);
    }));
    SendMessageA(View().m_btnNext.m_hWnd, BM_CLICK, 0, 0);
    PostMessageA(m_hFrame, WM_COMMAND, MAKEWPARAM(ID_TOOL_SETTINGS, 0), 0);
    EXPECT_TRUE(PumpUntil([this, nEndStage] {
        return View().m_nStage == nEndStage && m_robot.PendingExpectations() == 0;
    }, 40000)) << "the batch did not end in stage " << nEndStage << " with every dialog answered";
    EXPECT_TRUE(m_robot.WaitForAll(5000));
    const std::vector<robot::SeenDialog> seen = m_robot.Seen();
    // Only the dialogs seen during this call; min keeps the start inside the list.
    result.seen.assign(seen.begin() + (std::ptrdiff_t)std::min(nBefore, seen.size()), seen.end());
    return result;
}

void BatchWindowTest::ExpectSettingsKeptInFront(const SettingsOverBatch& r, const std::string& strSuffix)
{
    // At least the Setting dialog, one box of the batch and the dialog again.
    ASSERT_GE(r.seen.size(), 3u);
    const robot::SeenDialog& settings = r.seen.front();
    EXPECT_EQ("Setting", settings.caption);
    EXPECT_EQ(m_hFrame, settings.hOwner);
    // The second to last seen is the batch's last box, which must be owned by the Setting dialog.
    EXPECT_EQ(settings.hWnd, r.seen[r.seen.size() - 2].hOwner) << "the batch's end is not over the Setting dialog";
    EXPECT_EQ(settings.hWnd, r.seen.back().hWnd);
    EXPECT_FALSE(r.bFrameEnabled) << "the main window is usable behind the Setting dialog";
    // Which of the two stands higher is not asked: under Wine the main
    // window can rise above the dialog it owns when another program takes
    // the foreground, which Windows never lets happen.
    EXPECT_NE(m_hFrame, r.hForeground) << "the main window was brought in front of the Setting dialog";
    EXPECT_EQ(1u, r.nSettingDialogs);
    EXPECT_EQ(strSuffix, std::string(View().m_strSuffix));
}
