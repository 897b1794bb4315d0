// Painted labels: the view and the dialogs draw their texts themselves
// instead of using static controls. A paint handler makes a font with
// CreatePaintFont, selects it, sets the text colour to black, keeps the
// DC's opaque background mode and draws each line with DrawPaintedLabel,
// whose background colour is close to the gradient's at that height.
#pragma once

#include "WinLib.h"

// Black, the colour of every painted text.
#define PAINT_TEXT_COLOR RGB(0, 0, 0)

// A normal-weight roman font of the given face and cell height (positive
// height: cell height in logical units), made for one paint.
BOOL CreatePaintFont(CFont& font, LPCTSTR lpszFace, int nHeight);

// One line: left-aligned from the top of rc, no wrapping, clipped to rc,
// on the background colour clrBack (opaque).
void DrawPaintedLabel(CDC& dc, LPCTSTR lpszText, const RECT& rc, COLORREF clrBack);

// One line of a dialog's painted texts.
struct PaintedLine {
    LPCTSTR lpszText;
    RECT rc;
    COLORREF clrBack;
};

// The whole paint of a dialog whose texts are painted: the gradient, then
// each line in the font lpszFace of cell height nHeight.
void PaintDialogLines(CWnd* pDlg, CDC& dc, LPCTSTR lpszFace, int nHeight, const PaintedLine* pLines, int nLines);
