// Members of the view that later work fills in: the save batch, the
// Setting dialog and the settings store. Until then they do nothing.
#include "WizardView.h"

// Filled in by later work (the save batch).
void CWizardView::BuildSaveQueue()
{
}

// Filled in by later work (the save batch).
void CWizardView::StartSaveJob()
{
}

// Filled in by later work (the save batch).
LRESULT CWizardView::OnSaveProgress(WPARAM, LPARAM)
{
    return 0;
}

// Filled in by later work (the Setting dialog).
void CWizardView::OnToolSettings()
{
}

// Filled in by later work (the settings store).
void CWizardView::LoadSettings()
{
}

// Filled in by later work (the settings store).
void CWizardView::SaveSettings()
{
}
