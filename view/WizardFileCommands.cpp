// Add File, Remove Selected and Remove All outside stage 0: the answers
// of the stages in which the lists cannot be edited.
#include "WizardView.h"

void CWizardView::OnFileAdd()
{
    switch (m_nStage) {
    case STAGE_SELECT:
        AddPickedFiles();
        break;
    case STAGE_REPAIRED:
        ShowMessage("File(s) can not be added to repaired file(s) list", MB_ICONWARNING);
        break;
    case STAGE_FINISHED:
        ShowMessage("File(s) can not be  added to Saved file(s) list ", MB_ICONWARNING);
        break;
    default:
        // A job is running: nothing at all, not even a message.
        break;
    }
}

void CWizardView::OnFileRemoveSelected()
{
    switch (m_nStage) {
    case STAGE_SELECT:
        RemoveTickedSourceRows();
        break;
    case STAGE_REPAIRED:
        ShowMessage("File(s) can not be  removed from repaired file(s) list ", MB_ICONWARNING);
        break;
    case STAGE_FINISHED:
        ShowMessage("File(s) can not be  removed from Saved file(s) list ", MB_ICONWARNING);
        break;
    default:
        break;
    }
}

void CWizardView::OnFileRemoveAll()
{
    if (m_nStage == STAGE_SELECT) {
        RemoveAllSourceRows();
        return;
    }
    ShowMessage("You Cannot DeleteFile Form Save or Saved List", MB_ICONWARNING);
}
