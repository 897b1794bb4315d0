// The About box: the main window's title, the maker's notice and the web
// page, painted on the gradient inside a frame.
#include "AboutDlg.h"

#include "Gradient.h"
#include "PaintedLabel.h"
#include "Product.h"
#include "resource.h"

namespace {

struct AboutLine {
    LPCTSTR lpszText;
    int nTop;               // each line is 20 pixels high
    COLORREF clrBack;       // close to the gradient at that height
};

// Line 1 is the main window's title; lines 2 to 7 are the maker's notice.
const AboutLine kLines[] = {
    {SALVADOC_TITLE, 30, RGB(232, 237, 224)},
    {SALVADOC_COPYRIGHT, 50, RGB(228, 236, 215)},
    {"All rights reserved.", 70, RGB(224, 235, 207)},
    {"Repairs damaged Word documents (.doc) by", 90, RGB(220, 233, 200)},
    {"rebuilding the header of their compound file.", 110, RGB(217, 232, 194)},
    {"Your original files are never changed.", 130, RGB(213, 231, 184)},
    {SALVADOC_WEB_PAGE, 150, RGB(209, 230, 177)},
};

const int kLineLeft = 80;
const int kLineRight = 500;
const int kLineHeight = 20;

}  // namespace

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg()
    : CDialog(IDD_ABOUTBOX)
{
}

void CAboutDlg::OnPaint()
{
    CPaintDC dc(this);
    PaintGradientBackground(this, &dc);

    CFont font;
    CreatePaintFont(font, "verdana", 13);
    CFont* pOldFont = dc.SelectObject(&font);
    dc.SetTextColor(PAINT_TEXT_COLOR);
    for (const AboutLine& line : kLines)
        DrawPaintedLabel(dc, line.lpszText, CRect(kLineLeft, line.nTop, kLineRight, line.nTop + kLineHeight),
                         line.clrBack);
    dc.SelectObject(pOldFont);

    // The frame around the lines, with the DC's default pen (black, 1 pixel).
    dc.MoveTo(60, 20);
    dc.LineTo(455, 20);
    dc.LineTo(455, 180);
    dc.LineTo(60, 180);
    dc.LineTo(60, 20);
}
