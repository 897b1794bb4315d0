// The view's side of the repair batch: filled in by the repair batch.
// Until then entering stage 1 starts no job and the notifications change
// nothing.
#include "WizardView.h"

void CWizardView::BuildRepairQueue()
{
}

void CWizardView::StartRepairJob()
{
}

LRESULT CWizardView::OnRepairProgress(WPARAM, LPARAM)
{
    return 0;
}
