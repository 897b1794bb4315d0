// The pixel checks of PaintedLines.h.
#include "PaintedLines.h"

#include "MemoryDib.h"
#include "WindowCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

BOOL CALLBACK CollectChildRect(HWND hChild, LPARAM lParam)
{
    // The window rectangle is in screen coordinates. Mapping its two corners to the child's parent
    // puts it in that parent's client pixels.
    RECT rc;
    ::GetWindowRect(hChild, &rc);
    ::MapWindowPoints(nullptr, ::GetParent(hChild), (POINT*)&rc, 2);
    reinterpret_cast<std::vector<RECT>*>(lParam)->push_back(rc);
    // Returning TRUE continues the enumeration. EnumChildWindows also visits grandchildren, each
    // mapped to its own parent.
    return TRUE;
}

ClientPixels FromCapture(const CapturedImage& image)
{
    ClientPixels pixels;
    pixels.nWidth = image.nWidth;
    pixels.nHeight = image.nHeight;
    for (unsigned px : image.pixels)   // 0x00RRGGBB
        pixels.pixels.push_back(RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF));
    return pixels;
}

}  // namespace

bool CaptureClient(HWND hWnd, ClientPixels& capture)
{
    RECT rc;
    // A client area of zero width or height fails without touching capture.
    if (!::GetClientRect(hWnd, &rc) || rc.right <= 0 || rc.bottom <= 0)
        return false;
    HDC hdc = ::GetDC(hWnd);
    CapturedImage image;
    const bool bOk = CaptureBitmapOfDC(hdc, rc.right, rc.bottom, image);
    ::ReleaseDC(hWnd, hdc);
    // capture keeps its old contents when the capture fails.
    if (bOk)
        capture = FromCapture(image);
    return bOk;
}

bool RepaintAndCapture(HWND hWnd, ClientPixels& capture)
{
    ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    return CaptureClient(hWnd, capture);
}

bool SaveBmp(const ClientPixels& capture, const std::string& strPath)
{
    CapturedImage image;
    image.nWidth = capture.nWidth;
    image.nHeight = capture.nHeight;
    for (COLORREF c : capture.pixels)
        image.pixels.push_back((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
    return SaveBmp(image, strPath);
}

std::vector<RECT> ChildRects(HWND hWnd)
{
    std::vector<RECT> rects;
    ::EnumChildWindows(hWnd, CollectChildRect, (LPARAM)&rects);
    return rects;
}

bool Covered(const std::vector<RECT>& covered, int x, int y)
{
    for (const RECT& rc : covered)
        if (x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom)
            return true;
    return false;
}

std::string Rgb(COLORREF c)
{
    return "(" + std::to_string(GetRValue(c)) + ", " + std::to_string(GetGValue(c)) + ", " +
           std::to_string(GetBValue(c)) + ")";
}

ClientPixels ExpectedLine(const LabelLine& line, const char* pszFace, int nFontHeight)
{
    // A line at (10, 20)–(110, 36), for example, is drawn into a 100 × 16 bitmap at the origin.
    const int nWidth = line.rc.right - line.rc.left;
    const int nHeight = line.rc.bottom - line.rc.top;
    // A 32-bit DIB section, as the captures are read back.
    CMemoryDib dib(nWidth, nHeight);
    const HDC hdc = dib.Dc();
    RECT rc = { 0, 0, nWidth, nHeight };
    // The bitmap is filled first so that every pixel DrawText leaves alone stays kUnpainted, and
    // CompareLine skips it.
    HBRUSH hFill = ::CreateSolidBrush(kUnpainted);
    ::FillRect(hdc, &rc, hFill);
    ::DeleteObject(hFill);
    // A width of 0 lets the font mapper pick the width for the given cell height.
    HFONT hFont = ::CreateFontA(nFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_ROMAN,
                                pszFace);
    HGDIOBJ hOldFont = ::SelectObject(hdc, hFont);
    ::SetTextColor(hdc, RGB(0, 0, 0));
    ::SetBkColor(hdc, line.clrBack);
    ::DrawTextA(hdc, line.pszText, -1, &rc, 0);
    CapturedImage image;
    CaptureBitmapOfDC(hdc, nWidth, nHeight, image);
    ::SelectObject(hdc, hOldFont);
    ::DeleteObject(hFont);
    return FromCapture(image);
}

LineComparison CompareLine(const ClientPixels& capture, const std::vector<RECT>& covered, const LabelLine& line,
                           const char* pszFace, int nFontHeight)
{
    const ClientPixels expected = ExpectedLine(line, pszFace, nFontHeight);
    LineComparison result;
    for (int y = 0; y < expected.nHeight; y++)
        for (int x = 0; x < expected.nWidth; x++) {
            const COLORREF want = expected.At(x, y);
            // Only pixels the expected drawing paints are compared. The rest of the line's
            // rectangle may hold anything.
            if (want == kUnpainted)
                continue;
            const int cx = line.rc.left + x, cy = line.rc.top + y;
            // Pixels past the capture's right or bottom edge, or under a control, count as hidden.
            if (cx >= capture.nWidth || cy >= capture.nHeight || Covered(covered, cx, cy)) {
                result.nHidden++;
                continue;
            }
            result.nPainted++;
            // Each comparison adds 0 or 1.
            result.nBlack += want == RGB(0, 0, 0);
            result.nDifferent += capture.At(cx, cy) != want;
        }
    return result;
}

void ExpectPaintedLine(const ClientPixels& capture, const std::vector<RECT>& covered, const LabelLine& line,
                       const char* pszFace, int nFontHeight)
{
    const LineComparison c = CompareLine(capture, covered, line, pszFace, nFontHeight);
    // One glyph is counted per byte, spaces included.
    const int nGlyphs = (int)std::strlen(line.pszText);
    SCOPED_TRACE(std::string("\"") + line.pszText + "\" in " + pszFace + " " + std::to_string(nFontHeight) +
                 " at (" + std::to_string(line.rc.left) + ", " + std::to_string(line.rc.top) + ") on " +
                 Rgb(line.clrBack));
    // The text cell is at least a glyph's height across every character.
    EXPECT_GE(c.nPainted, nGlyphs * nFontHeight / 2) << "the line's text cell, as far as it can be seen";
    // For example, 10 characters at height 16 need at least 80 visible painted pixels, and at
    // least as many visible as hidden.
    EXPECT_GE(c.nPainted, c.nHidden) << "most of the line can be seen";
    // At least one black pixel per counted character, so a 10-character text needs 10.
    EXPECT_GE(c.nBlack, nGlyphs) << "the line's glyphs";
    EXPECT_EQ(c.nDifferent, 0) << "pixels unlike the line";
}
