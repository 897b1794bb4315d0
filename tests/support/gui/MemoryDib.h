// A 32-bit top-down DIB section selected into a memory DC: a bitmap that
// GDI draws into and a test reads back pixel by pixel.
#pragma once

#include <windows.h>

class CMemoryDib {
public:
    // hdcLike: the DC the memory DC is made compatible with (null: the
    // screen). Ok() tells whether the bitmap was made.
    CMemoryDib(int nWidth, int nHeight, HDC hdcLike = nullptr);
    ~CMemoryDib();
    CMemoryDib(const CMemoryDib&) = delete;
    CMemoryDib& operator=(const CMemoryDib&) = delete;

    bool Ok() const { return m_pBits != nullptr; }
    HDC Dc() const { return m_hdc; }
    // The pixels, top row first, each as 0x??RRGGBB; read after GdiFlush.
    DWORD* Bits() const { return m_pBits; }
    // The pixel at (x, y) as a COLORREF.
    COLORREF Pixel(int x, int y) const;

private:
    int m_nWidth;
    HDC m_hdc = nullptr;
    HBITMAP m_hBitmap = nullptr;
    HGDIOBJ m_hOld = nullptr;
    DWORD* m_pBits = nullptr;
};
