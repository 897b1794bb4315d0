// The wizard's commands: the message map, what each command does in each
// stage, and the handlers, which look their rule up and run their work
// (SourceList.cpp, WizardStages.cpp). Setting is allowed in every stage; its
// handler is with the settings (WizardSettings.cpp).
#include "WizardView.h"

#include "BatchProtocol.h"
#include "MessageTexts.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CWizardView, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_COMMAND(ID_FILE_ADD, OnFileAdd)
    ON_COMMAND(ID_FILE_REMOVE_SELECTED, OnFileRemoveSelected)
    ON_COMMAND(ID_FILE_REMOVE_ALL, OnFileRemoveAll)
    ON_COMMAND(ID_TOOL_REPAIR, OnToolRepair)
    ON_COMMAND(ID_TOOL_SAVE, OnToolSave)
    ON_COMMAND(ID_TOOL_SETTINGS, OnToolSettings)
    ON_COMMAND_RANGE(IDC_WIZARD_FIRST, IDC_WIZARD_LAST, OnWizardButton)
    ON_MESSAGE(WM_REPAIR_PROGRESS, OnRepairProgress)
    ON_MESSAGE(WM_SAVE_PROGRESS, OnSaveProgress)
END_MESSAGE_MAP()

enum class StageAct {
    Nothing,   // not even a box: a job is running and says what it does
    Run,
    Refuse     // a box with the rule's text says why not
};

struct StageRule {
    StageAct act;
    LPCTSTR lpszRefusal;
};

namespace {

const StageRule kRun = {StageAct::Run, nullptr};
const StageRule kNothing = {StageAct::Nothing, nullptr};
constexpr StageRule Refuse(LPCTSTR lpszText)
{
    return {StageAct::Refuse, lpszText};
}

// What each command does in each stage, in the order of the stages:
//                                  select  repairing  repaired  saving  finished
const StageRule kAddFile[STAGE_COUNT] = {
    kRun, kNothing, Refuse(kCannotAddRepaired), kNothing, Refuse(kCannotAddSaved)};
const StageRule kRemoveSelected[STAGE_COUNT] = {
    kRun, kNothing, Refuse(kCannotRemoveRepaired), kNothing, Refuse(kCannotRemoveSaved)};
const StageRule kRemoveAll[STAGE_COUNT] = {
    kRun, Refuse(kCannotDelete), Refuse(kCannotDelete), Refuse(kCannotDelete), Refuse(kCannotDelete)};
const StageRule kRepairFile[STAGE_COUNT] = {
    kRun, Refuse(kBusy), Refuse(kSaveFirst), Refuse(kBusy), Refuse(kFinishFirst)};
// Save File mirrors Repair File: in stage 2, where the repaired files wait
// to be saved, it is Next (guards included); elsewhere it says why it
// cannot save: nothing is repaired yet, a job is running, or the files are
// saved already.
const StageRule kSaveFile[STAGE_COUNT] = {
    Refuse(kRepairFirst), Refuse(kBusy), kRun, Refuse(kBusy), Refuse(kFinishFirst)};

}  // namespace

BOOL CWizardView::Allowed(const StageRule (&rules)[STAGE_COUNT])
{
    const StageRule& rule = rules[m_nStage];
    if (rule.act == StageAct::Refuse)
        ShowMessage(rule.lpszRefusal, MB_ICONWARNING);
    return rule.act == StageAct::Run;
}

void CWizardView::OnFileAdd()
{
    if (Allowed(kAddFile))
        AddPickedFiles();
}

void CWizardView::OnFileRemoveSelected()
{
    if (Allowed(kRemoveSelected))
        RemoveTickedSourceRows();
}

void CWizardView::OnFileRemoveAll()
{
    if (Allowed(kRemoveAll))
        RemoveAllSourceRows();
}

void CWizardView::OnToolRepair()
{
    if (Allowed(kRepairFile))
        SetStage(STAGE_REPAIRING);
}

void CWizardView::OnToolSave()
{
    if (Allowed(kSaveFile))
        SetStage(STAGE_SAVING);
}

// Next, Previous, Finished and Select All. Each button shows only in the
// stages in which it does something, so a click in another stage (sent by
// a program, say) does nothing.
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
