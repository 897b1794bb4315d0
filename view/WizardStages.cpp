// The stage machine: the guarded stage switch, which shows each stage's
// controls and starts the batch of a running stage.
#include "WizardView.h"

#include "MessageTexts.h"
#include "WizardHooks.h"

namespace {

// What entering a batch's running stage needs: rows in the list the batch
// is made from, and ticked ones. Each missing one is said in its box.
struct StageGuard {
    int nStage;
    CListCtrl CWizardView::*pList;
    LPCTSTR lpszEmpty;
    LPCTSTR lpszNoneTicked;
};

const StageGuard kStageGuards[] = {
    {STAGE_REPAIRING, &CWizardView::m_listSource, kAddToRepair, kTickToRepair},
    {STAGE_SAVING, &CWizardView::m_listRepaired, kSavedListEmpty, kTickToRepair},
};

}  // namespace

void CWizardView::HideAllControls()
{
    m_listSource.ShowWindow(SW_HIDE);
    m_listRepaired.ShowWindow(SW_HIDE);
    m_listSaved.ShowWindow(SW_HIDE);
    m_chkSelectAll.ShowWindow(SW_HIDE);
    m_btnNext.ShowWindow(SW_HIDE);
    m_btnPrevious.ShowWindow(SW_HIDE);
    m_btnFinished.ShowWindow(SW_HIDE);
    m_progress.ShowWindow(SW_HIDE);
}

BOOL CWizardView::AnyRowTicked(CListCtrl& list)
{
    const int nCount = list.GetItemCount();
    for (int i = 0; i < nCount; i++) {
        if (list.GetCheck(i))
            return TRUE;
    }
    return FALSE;
}

void CWizardView::SetAllTicks(CListCtrl& list, BOOL bTick)
{
    const int nCount = list.GetItemCount();
    for (int i = 0; i < nCount; i++)
        list.SetCheck(i, bTick);
}

void CWizardView::SetStage(int nStage)
{
    for (const StageGuard& guard : kStageGuards) {
        if (guard.nStage != nStage)
            continue;
        CListCtrl& list = this->*guard.pList;
        if (list.GetItemCount() == 0) {
            ShowMessage(guard.lpszEmpty, MB_OK);
            return;
        }
        if (!AnyRowTicked(list)) {
            ShowMessage(guard.lpszNoneTicked, MB_OK);
            return;
        }
    }

    HideAllControls();
    switch (nStage) {
    case STAGE_SELECT:
        m_listSource.ShowWindow(SW_SHOWNORMAL);
        m_btnNext.ShowWindow(SW_SHOWNORMAL);
        m_chkSelectAll.ShowWindow(SW_SHOWNORMAL);
        break;
    case STAGE_REPAIRING:
        m_listRepaired.ShowWindow(SW_SHOWNORMAL);
        m_progress.ShowWindow(SW_SHOWNORMAL);
        if (g_wizardHooks.bStartJobs)
            StartRepairJob();
        break;
    case STAGE_REPAIRED:
        m_listRepaired.ShowWindow(SW_SHOWNORMAL);
        m_btnNext.ShowWindow(SW_SHOWNORMAL);
        m_btnPrevious.ShowWindow(SW_SHOWNORMAL);
        m_chkSelectAll.ShowWindow(SW_SHOWNORMAL);
        break;
    case STAGE_SAVING:
        m_listSaved.ShowWindow(SW_SHOWNORMAL);
        m_progress.ShowWindow(SW_SHOWNORMAL);
        if (g_wizardHooks.bStartJobs)
            StartSaveJob();
        break;
    case STAGE_FINISHED:
        m_listSaved.ShowWindow(SW_SHOWNORMAL);
        m_btnPrevious.ShowWindow(SW_SHOWNORMAL);
        m_btnFinished.ShowWindow(SW_SHOWNORMAL);
        break;
    default:
        break;
    }
    // Stored only now, after the job has been started: the job's first
    // notification is handled on this thread after SetStage has returned.
    m_nStage = nStage;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}
