// The view's side of the two batches: the repaired list and the repair
// queue from the ticked source rows, the saved list and the save queue from
// the ticked repaired rows, the start of each job, what each of their
// notifications shows, and the end of each batch.
#include "WizardView.h"

#include "BatchProtocol.h"
#include "ListColumns.h"
#include "MessageTexts.h"
#include "RepairJob.h"
#include "SaveDoneDlg.h"
#include "SaveJob.h"
#include "TempCopy.h"
#include "WizardHooks.h"

#include <shellapi.h>

#include <algorithm>
#include <iterator>

namespace {

// Inserts a row at the top of list with the name, location and size of
// row r of another list; its Status stays empty and its box unticked.
void InsertRowCopy(CListCtrl& list, CListCtrl& from, int r)
{
    list.InsertItem(0, "");
    for (int c = COL_NAME; c <= COL_SIZE; c++)
        list.SetItemText(0, c, from.GetItemText(r, c));
}

// The Status a row shows for a code of its batch.
struct StatusText {
    WPARAM code;
    LPCTSTR lpszStatus;
};

// The repair says what each copy holds: "Repaired" only for a copy that
// opens whole as the document's latest save; a copy with less of the
// document, or none that opens, can still be saved, and the user sees
// which it is before saving.
const StatusText kRepairStatus[] = {
    {PROGRESS_BEGIN_REPAIR, "Repairing"},
    {PROGRESS_FAILED, "Failed"},
    {PROGRESS_OK, "Repaired"},
    {PROGRESS_PARTLY_REPAIRED, "Partly repaired"},
    {PROGRESS_NOT_READABLE, "Not readable"},
};
const StatusText kSaveStatus[] = {
    {PROGRESS_BEGIN_SAVE, "Saving"},
    {PROGRESS_FAILED, "Failed"},
    {PROGRESS_OK, "Saved"},
};

// What a batch shows of each item: the Status of its row at each code of
// the batch, and the status line at its begin. The texts are the
// program's own, slips included ("Reparing").
struct BatchTexts {
    WPARAM nBeginCode;
    const StatusText* pStatus;
    int nStatus;
    LPCTSTR lpszLine;       // followed by the row's File Location
};

const BatchTexts kRepairTexts = {PROGRESS_BEGIN_REPAIR, kRepairStatus, (int)std::size(kRepairStatus), "Reparing....    "};
const BatchTexts kSaveTexts = {PROGRESS_BEGIN_SAVE, kSaveStatus, (int)std::size(kSaveStatus), "Saving....    "};

}  // namespace

BOOL CWizardView::IsBatchRunning() const
{
    return m_bJobRunning;
}

void CWizardView::BuildRepairQueue()
{
    // The copies of the last batch can no longer be saved once its queue
    // is gone: they and their folders go with it.
    CTempCopyFolder::ReleaseAll();
    m_repairQueue.RemoveAll();
    // The list is already shown; it is painted once, when it is filled,
    // not once for every row that goes in at its top.
    m_listRepaired.SetRedraw(FALSE);
    m_listRepaired.DeleteAllItems();
    // Bottom-up, each row and entry going to the top: both end in the
    // top-to-bottom order of the ticked source rows.
    for (int r = m_listSource.GetItemCount() - 1; r >= 0; r--) {
        if (!m_listSource.GetCheck(r))
            continue;
        InsertRowCopy(m_listRepaired, m_listSource, r);
        m_repairQueue.AddHead(m_listSource.GetItemText(r, COL_LOCATION));
    }
    m_listRepaired.SetRedraw(TRUE);
    m_listRepaired.Invalidate();
}

void CWizardView::BuildSaveQueue()
{
    m_saveQueue.RemoveAll();
    m_listSaved.SetRedraw(FALSE);
    m_listSaved.DeleteAllItems();
    // Row r of the repaired list is entry r of the repair queue: both are
    // walked upwards in step, and the ticked ones go to the top.
    POSITION pos = m_repairQueue.GetTailPosition();
    for (int r = m_listRepaired.GetItemCount() - 1; r >= 0 && pos; r--) {
        const CString& strEntry = m_repairQueue.GetPrev(pos);
        if (!m_listRepaired.GetCheck(r))
            continue;
        InsertRowCopy(m_listSaved, m_listRepaired, r);
        m_saveQueue.AddHead(strEntry);
    }
    m_listSaved.SetRedraw(TRUE);
    m_listSaved.Invalidate();
}

void CWizardView::StartRepairJob()
{
    BuildRepairQueue();
    JobParams* pParams = new JobParams{this, &m_repairQueue, "", "", g_wizardHooks.pfnRepairCopy};
    StartJob(RepairThreadProc, pParams, m_listRepaired, WM_REPAIR_PROGRESS, kRepairNotStarted);
}

// The job works on copies of the settings taken now; changing them while
// it runs does not change where it saves.
void CWizardView::StartSaveJob()
{
    BuildSaveQueue();
    m_nSavedItems = 0;
    StartJob(SaveThreadProc, new JobParams{this, &m_saveQueue, m_strSuffix, m_strSaveFolder}, m_listSaved,
             WM_SAVE_PROGRESS, kSaveNotStarted);
}

