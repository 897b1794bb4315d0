// The stage machine: the guarded stage switch, the wizard buttons and the
// Repair File and Save File commands.
#include "WizardView.h"
#include "resource.h"

// Texts of the refused commands.
static const char kBusy[] = "Repair or Save is in progress. Please wait for it to end";
static const char kSaveFirst[] =
    "Please save the repaired file\nor press previous button to add \nmore files and the press repair";
static const char kFinishFirst[] = "Please press finish to start again";
static const char kRepairFirst[] = "Please repair the file(s) first, then save the repaired file(s)";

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
    if (nStage == STAGE_REPAIRING) {
        if (m_listSource.GetItemCount() == 0) {
            ShowMessage("Add file(s) in the list to repair", MB_OK);
            return;
        }
        if (!AnyRowTicked(m_listSource)) {
            ShowMessage("Select file(s) in the list to repair", MB_OK);
            return;
        }
    }
    if (nStage == STAGE_SAVING) {
        if (m_listRepaired.GetItemCount() == 0) {
            ShowMessage("Saved List is empty ", MB_OK);
            return;
        }
        if (!AnyRowTicked(m_listRepaired)) {
            ShowMessage("Select file(s) in the list to repair", MB_OK);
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
        if (s_bStartJobs)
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
        if (s_bStartJobs)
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

void CWizardView::OnWizardButton(UINT nID)
{
    // An automatic check box: this is already the state after the click.
    const int nSelectAll = (int)m_chkSelectAll.SendMessage(BM_GETCHECK);

    switch (nID) {
    case IDC_NEXT:
        if (m_nStage == STAGE_SELECT)
            SetStage(STAGE_REPAIRING);
        else if (m_nStage == STAGE_REPAIRED)
            SetStage(STAGE_SAVING);
        break;
    case IDC_PREVIOUS:
        if (m_nStage == STAGE_REPAIRED)
            SetStage(STAGE_SELECT);
        else if (m_nStage == STAGE_FINISHED)
            SetStage(STAGE_REPAIRED);
        break;
    case IDC_FINISHED:
        // Shown only in stage 4, so there is no stage test.
        m_listSource.SendMessage(LVM_DELETEALLITEMS);
        SetStage(STAGE_SELECT);
        break;
    case IDC_SELECT_ALL: {
        CListCtrl* pList = nullptr;
        if (m_nStage == STAGE_SELECT)
            pList = &m_listSource;
        else if (m_nStage == STAGE_REPAIRED)
            pList = &m_listRepaired;
        if (!pList)
            break;
        if (pList->GetItemCount() == 0)
            m_chkSelectAll.SendMessage(BM_SETCHECK, BST_UNCHECKED);
        else
            SetAllTicks(*pList, nSelectAll);
        break;
    }
    default:
        break;
    }
}

void CWizardView::OnToolRepair()
{
    switch (m_nStage) {
    case STAGE_SELECT:
        SetStage(STAGE_REPAIRING);
        break;
    case STAGE_REPAIRED:
        ShowMessage(kSaveFirst, MB_ICONWARNING);
        break;
    case STAGE_FINISHED:
        ShowMessage(kFinishFirst, MB_ICONWARNING);
        break;
    default:
        ShowMessage(kBusy, MB_ICONWARNING);
        break;
    }
}

// Save File mirrors Repair File: in stage 2, where the repaired files wait
// to be saved, it is Next (guards included); elsewhere it says why it
// cannot save, in the same manner: a job is running (1, 3), there is
// nothing repaired yet (0), or the files are saved already (4).
void CWizardView::OnToolSave()
{
    switch (m_nStage) {
    case STAGE_REPAIRED:
        SetStage(STAGE_SAVING);
        break;
    case STAGE_SELECT:
        ShowMessage(kRepairFirst, MB_ICONWARNING);
        break;
    case STAGE_FINISHED:
        ShowMessage(kFinishFirst, MB_ICONWARNING);
        break;
    default:
        ShowMessage(kBusy, MB_ICONWARNING);
        break;
    }
}
