// Window captures: BitBlt into a 32-bit DIB section, then a BMP file.
#include "WindowCapture.h"

#include "MemoryDib.h"

#include <cstdio>

namespace {

// Copies nWidth x nHeight pixels from (x, y) of hdcSource into image.
bool CopyFromDC(HDC hdcSource, int x, int y, int nWidth, int nHeight, CapturedImage& image)
{
    if (nWidth <= 0 || nHeight <= 0)
        return false;
    // When the memory bitmap cannot be made, false is returned and image keeps its old content.
    CMemoryDib dib(nWidth, nHeight, hdcSource);
    if (!dib.Ok())
        return false;
    const bool bOk = BitBlt(dib.Dc(), 0, 0, nWidth, nHeight, hdcSource, x, y, SRCCOPY) != 0;
    // GdiFlush makes the batched BitBlt finish before the pixels are read through the bits
    // pointer.
    GdiFlush();
    if (bOk) {
        image.nWidth = nWidth;
        image.nHeight = nHeight;
        const DWORD* pSrc = dib.Bits();
        // Exactly width times height words are copied; e.g. 640 x 480 gives 307200 pixels.
        image.pixels.assign(pSrc, pSrc + (size_t)nWidth * (size_t)nHeight);
        // Clearing the top byte makes pixel checks compare colour only, whatever that byte held.
        for (unsigned& px : image.pixels)
            px &= 0x00FFFFFF;
    }
    return bOk;
}

}  // namespace

bool CaptureWindow(HWND hWnd, bool bFromScreen, CapturedImage& image)
{
    RECT rc;
    if (!GetWindowRect(hWnd, &rc))
        return false;
    const int nWidth = rc.right - rc.left;
    const int nHeight = rc.bottom - rc.top;
    // From the screen the source point is the window's screen position; from the window DC it is
    // the window's own top-left corner, frame included.
    HDC hdc = bFromScreen ? GetDC(nullptr) : GetWindowDC(hWnd);
    if (!hdc)
        return false;
    const bool bOk = bFromScreen ? CopyFromDC(hdc, rc.left, rc.top, nWidth, nHeight, image)
                                 : CopyFromDC(hdc, 0, 0, nWidth, nHeight, image);
    // ReleaseDC gets the same window the DC came from: null for the screen DC.
    ReleaseDC(bFromScreen ? nullptr : hWnd, hdc);
    return bOk;
}

bool CaptureBitmapOfDC(HDC hdc, int nWidth, int nHeight, CapturedImage& image)
{
    return CopyFromDC(hdc, 0, 0, nWidth, nHeight, image);
}

bool SaveBmp(const CapturedImage& image, const std::string& strPath)
{
    if (image.nWidth <= 0 || image.nHeight <= 0)
        return false;
    // Each 24-bit row is padded to a multiple of four bytes; e.g. width 5 gives 15 bytes, rounded
    // up to 16.
    const int nRowBytes = (image.nWidth * 3 + 3) & ~3;
    const DWORD nImageBytes = (DWORD)nRowBytes * (DWORD)image.nHeight;

    BITMAPFILEHEADER bfh = {};
    bfh.bfType = 0x4D42;  // "BM"
    bfh.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    bfh.bfSize = bfh.bfOffBits + nImageBytes;
    BITMAPINFOHEADER bih = {};
    bih.biSize = sizeof(BITMAPINFOHEADER);
    bih.biWidth = image.nWidth;
    bih.biHeight = image.nHeight;  // bottom-up
    bih.biPlanes = 1;
    bih.biBitCount = 24;
    bih.biCompression = BI_RGB;
    bih.biSizeImage = nImageBytes;

    FILE* pFile = std::fopen(strPath.c_str(), "wb");
    if (!pFile)
        return false;
    bool bOk = std::fwrite(&bfh, sizeof bfh, 1, pFile) == 1 && std::fwrite(&bih, sizeof bih, 1, pFile) == 1;
    std::vector<unsigned char> row((size_t)nRowBytes, 0);
    // A positive biHeight makes the file bottom-up, so rows are written last to first; the loop
    // stops at the first failed write.
    for (int y = image.nHeight - 1; bOk && y >= 0; y--) {
        for (int x = 0; x < image.nWidth; x++) {
            const unsigned px = image.At(x, y);
            row[(size_t)x * 3 + 0] = (unsigned char)(px & 0xFF);          // blue
            row[(size_t)x * 3 + 1] = (unsigned char)((px >> 8) & 0xFF);   // green
            row[(size_t)x * 3 + 2] = (unsigned char)((px >> 16) & 0xFF);  // red
        }
        bOk = std::fwrite(row.data(), row.size(), 1, pFile) == 1;
    }
    // The file is closed even after a failed write, and the result is true only when every write
    // and the close succeeded.
    return std::fclose(pFile) == 0 && bOk;
}
