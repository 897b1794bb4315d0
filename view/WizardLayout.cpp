// LayoutControls: the places of the view's children, from the frame's
// client size. Nothing is clamped: a minimized frame (0 x 0) gives
// negative sizes until it is restored.
#include "WizardView.h"

void CWizardView::LayoutControls(UINT /*nType*/, int cx, int cy)
{
    m_listSource.MoveWindow(50, 100, cx - 100, cy - 280, TRUE);
    m_listRepaired.MoveWindow(50, 100, cx - 100, cy - 280, TRUE);
    m_listSaved.MoveWindow(50, 100, cx - 100, cy - 280, TRUE);
    // Next and Finished share one place; no stage shows both.
    m_btnNext.MoveWindow(cx - 134, cy - 145, 82, 39, TRUE);
    m_btnFinished.MoveWindow(cx - 134, cy - 145, 82, 39, TRUE);
    m_btnPrevious.MoveWindow(cx - 243, cy - 145, 84, 39, TRUE);
    m_chkSelectAll.MoveWindow(70, cy - 150, 13, 13, TRUE);
    m_progress.MoveWindow(100, cy - 130, cx - 200, 20, TRUE);
    // The 20-pixel strip directly above the progress bar.
    m_rcStatus.SetRect(100, cy - 150, cx - 100, cy - 130);
}
