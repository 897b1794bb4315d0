// What the view draws besides its controls: the gradient (erase), the
// label of the Select All box, the instruction of the stage, the logo and
// the banner (paint), and the status line of a running job.
#include "WizardView.h"

#include "Gradient.h"
#include "MessageTexts.h"
#include "PaintedLabel.h"
#include "resource.h"

// The background behind the black texts.
static const COLORREF kTextBack = RGB(190, 225, 142);
static const COLORREF kBannerGreen = RGB(0, 128, 0);

BOOL CWizardView::OnEraseBkgnd(CDC* pDC)
{
    PaintGradientBackground(this, pDC);
    return TRUE;
}

// The instruction of a stage; stages 1 and 3 have none.
static LPCTSTR StageInstruction(int nStage)
{
    switch (nStage) {
    case STAGE_SELECT:
        return "Press \"Add file\" button to add file in list. Then press next to repair.";
    case STAGE_REPAIRED:
        return "Select file from repaired file list. Then press next to save repaired file.";
    case STAGE_FINISHED:
        return "Press Finish to start again ";
    default:
        return nullptr;
    }
}

void CWizardView::OnPaint()
{
    CPaintDC dc(this);
    // The texts are placed from the bottom of the whole view window, its
    // client edge included.
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    const int h = rcWindow.Height();

    dc.SetTextColor(PAINT_TEXT_COLOR);
    dc.SetBkColor(kTextBack);
    CFont fontText;
    CreatePaintFont(fontText, "Times New Roman", 17);
    CFont* pOldFont = dc.SelectObject(&fontText);

    if (m_chkSelectAll.IsWindowVisible())
        DrawPaintedLabel(dc, "Select All ", CRect(90, h - 57, 200, h - 30), kTextBack);

    if (LPCTSTR lpszInstruction = StageInstruction(m_nStage))
        DrawPaintedLabel(dc, lpszInstruction, CRect(50, h - 80, 600, h - 60), kTextBack);

    // The bitmaps and the banner font are declared before the memory DC,
    // so the DC goes first and nothing is still selected into it when they
    // are deleted, even if one of them failed to load.
    CBitmap bmpLogo;
    CBitmap bmpBanner;
    CFont fontBanner;
    CDC memDC;
    memDC.CreateCompatibleDC(&dc);
    const int nSavedMemDC = memDC.SaveDC();

    // Logo.
    bmpLogo.LoadBitmap(IDB_LOGO);
    memDC.SelectObject(&bmpLogo);
    dc.BitBlt(10, 10, 76, 76, &memDC, 0, 0, SRCCOPY);

    // Banner: green text on the memory DC's default white, opaque, in a
    // bitmap that is not filled first; merged onto the view with
    // MERGEPAINT (destination = NOT source OR destination).
    CreatePaintFont(fontBanner, "Monotype Corsiva", 65);
    bmpBanner.CreateCompatibleBitmap(&dc, 520, 65);
    memDC.SelectObject(&bmpBanner);
    memDC.SelectObject(&fontBanner);
    memDC.SetTextColor(kBannerGreen);
    CRect rcBanner(0, 0, 520, 65);
    // The program's name, which is every box's caption too.
    memDC.DrawText(kCaption, -1, &rcBanner, 0);
    dc.BitBlt(150, 10, 670, 75, &memDC, 0, 0, MERGEPAINT);

    memDC.RestoreDC(nSavedMemDC);
    dc.SelectObject(pOldFont);
}

void CWizardView::DrawStatusLine(CString strText)
{
    // Not cleared first: a shorter text leaves the tail of a longer one,
    // which is why the jobs' texts end in runs of blanks.
    CClientDC dc(this);
    dc.SetTextColor(PAINT_TEXT_COLOR);
    CFont font;
    CreatePaintFont(font, "Times New Roman", 15);
    CFont* pOldFont = dc.SelectObject(&font);
    DrawPaintedLabel(dc, strText, m_rcStatus, kTextBack);
    dc.SelectObject(pOldFont);
}
