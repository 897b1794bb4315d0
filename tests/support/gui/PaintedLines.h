// Pixel checks of painted labels (the About, Setting and save-complete
// dialogs draw their texts themselves): a window's client area read back,
// a line drawn apart as it should look, and the two compared.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The client area of a window of this process, each pixel as COLORREF.
struct ClientPixels {
    int nWidth = 0;
    int nHeight = 0;
    std::vector<COLORREF> pixels;
    COLORREF At(int x, int y) const { return pixels[(size_t)y * nWidth + x]; }
};
bool CaptureClient(HWND hWnd, ClientPixels& capture);
// Has the window (of any thread of this process) repaint itself at once
// (WM_PAINT is sent, so it has painted on return), then captures its
// client area.
bool RepaintAndCapture(HWND hWnd, ClientPixels& capture);
// Writes it as a 24-bit BMP file, for a person to look at.
bool SaveBmp(const ClientPixels& capture, const std::string& strPath);

// The child controls of a window, in its client pixels: they lie over
// what the window paints.
std::vector<RECT> ChildRects(HWND hWnd);
// The pixel (x, y) lies under one of these rectangles.
bool Covered(const std::vector<RECT>& covered, int x, int y);

// "(r, g, b)", for messages.
std::string Rgb(COLORREF c);

// A colour no painted line uses: the pixels the expected drawing leaves.
const COLORREF kUnpainted = RGB(1, 2, 3);

// One painted label: its text, its rectangle in client pixels and its
// background colour.
struct LabelLine {
    const char* pszText;
    RECT rc;
    COLORREF clrBack;
};

// The line as it should look: the text in the painted-label font (face,
// cell height, normal weight, roman), black on its background colour,
// drawn with format 0 into a bitmap of the rectangle's size first filled
// with kUnpainted.
ClientPixels ExpectedLine(const LabelLine& line, const char* pszFace, int nFontHeight);

// The expected drawing of a line laid over a capture at the line's place.
// Pixels under a child control or outside the capture are not compared.
struct LineComparison {
    int nPainted = 0;     // compared pixels the drawing paints (the text cell)
    int nBlack = 0;       // of them, black in the drawing (the glyphs)
    int nDifferent = 0;   // of them, different in the capture
    int nHidden = 0;      // painted pixels not compared
};
LineComparison CompareLine(const ClientPixels& capture, const std::vector<RECT>& covered, const LabelLine& line,
                           const char* pszFace, int nFontHeight);

// Adds a test failure unless the line is in the capture pixel for pixel
// wherever no control covers it, and most of it can be seen.
void ExpectPaintedLine(const ClientPixels& capture, const std::vector<RECT>& covered, const LabelLine& line,
                       const char* pszFace, int nFontHeight);
