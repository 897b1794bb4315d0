// The font and the line of a painted label.
#include "PaintedLabel.h"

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
    dc.DrawText(lpszText, -1, &rcText, 0);
}