// The bar for a batch of one item per row of list, then the job's thread,
// which owns pParams from then on. From here until its PROGRESS_DONE has
// been handled the batch counts as running.
void CWizardView::StartJob(AFX_THREADPROC pfnJob, JobParams* pParams, CListCtrl& list, UINT nMessage,
                           LPCTSTR lpszNotStarted)
{
    const int n = list.GetItemCount();
    // The 32-bit range: PBM_SETRANGE's 16-bit bounds would wrap past
    // 32767 steps and leave the bar wrong for a large batch.
    m_progress.SetRange32(0, 2 * n);
    m_progress.SetStep(1);
    m_progress.SetPos(0);

    m_bJobRunning = TRUE;
    CStringList& queue = *pParams->pQueue;
    if (g_wizardHooks.pfnBeginThread(pfnJob, pParams, THREAD_PRIORITY_NORMAL, 0, 0, nullptr))
        return;

    // No thread, so no job will ever end the running stage. The batch ends
    // as one in which every item failed: the user is told why, every row
    // and entry is marked failed (the repair queue then holds no source
    // path that a save could take for a copy), and the end of the batch
    // follows once SetStage has stored the running stage, so Previous
    // leads back for another try. Until that end has been handled the
    // batch counts as running, so the window is not closed under the boxes
    // shown meanwhile.
    delete pParams;
    ShowMessage(lpszNotStarted, MB_ICONWARNING);
    POSITION pos = queue.GetHeadPosition();
    for (int i = 0; i < n && pos; i++) {
        queue.GetNext(pos) = FAIL_MARKER;
        list.SetItemText(i, COL_STATUS, "Failed");
    }
    m_progress.SetPos(2 * n);
    PostMessage(nMessage, PROGRESS_DONE, 0);
}

// The begin and outcome codes of either batch: each sets the row's Status
// and steps the bar once, so a batch of n items fills its 2n steps exactly
// with its last outcome. A code the batch does not list (the other batch's
// begin code among them) changes nothing.
static void ShowItemProgress(CWizardView& view, CListCtrl& list, const BatchTexts& texts, WPARAM code, int nItem)
{
    const StatusText* pEnd = texts.pStatus + texts.nStatus;
    const StatusText* pFound = std::find_if(texts.pStatus, pEnd, [code](const StatusText& s) { return s.code == code; });
    if (pFound == pEnd)
        return;
    list.SetItemText(nItem, COL_STATUS, pFound->lpszStatus);
    if (code == texts.nBeginCode)
        view.DrawStatusLine(CString(texts.lpszLine) + list.GetItemText(nItem, COL_LOCATION));
    view.m_progress.StepIt();
}

LRESULT CWizardView::OnRepairProgress(WPARAM wParam, LPARAM lParam)
{
    if (wParam != PROGRESS_DONE) {
        ShowItemProgress(*this, m_listRepaired, kRepairTexts, wParam, (int)lParam);
        return 0;
    }
    // Every row ticked, the failed ones too, ready to be saved.
    SetAllTicks(m_listRepaired, TRUE);
    DrawStatusLine(CString("Finished Reparing Files....") + CString(' ', 146));
    ShowMessage(kRepairCompleted, MB_OK | MB_ICONEXCLAMATION);
    SetStage(STAGE_REPAIRED);
    // The job's last act is to return from this notification; it no
    // longer touches the view or its queue.
    m_bJobRunning = FALSE;
    return 0;
}

LRESULT CWizardView::OnSaveProgress(WPARAM wParam, LPARAM lParam)
{
    if (wParam != PROGRESS_DONE) {
        if (wParam == PROGRESS_OK)
            m_nSavedItems++;
        ShowItemProgress(*this, m_listSaved, kSaveTexts, wParam, (int)lParam);
        return 0;
    }
    DrawStatusLine(CString("Finished Saving Files....") + CString(' ', 188));
    if (m_nSavedItems == 0) {
        // Nothing reached the folder: the box says so, and no folder is
        // opened as if it held saved files.
        ShowMessage(CString(kNothingSaved) + m_strSaveFolder, MB_OK | MB_ICONWARNING);
    } else {
        // Whichever way the dialog is closed, its flag decides; the folder
        // opened is the setting of this moment, not the dialog's edit.
        CSaveDoneDlg dlg(CWnd::FromHandle(FrontWindow()));
        dlg.m_strFolderText = m_strSaveFolder;
        dlg.m_nSavedFiles = m_nSavedItems;
        dlg.m_nFiles = m_listSaved.GetItemCount();
        dlg.DoModal();
        if (dlg.m_bViewSavedFiles)
            ::ShellExecuteA(nullptr, "open", m_strSaveFolder, nullptr, nullptr, SW_SHOW);
    }
    SetStage(STAGE_FINISHED);
    m_bJobRunning = FALSE;
    return 0;
}
