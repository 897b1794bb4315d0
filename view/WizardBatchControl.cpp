// The view's side of the repair batch: the repaired list and the repair
// queue from the ticked source rows, the start of the repair job, and what
// each of its notifications shows.
#include "WizardView.h"

#include "JobParams.h"
#include "Messages.h"
#include "RepairJob.h"

CWinThread* (*CWizardView::s_pfnBeginThread)(AFX_THREADPROC, LPVOID, int, UINT, DWORD,
                                             LPSECURITY_ATTRIBUTES) = AfxBeginThread;

namespace {

const char kNotStarted[] = "Unable to start the repair. No file was repaired; press Previous to try again.";

// The columns of the repaired list.
enum { COL_NAME = 0, COL_LOCATION = 1, COL_SIZE = 2, COL_STATUS = 3 };

}  // namespace

BOOL CWizardView::IsBatchRunning() const
{
    return m_bJobRunning;
}

void CWizardView::BuildRepairQueue()
{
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
        m_listRepaired.InsertItem(0, "");
        for (int c = COL_NAME; c <= COL_SIZE; c++)
            m_listRepaired.SetItemText(0, c, m_listSource.GetItemText(r, c));
        m_repairQueue.AddHead(m_listSource.GetItemText(r, COL_LOCATION));
    }
    m_listRepaired.SetRedraw(TRUE);
    m_listRepaired.Invalidate();
}

void CWizardView::StartRepairJob()
{
    BuildRepairQueue();
    const int n = m_listRepaired.GetItemCount();
    // The 32-bit range: PBM_SETRANGE's 16-bit bounds would wrap past
    // 32767 steps and leave the bar wrong for a large batch.
    m_progress.SetRange32(0, 2 * n);
    m_progress.SetStep(1);
    m_progress.SetPos(0);

    JobParams* pParams = new JobParams{this, &m_repairQueue, "", ""};
    m_bJobRunning = TRUE;
    if (s_pfnBeginThread(RepairThreadProc, pParams, THREAD_PRIORITY_NORMAL, 0, 0, nullptr))
        return;

    // No thread, so no job will ever end stage 1. The batch ends as one in
    // which every item failed: the user is told why, every row and entry is
    // marked failed, and the end of the batch (ticks, completion message,
    // stage 2) follows once SetStage has stored stage 1, so Previous leads
    // back to the source list with its rows and ticks for another try.
    // Until that end has been handled the batch counts as running, so the
    // window is not closed under the boxes shown meanwhile.
    delete pParams;
    ShowMessage(kNotStarted, MB_ICONWARNING);
    POSITION pos = m_repairQueue.GetHeadPosition();
    for (int i = 0; i < n && pos; i++) {
        m_repairQueue.GetNext(pos) = "FAIL";
        m_listRepaired.SetItemText(i, COL_STATUS, "Failed");
    }
    m_progress.SetPos(2 * n);
    PostMessage(WM_REPAIR_PROGRESS, PROGRESS_DONE, 0);
}

LRESULT CWizardView::OnRepairProgress(WPARAM wParam, LPARAM lParam)
{
    const int i = (int)lParam;
    switch (wParam) {
    case PROGRESS_BEGIN_REPAIR:
        m_listRepaired.SetItemText(i, COL_STATUS, "Repairing");
        DrawStatusLine(CString("Reparing....    ") + m_listRepaired.GetItemText(i, COL_LOCATION));
        m_progress.StepIt();
        break;
    case PROGRESS_FAILED:
        m_listRepaired.SetItemText(i, COL_STATUS, "Failed");
        m_progress.StepIt();
        break;
    case PROGRESS_OK:
        m_listRepaired.SetItemText(i, COL_STATUS, "Repaired");
        m_progress.StepIt();
        break;
    case PROGRESS_DONE:
        SetAllTicks(m_listRepaired, TRUE);
        DrawStatusLine(CString("Finished Reparing Files....") + CString(' ', 146));
        ShowMessage("Salvadoc process Completed !!!", MB_OK | MB_ICONEXCLAMATION);
        SetStage(STAGE_REPAIRED);
        // The job's last act is to return from this notification; it no
        // longer touches the view or its queue.
        m_bJobRunning = FALSE;
        break;
    default:
        break;
    }
    return 0;
}
