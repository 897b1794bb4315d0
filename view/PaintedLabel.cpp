// The font and the line of a painted label, and the painted lines of a dialog.
#include "PaintedLabel.h"
#include "Gradient.h"

BOOL CreatePaintFont(CFont& font, LPCTSTR lpszFace, int nHeight)
{
    return font.CreateFont(nHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_ROMAN, lpszFace);
}

void DrawPaintedLabel(CDC& dc, LPCTSTR lpszText, const RECT& rc, COLORREF clrBack)
{
    dc.SetBkColor(clrBack);
    CRect rcText(rc);
    // The count -1 makes DrawText read up to the text's zero byte; the copy rcText is needed
    // because DrawText takes a non-const rectangle.
    dc.DrawText(lpszText, -1, &rcText, 0);
}

void PaintDialogLines(CWnd* pDlg, CDC& dc, LPCTSTR lpszFace, int nHeight, const PaintedLine* pLines, int nLines)
{
    // The gradient is painted first, so the opaque label backgrounds are drawn over it.
    PaintGradientBackground(pDlg, &dc);
    CFont font;
    CreatePaintFont(font, lpszFace, nHeight);
    CFont* pOldFont = dc.SelectObject(&font);
    dc.SetTextColor(PAINT_TEXT_COLOR);
    for (int i = 0; i < nLines; i++)
        DrawPaintedLabel(dc, pLines[i].lpszText, pLines[i].rc, pLines[i].clrBack);
    // The old font goes back into the DC before the local font is destroyed at return.
    dc.SelectObject(pOldFont);
}
