// The background gradient. The colour arithmetic is single precision on
// purpose, with every intermediate stored back as a float: the steps
// accumulate their rounding, so a 600-pixel window ends one lower in
// each channel than a 400-pixel one. This file is compiled with
// -ffloat-store so that the x87 unit cannot keep extra precision.
#include "Gradient.h"

void PaintGradientBackground(CWnd* pWnd, CDC* pTarget)
{
    CRect rcWindow;
    pWnd->GetWindowRect(&rcWindow);
    const float W = (float)rcWindow.Width();
    const float H = (float)rcWindow.Height();

    float r = 240.0f, g = 240.0f, b = 240.0f;
    const float q = H * 0.25f;
    const float dr = 48 / q;
    const float dg = 15 / q;
    const float db = 98 / q;

    CDC memDC;
    memDC.CreateCompatibleDC(pTarget);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(pTarget, (int)W, (int)H);
    CBitmap* pOldBitmap = memDC.SelectObject(&bitmap);

    // No band at all when H is 0 (q would be 0).
    for (int y = 0; y < H; y += 4) {
        // The first band is already one step darker than 240.
        r = r - dr;
        g = g - dg;
        b = b - db;
        // Truncated toward zero, low 8 bits of each channel.
        const COLORREF clr = RGB((int)r & 0xFF, (int)g & 0xFF, (int)b & 0xFF);
        memDC.FillSolidRect(0, y, (int)W, 4, clr);
    }

    pTarget->BitBlt(0, 0, (int)W, (int)H, &memDC, 0, 0, SRCCOPY);
    memDC.SelectObject(pOldBitmap);
}
