// The memory bitmap of MemoryDib.h.
#include "MemoryDib.h"

// m_nWidth is the row stride for Pixel. When CreateDIBSection fails, the bits and the old object
// stay null, so Ok() is false and the destructor deletes only the DC.
CMemoryDib::CMemoryDib(int nWidth, int nHeight, HDC hdcLike) : m_nWidth(nWidth)
{
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = nWidth;
    bmi.bmiHeader.biHeight = -nHeight;  // top row first
    bmi.bmiHeader.biPlanes = 1;
    // At 32 bits each pixel is one DWORD and no row needs padding, so row y starts at y × width.
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    m_hdc = ::CreateCompatibleDC(hdcLike);
    void* pBits = nullptr;
    m_hBitmap = ::CreateDIBSection(m_hdc, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
    if (!m_hBitmap)
        return;
    m_pBits = static_cast<DWORD*>(pBits);
    // The DC's previous bitmap is kept so the destructor can put it back before deleting this one.
    m_hOld = ::SelectObject(m_hdc, m_hBitmap);
}

CMemoryDib::~CMemoryDib()
{
    if (m_hOld)
        ::SelectObject(m_hdc, m_hOld);
    if (m_hBitmap)
        ::DeleteObject(m_hBitmap);
    if (m_hdc)
        ::DeleteDC(m_hdc);
}

COLORREF CMemoryDib::Pixel(int x, int y) const
{
    // Nothing checks the bounds: Ok() must hold, with 0 ≤ x < width and 0 ≤ y < height. Red sits
    // in bits 16 to 23 of each DWORD, and RGB packs it into the COLORREF layout.
    const DWORD v = m_pBits[(size_t)y * (size_t)m_nWidth + (size_t)x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}
