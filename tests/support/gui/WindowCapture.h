// Captures of windows as 24-bit BMP files, for a person to look at and for
// pixel checks: the main window in each stage, and the window that
// scripts/start.sh opens.
#pragma once

#include <windows.h>
#include <string>
#include <vector>

// The pixels of a capture, top row first, each pixel as 0x00RRGGBB.
struct CapturedImage {
    int nWidth = 0;
    int nHeight = 0;
    std::vector<unsigned> pixels;
    unsigned At(int x, int y) const { return pixels[(size_t)y * (size_t)nWidth + (size_t)x]; }
};

// The whole window, frame included. bFromScreen takes the pixels from the
// screen at the window's place (a window of another process; it has to be
// uncovered), otherwise from the window's own DC (a window of this process).
bool CaptureWindow(HWND hWnd, bool bFromScreen, CapturedImage& image);

// The bitmap that a DC has selected (a memory DC), as a capture.
bool CaptureBitmapOfDC(HDC hdc, int nWidth, int nHeight, CapturedImage& image);

// Writes the capture as a bottom-up 24-bit BMP file.
bool SaveBmp(const CapturedImage& image, const std::string& strPath);
